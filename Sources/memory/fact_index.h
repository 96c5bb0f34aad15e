// Fact index: what stands behind the fact tree's lists so that the exact lookups of
// insertion, the groups that recall reads and the lookup of a fact by its number
// cost the same whatever the size of the tree. It stands on the node store, below
// the tree, and is private to memory/: only its .cpp files include it.
//
// Invariants: the lists stay the truth, and every answer here is the one a walk
// over the lists from their heads would give. Every node is entered once, right
// after the tree links it at the tail of its list, and its index part (below) is
// the index's own from then on: the tree reads none of it, and the index keeps
// nothing anywhere else. Two phrases compare exactly or loosely exactly when their
// loose forms (phrase_table.h) are the same phrase, so loose forms key recall.
// Subjects are chained by the loose form of their phrase. A short list (of the verb
// nodes of a subject, of the objects of a verb node or of a subject) is walked; a
// longer one is also entered in a table. Objects join the groups that only recall
// reads in creation order, all that are new at once, when recall next needs them
// or when prepare_recall asks: a run that learns and asks nothing never pays for
// them.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "memory/node_store.h"
#include "memory/phrase_table.h"

// What the index parts of the nodes hold. Ids ascend in list order in every list.
struct SubjectIndex {
    VerbId last_verb;           // the last verb node appended, so appending does not walk
    SubjectId next_same_loose;  // the subject made before it whose phrase has its loose form
    uint16_t verb_count;        // verb nodes under it, up to the largest count it holds
    uint16_t object_count;      // objects under all its verb nodes, the same
};

struct VerbIndex {
    SubjectId subject;      // the subject this verb node stands under
    ObjectId last_object;   // the last object appended, so appending does not walk
    uint32_t object_count;  // objects under it
};

struct ObjectIndex {
    VerbId verb;                        // the verb node this object stands under
    Phrase loose;                       // the loose form of its phrase, kept for recall
    ObjectId next_same_subject_object;  // the object before it in its group (see .cpp)
    ObjectId next_same_verb_object;
};

static_assert(sizeof(SubjectIndex) == sizeof(SubjectIndexPart));
static_assert(sizeof(VerbIndex) == sizeof(VerbIndexPart));
static_assert(sizeof(ObjectIndex) == sizeof(ObjectIndexPart));

// A node's index part, which index_subject, index_verb and index_object start.
template <typename Index, typename Bytes>
Index& index_in(Bytes& bytes) {
    return *std::launder(reinterpret_cast<Index*>(bytes));
}
inline SubjectIndex& index_of(SubjectNode* node) {
    return index_in<SubjectIndex>(node->index.bytes);
}
inline VerbIndex& index_of(VerbNode* node) {
    return index_in<VerbIndex>(node->index.bytes);
}
inline ObjectIndex& index_of(ObjectNode* node) {
    return index_in<ObjectIndex>(node->index.bytes);
}
inline const SubjectIndex& index_of(const SubjectNode* node) {
    return index_in<const SubjectIndex>(node->index.bytes);
}
inline const VerbIndex& index_of(const VerbNode* node) {
    return index_in<const VerbIndex>(node->index.bytes);
}
inline const ObjectIndex& index_of(const ObjectNode* node) {
    return index_in<const ObjectIndex>(node->index.bytes);
}

// The parents of a node.
inline SubjectNode* subject_of(const VerbNode* verb) {
    return subject_at(index_of(verb).subject);
}
inline VerbNode* verb_of(const ObjectNode* object) {
    return verb_at(index_of(object).verb);
}

// The fact an object node is part of.
inline FactRef fact_of(ObjectNode* object) {
    VerbNode* verb = verb_of(object);
    return FactRef{subject_of(verb), verb, object};
}

// The last node of a list, which a new node is linked after; null for an empty list.
VerbNode* last_verb(const SubjectNode* subject);
ObjectNode* last_object(const VerbNode* verb);

// The keys of a fact's phrases, from which its lookups start.
struct FactKeys {
    PhraseKey subject;
    PhraseKey verb;
    PhraseKey object;
    uint32_t verb_loose;  // loose_hash of the verb phrase's words
};

// Starts fetching the memory that the lookups of a fact of the phrases of these
// keys will read, before any of the phrases is found. Changes nothing.
void prefetch_lookups(const FactKeys& keys);
// Reads what prefetch_lookups started to fetch, and starts fetching the nodes it
// names. Changes nothing.
void prefetch_lookup_nodes(const FactKeys& keys);

