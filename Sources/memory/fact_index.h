// Fact index: hash tables behind the fact tree's lists, so that the exact lookups of
// insertion, the groups that recall reads and the lookup of a fact by its number
// cost the same whatever the size of the tree. Private to the tree: only the .cpp
// files of memory/ include it, and no header does.
//
// Invariants: the lists stay the truth, and every answer here is the one a walk
// over the lists from their heads would give. Every node is entered once, right
// after the tree links it at the tail of its list, and its index part (below) is
// the index's own from then on. Two phrases compare exactly or loosely exactly when
// their copies without filler words are equal, so the hash of that copy (the loose
// hash) keys recall. Recall's groups (verb nodes by the loose hashes of subject and
// verb phrase, objects by those of subject and object and of verb phrase and
// object) are made at once when a memory has been loaded, or else at the first
// recall, and kept up to date after it.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "memory/fact_tree.h"

// What the index parts of the nodes hold.
struct SubjectIndex {
    VerbNode* last_verb;  // the last verb node appended, so appending does not walk
    uint32_t exact_key;   // hash of the exact phrase
    uint32_t loose_hash;  // hash of the phrase without filler words
    uint32_t sequence;    // creation count: subjects ascend in list order
    uint32_t verb_key;    // what the keys of its verb nodes are made from
};

struct VerbIndex {
    SubjectNode* subject;     // the subject this verb node stands under
    ObjectNode* last_object;  // the last object appended, so appending does not walk
    VerbNode* next_same_sv;   // next verb node whose subject and verb match this one's loosely
    uint32_t exact_key;       // hash of the subject and the exact phrase
    uint32_t loose_hash;      // hash of the phrase without filler words
    uint32_t sequence;        // creation count: verb nodes of one subject ascend in list order
    uint32_t object_count;    // objects made under this node
};

// Packed so that it fills the object node's last 20 bytes; `verb` still falls on an
// 8-byte boundary of the node.
struct __attribute__((packed)) ObjectIndex {
    uint32_t loose_hash;  // hash of the phrase without filler words
    VerbNode* verb;       // the verb node this object stands under
    uint32_t exact_key;   // hash of the verb node and the exact phrase
    uint32_t sequence;    // creation count: objects of one verb node ascend in list order
};

static_assert(sizeof(SubjectIndex) == sizeof(SubjectIndexPart));
static_assert(sizeof(VerbIndex) == sizeof(VerbIndexPart));
static_assert(sizeof(ObjectIndex) == sizeof(ObjectIndexPart));

// A node's index part. The tree starts it, zeroed, with start_index_part when it
// makes the node, before anything else reads it.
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

inline void start_index_part(SubjectNode* node) {
    new (node->index.bytes) SubjectIndex{};
}
inline void start_index_part(VerbNode* node) {
    new (node->index.bytes) VerbIndex{};
}
inline void start_index_part(ObjectNode* node) {
    new (node->index.bytes) ObjectIndex{};
}

// The fact an object node is part of.
inline FactRef fact_of(ObjectNode* object) {
    VerbNode* verb = index_of(object).verb;
    return FactRef{index_of(verb).subject, verb, object};
}

// Hashes of one phrase: of every word in order, and of the words that are no
// filler words. Equal phrases have equal hashes of both kinds; phrases that compare
// loosely have equal loose hashes.
struct PhraseHash {
    uint32_t exact;
    uint32_t loose;
};
PhraseHash hash_phrase(const Word* phrase);

// Starts fetching the table memory that the lookups of a subject and of a verb
// phrase under it will read, so that both wait at once rather than one after the
// other. Changes nothing.
void prefetch_lookups(PhraseHash subject, PhraseHash verb);

// The first node in list order whose phrase equals `phrase` word for word (`exact`
// is its exact hash); null when there is none.
SubjectNode* lookup_subject(const Word* phrase, uint32_t exact);
VerbNode* lookup_verb(const SubjectNode* subject, const Word* phrase, uint32_t exact);
ObjectNode* lookup_object(const VerbNode* verb, const Word* phrase, uint32_t exact);

// Enter a node the tree has just linked at the tail of its list, of a phrase with
// hashes `hash`, filling its index part but for the tail link of its own list. A
// node whose phrase equals an earlier sibling's is grouped for recall but not entered
// in the exact table, so an exact lookup gives the first one in list order, as a
// walk would. `known_new` says that the caller has just looked the phrase up under
// the same parent and found no sibling.
void index_subject(SubjectNode* subject, PhraseHash hash, bool known_new);
void index_verb(VerbNode* verb, SubjectNode* subject, PhraseHash hash, bool known_new);
void index_object(ObjectNode* object, VerbNode* verb, PhraseHash hash, bool known_new);

// Records that `object`, whose number was `old_number`, now bears `object->number`.
void index_number(ObjectNode* object, uint32_t old_number);

// The first fact in tree order whose number is `number`; all members null when no
// fact bears it, and always for 0 (the number of every fact that has none). Costs
// the same whatever the size of the tree, also for a number no fact bears. Numbers
// must change only through number_fact and set_fact_number, which keep the index.
FactRef find_fact_by_number(uint32_t number);

// A phrase asked for in a question, with its hashes.
struct AskedPhrase {
    const Word* words;
    PhraseHash hash;
};
AskedPhrase asked_phrase(const Word* words);

// Whether a stored phrase matches an asked one exactly or loosely
// (compare_phrases(stored, asked) is not kMatchNone).
bool matches(const SubjectNode* stored, const AskedPhrase& asked);
bool matches(const VerbNode* stored, const AskedPhrase& asked);
bool matches(const ObjectNode* stored, const AskedPhrase& asked);

// Groups the whole tree for recall unless it is grouped already; recall does so
// itself when it must.
void prepare_recall_groups();

// Append to `out` the members of a recall group of the asked phrases, in no
// particular order: every verb node whose subject and verb phrase match them, or
// every object whose subject and object, or verb phrase and object, match. The first
// call groups the whole tree once; later ones cost what their groups hold.
void find_subject_verb_group(const AskedPhrase& subject, const AskedPhrase& verb,
                             std::vector<VerbNode*>& out);
void find_subject_object_group(const AskedPhrase& subject, const AskedPhrase& object,
                               std::vector<ObjectNode*>& out);
void find_verb_object_group(const AskedPhrase& verb, const AskedPhrase& object,
                            std::vector<ObjectNode*>& out);

// Where a fact stands in tree order: by subject, then verb node, then object node.
struct TreePlace {
    uint32_t subject;
    uint32_t verb;
    uint32_t object;
};
inline TreePlace tree_place(const ObjectNode* object) {
    const VerbNode* verb = index_of(object).verb;
    return TreePlace{index_of(index_of(verb).subject).sequence, index_of(verb).sequence,
                     index_of(object).sequence};
}
inline bool comes_before(const TreePlace& a, const TreePlace& b) {
    if (a.subject != b.subject) return a.subject < b.subject;
    if (a.verb != b.verb) return a.verb < b.verb;
    return a.object < b.object;
}

// Empties every table and releases its memory; the tree must be empty too.
void clear_fact_index();
