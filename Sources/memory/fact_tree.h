// Fact tree: subjects, the verb phrases said of them, and the objects said with
// each verb phrase. A fact is one object node with the verb and subject nodes above
// it. Lists grow only at their tails, so every walk sees facts in the order they
// were first told. A node's phrase stands in the phrase table (phrase_table.h),
// once for all the nodes that say it. Behind the lists stands an index, private to
// the tree, that makes exact lookups, recall and numbered lookups cost the same
// whatever the tree's size; each node carries its share of the index as bytes that
// only the index reads.
#pragma once

#include <cstdint>

#include "memory/phrase_table.h"
#include "words/phrase_match.h"
#include "words/word_list.h"

struct SubjectNode;
struct VerbNode;

// A node's share of the index (its parent, its list's tail, counts and the links of
// the groups it belongs to).
struct SubjectIndexPart {
    alignas(4) unsigned char bytes[12];
};
struct VerbIndexPart {
    alignas(4) unsigned char bytes[12];
};
struct ObjectIndexPart {
    alignas(4) unsigned char bytes[16];
};

struct ObjectNode {
    ObjectNode* next;     // following object under the same verb node
    Phrase phrase;        // the object phrase; may be the empty phrase
    uint32_t number;      // the fact's number; 0 while it has none
    int32_t good;         // judgement: 0 none, 1 good, 2 bad
    uint32_t link_lists;  // where its why and so lists are kept, 0 for none: see fact_links
    ObjectIndexPart index;
};

struct VerbNode {
    VerbNode* next;       // following verb phrase of the same subject
    ObjectNode* objects;  // objects said with this subject and verb phrase
    Phrase phrase;        // the verb phrase
    int32_t type;         // codes of the verb phrase, fixed when the node is made
    int32_t time;
    VerbIndexPart index;
};

struct SubjectNode {
    SubjectNode* next;  // following subject of `memory`
    VerbNode* verbs;    // verb phrases said of this subject
    Phrase phrase;      // the subject phrase
    SubjectIndexPart index;
};
static_assert(sizeof(void*) != 8 ||
                  (sizeof(ObjectNode) == 40 && sizeof(VerbNode) == 40 && sizeof(SubjectNode) == 32),
              "nodes are packed: a million facts cost their nodes and little more");

// A fact addressed by its three nodes; owns nothing. All null means no fact.
struct FactRef {
    SubjectNode* subject = nullptr;
    VerbNode* verb = nullptr;
    ObjectNode* object = nullptr;
};

enum LinkList { kLinkWhy, kLinkSo };

// The root of the tree (null: no fact is known) and the next number to hand out.
extern SubjectNode* memory;
extern uint32_t next_number;

// Append a new node at the end of its list with the phrase of `words`, taking over
// `words` (released once their phrase is stored), in constant time.
SubjectNode* add_subject(WordList words);
VerbNode* add_verb(WordList words, SubjectNode* subject, int32_t type, int32_t time);
ObjectNode* add_object(WordList words, VerbNode* verb, int32_t good);

// The first node from `first` on whose phrase compares with `phrase` with exactly
// the result `wanted` (compare_phrases(phrase, the node's words)); null when none
// does. An exact search from the head of a list is answered by the index; others
// walk.
SubjectNode* find_subject(const Word* phrase, SubjectNode* first, PhraseMatch wanted);
VerbNode* find_verb(const Word* phrase, VerbNode* first, PhraseMatch wanted);
ObjectNode* find_object(const Word* phrase, ObjectNode* first, PhraseMatch wanted);

// What insert_fact stored, and so which phrases it took over.
enum InsertResult : int {
    kFactKnown = 0,   // nothing: the fact was known, and no list is taken
    kNewSubject = 1,  // a new subject, verb and object node: all three lists taken
    kNewVerb = 2,     // a new verb and object node under a known subject: verb and object taken
    kNewObject = 3,   // a new object node under a known verb node: the object taken
};

// Stores the fact unless it is known, taking over the phrases it stores (see
// InsertResult for which): a list taken over is released, its words kept in the
// phrase table, and the caller's reference is set empty; a list not taken is the
// caller's, unchanged. Never fails; `fact` addresses the stored or the already known
// fact afterwards. Costs the same whatever the size of the tree.
InsertResult insert_fact(WordList& subject, WordList& verb, WordList& object, FactRef& fact,
                         int32_t type, int32_t time, int32_t good);

