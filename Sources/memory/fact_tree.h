// Fact tree: subjects, the verb phrases said of them, and the objects said with
// each verb phrase. A fact is one object node with the verb and subject nodes above
// it. Lists grow only at their tails, so every walk sees facts in the order they
// were first told. A node's phrase stands in the phrase table (phrase_table.h),
// once for all the nodes that say it. The nodes and their ids are the node store's
// (node_store.h). Behind the lists stands an index, private to the tree, that makes
// exact lookups, recall and numbered lookups cost the same whatever the tree's size;
// each node carries its share of the index as bytes that only the index reads.
#pragma once

#include <cstdint>

#include "memory/node_store.h"
#include "memory/phrase_table.h"
#include "system_memory/prefetch.h"
#include "words/phrase_match.h"
#include "words/word_list.h"

enum LinkList { kLinkWhy, kLinkSo };

// The root of the tree (null: no fact is known) and the next number to hand out.
extern SubjectNode* memory;
extern FactNumber next_number;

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

// What an insertion stored, and so which phrases insert_fact took over.
enum InsertResult : int {
    kFactKnown = 0,   // nothing: the fact was known, and no list is taken
    kNewSubject = 1,  // a new subject, verb and object node: all three lists taken
    kNewVerb = 2,     // a new verb and object node under a known subject: verb and object taken
    kNewObject = 3,   // a new object node under a known verb node: the object taken
};

// The codes a fact is stored with: those of its verb phrase, fixed when its verb node
// is made, and its judgement.
struct FactCodes {
    int32_t type;
    int32_t time;
    int32_t good;
};

// The phrases of a fact, stored in the phrase table.
struct FactPhrases {
    Phrase subject;
    Phrase verb;
    Phrase object;
};

// The core of every insertion: stores the fact of these phrases unless it is known.
// `known` names nodes that the fact stands under, as an earlier insertion left them,
// so that a reader meeting one subject and one verb phrase before many objects looks
// each up once: with `known.subject` set, that node is the fact's subject and
// `phrases.subject` is not read; with `known.verb` set too, that node is its verb
// node and `phrases.verb` is not read. Under a known subject it never gives
// kNewSubject. Takes nothing over (a Phrase is the table's); `fact` addresses the
// stored or the known fact afterwards. Costs the same whatever the size of the tree.
InsertResult insert_phrases(const FactPhrases& phrases, FactCodes codes, FactRef known,
                            FactRef& fact);

// insert_phrases for the phrases of three lists of Words, taking over the lists of
// the phrases it stores (see InsertResult for which): a list taken over is released,
// its words kept in the phrase table, and the caller's reference is set empty; a
// list not taken is the caller's, unchanged. Never fails.
InsertResult insert_fact(WordList& subject, WordList& verb, WordList& object, FactRef& fact,
                         int32_t type, int32_t time, int32_t good);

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
void set_fact_number(ObjectNode* object, FactNumber number);

// A fact's why or so list: `count` fact numbers at `entries` (null when none), valid
// until the list is next changed.
struct LinkSpan {
    const FactNumber* entries;
    uint32_t count;
};
LinkSpan fact_links(const ObjectNode* object, LinkList list);

// Appends `number` to the object's why or so list; no test of any kind. Amortised
// constant time.
void add_link(ObjectNode* object, LinkList list, FactNumber number);

// Gives a fact read from a memory file its number and link lists as the file holds
// them: the number as set_fact_number sets it, and copies of the `why_number`
// entries at `why` and the `so_number` at `so`, replacing the lists it had.
void set_loaded_links(ObjectNode* object, FactNumber number, const FactNumber* why,
                      uint32_t why_number, const FactNumber* so, uint32_t so_number);

// Start fetching what a walk in tree order reads next after arriving at `node`:
// its phrase, its first child, the node after it and, where that node is at hand
// already, its phrase. Change nothing; for walks over a large tree.
inline void prefetch_walk(const SubjectNode* node) {
    prefetch_phrase(node->phrase);
    prefetch(node->verbs);
    prefetch(node->next);
}
inline void prefetch_walk(const VerbNode* node) {
    prefetch_phrase(node->phrase);
    prefetch(node->next);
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