// Starts fetching where lookup_subject of a phrase whose loose form has the number
// `loose_number` (phrase_table.h) begins; prefetch_subject_node reads that and starts
// fetching the subject it names. Change nothing.
void prefetch_subject_lookup(uint32_t loose_number);
void prefetch_subject_node(uint32_t loose_number);

// The subjects whose phrases have the loose form `loose`, newest first: the latest
// one (null when there is none), and the one made before `subject` (null for the
// first).
SubjectNode* latest_subject_of_loose_form(Phrase loose);
SubjectNode* earlier_subject_of_same_loose_form(const SubjectNode* subject);

// The first node in list order whose phrase is `phrase`; null when there is none.
SubjectNode* lookup_subject(Phrase phrase);
VerbNode* lookup_verb(const SubjectNode* subject, Phrase phrase);
ObjectNode* lookup_object(const VerbNode* verb, Phrase phrase);

// Enter a node that the tree has just linked at the tail of its list, under its
// parent: its index part is started and filled, and it is its list's last node.
void index_subject(SubjectNode* subject);
void index_verb(VerbNode* verb, SubjectNode* subject);
void index_object(ObjectNode* object, VerbNode* verb);

// Enters every object made since the last call in the groups of recall.
void group_new_objects();

// Records that `object`, whose number was `old_number`, now bears `object->number`.
void index_number(ObjectNode* object, FactNumber old_number);

// The first fact in tree order whose number is `number`; all members null when no
// fact bears it, and always for 0 (the number of every fact that has none). Costs
// the same whatever the size of the tree, also for a number no fact bears. Numbers
// must change only through number_fact and set_fact_number, which keep the index.
FactRef find_fact_by_number(FactNumber number);

// Whether a stored phrase matches an asked one exactly or loosely.
inline bool matches(const SubjectNode* stored, const AskedPhrase& asked) {
    return phrase_matches(stored->phrase, asked);
}
inline bool matches(const VerbNode* stored, const AskedPhrase& asked) {
    return phrase_matches(stored->phrase, asked);
}
inline bool matches(const ObjectNode* stored, const AskedPhrase& asked) {
    return asked.loose.id != 0 && index_of(stored).loose == asked.loose;
}

// Starts fetching the memory that the three group lookups below will read first
// for these asked phrases, so that they wait for it together. Changes nothing.
void prefetch_groups(const AskedPhrase& subject, const AskedPhrase& verb,
                     const AskedPhrase& object);

// Append to `out` the members of a recall group of the asked phrases, in no
// particular order: every verb node whose subject and verb phrase match them, or
// every object whose subject and object, or verb phrase and object, match. Each
// costs what its group holds and the subjects of the asked subject's loose form.
void find_subject_verb_group(const AskedPhrase& subject, const AskedPhrase& verb,
                             std::vector<VerbNode*>& out);
void find_subject_object_group(const AskedPhrase& subject, const AskedPhrase& object,
                               std::vector<ObjectNode*>& out);
void find_verb_object_group(const AskedPhrase& verb, const AskedPhrase& object,
                            std::vector<ObjectNode*>& out);

// The first object, in creation order, whose verb phrase has the loose form
// `verb_loose` (a loose form of the phrase table); null when no object's has.
ObjectNode* first_object_of_verb_form(Phrase verb_loose);
// Copies into `out` the loose forms of the verb phrases that facts have, at most
// `most` of them, in no particular order; gives how many there are in all (more than
// `most` when some were left out). The cost follows `most` and the number of forms,
// never the number of facts.
size_t list_verb_forms(Phrase* out, size_t most);
// The latest object whose verb phrase and own phrase have these loose forms; null
// when there is none. Costs about one table lookup.
ObjectNode* latest_of_verb_object_group(Phrase verb_loose, Phrase object_loose);

// Where a fact stands in tree order: by subject, then verb node, then object node.
struct TreePlace {
    SubjectId subject;
    VerbId verb;
    ObjectId object;
    friend constexpr auto operator<=>(const TreePlace&, const TreePlace&) = default;
};
inline TreePlace tree_place(const ObjectNode* object) {
    const VerbNode* verb = verb_of(object);
    return TreePlace{index_of(verb).subject, node_id(verb), node_id(object)};
}
inline bool comes_before(const TreePlace& a, const TreePlace& b) {
    return a < b;
}

// Empties every table and releases its memory; the tree must be empty too.
void clear_fact_index();