// The keys of a fact's phrases, from which its lookups start.
struct FactKeys {
    PhraseKey subject;
    PhraseKey verb;
    PhraseKey object;
    uint32_t verb_loose;  // loose_hash of the verb phrase's words
};

// The hashes that a fact's keys are made of. fact_hashes reads the words alone, so
// any thread may work them out while another stores facts.
struct FactHashes {
    uint32_t subject;
    uint32_t verb;
    uint32_t object;
    uint32_t verb_loose;
};
FactHashes fact_hashes(const Word* subject, const Word* verb, const Word* object);

// A fact whose phrases are stored already, as a thread that reads a text hands it
// over: intern_phrase of its subject, verb and object words, and fact_hashes of them.
struct StoredPhrases {
    Phrase subject;
    Phrase verb;
    Phrase object;
    FactHashes hashes;
};

// Starts fetching what storing the fact will read first: its slots in the tree's
// index and the records of its phrases. Changes nothing.
void prefetch_fact(const StoredPhrases& fact_phrases);

// insert_fact for a fact of stored phrases, taking over no Words: stores what
// insert_fact of its words would. Of the phrase table it reads only the records of
// these phrases (and of their loose forms), so another thread may store phrases
// meanwhile, as long as it stored these before handing them over.
InsertResult insert_fact_phrases(const StoredPhrases& fact_phrases, FactRef& fact, int32_t type,
                                 int32_t time, int32_t good);

// insert_fact for a fact whose subject is the node `fact.subject` and, when
// `fact.verb` is set, whose verb phrase is that node's (`verb` is then neither read
// nor taken), as an earlier insertion left them: a reader that meets one subject and
// one verb phrase before many objects looks each up once. Gives and takes over what
// insert_fact with those nodes' phrases would, never kNewSubject.
InsertResult insert_fact_under(FactRef& fact, WordList& verb, WordList& object, int32_t type,
                               int32_t time, int32_t good);

// Brings the groups that recall reads up to date at once rather than at the next
// question: for a reader that has just stored a whole memory, after which the first
// question answers without waiting. Changes no answer.
void prepare_recall();

// Gives the fact the next number unless it has one; 0 is never handed out, nor a
// number that a fact bears already (the counter passes over those, also when it
// wraps past the largest number).
void number_fact(ObjectNode* object);

// Sets the fact's number as it is, so that looking a fact up by its number stays
// right. No test of any kind.
void set_fact_number(ObjectNode* object, uint32_t number);

// A fact's why or so list: `count` fact numbers at `entries` (null when none), valid
// until the list is next changed.
struct LinkSpan {
    const uint32_t* entries;
    uint32_t count;
};
LinkSpan fact_links(const ObjectNode* object, LinkList list);

// Appends `number` to the object's why or so list; no test of any kind. Amortised
// constant time.
void add_link(ObjectNode* object, LinkList list, uint32_t number);

// Gives a fact read from a memory file its number and link lists as the file holds
// them: the number as set_fact_number sets it, and copies of the `why_number`
// entries at `why` and the `so_number` at `so`, replacing the lists it had.
void set_loaded_links(ObjectNode* object, uint32_t number, const uint32_t* why, uint32_t why_number,
                      const uint32_t* so, uint32_t so_number);

// Start fetching what a walk in tree order reads next after arriving at `node`:
// its phrase, its first child, the node after it and, where that node is at hand
// already, its phrase. Change nothing; for walks over a large tree.
inline void prefetch_walk(const SubjectNode* node) {
    prefetch_phrase(node->phrase);
    __builtin_prefetch(node->verbs);
    __builtin_prefetch(node->next);
}
inline void prefetch_walk(const VerbNode* node) {
    prefetch_phrase(node->phrase);
    __builtin_prefetch(node->next);
    if (node->objects != nullptr) prefetch_phrase(node->objects->phrase);
}
inline void prefetch_walk(const ObjectNode* node) {
    prefetch_phrase(node->phrase);
    if (node->next != nullptr) prefetch_phrase(node->next->phrase);
}

// Releases the whole tree, its phrases and its index; `memory` is empty afterwards
// (`next_number` is kept). Costs what the link lists are, not what the tree is.
void free_memory();

// Releases the whole tree as free_memory does and, at once, every Word still taken
// anywhere, without walking the Words: only for when no list of Words is needed any
// more (at shut-down, once every other list is released).
void free_memory_and_all_words();
