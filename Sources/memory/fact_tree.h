// Fact tree: subjects, the verb phrases said of them, and the objects said with
// each verb phrase. A fact is one object node with the verb and subject nodes above
// it. Lists grow only at their tails, so every walk sees facts in the order they
// were first told. Beside the lists stand hash indexes (fact_index.h) that make
// exact lookups, recall and numbered lookups independent of the tree's size; the
// fields after the first ones of each node belong to them.
#pragma once

#include <cstdint>

#include "words/phrase_match.h"
#include "words/word_list.h"

struct SubjectNode;
struct VerbNode;

struct ObjectNode {
    WordList words;       // the object phrase, owned; may be empty
    ObjectNode* next;     // following object under the same verb node
    uint32_t number;      // the fact's number; 0 while it has none
    uint32_t why_number;  // entries in `why`
    uint32_t* why;        // numbers of the facts that explain this one, owned
    uint32_t so_number;   // entries in `so`
    uint32_t* so;         // numbers of the facts that follow from this one, owned
    int32_t good;         // judgement: 0 none, 1 good, 2 bad

    // Kept by the tree for its indexes; never set them from outside.
    uint32_t loose_hash;  // hash of the phrase without filler words
    VerbNode* verb;       // the verb node this object stands under
    uint32_t exact_key;   // hash of the verb node and the exact phrase
    uint32_t sequence;    // creation count: objects of one verb node ascend in list order
};

struct VerbNode {
    WordList words;       // the verb phrase, owned
    ObjectNode* objects;  // objects said with this subject and verb phrase
    VerbNode* next;       // following verb phrase of the same subject
    int32_t type;         // codes of the verb phrase, fixed when the node is made
    int32_t time;

    // Kept by the tree for its indexes; never set them from outside.
    SubjectNode* subject;     // the subject this verb node stands under
    ObjectNode* last_object;  // the last object appended, so appending does not walk
    VerbNode* next_same_sv;   // next verb node whose subject and verb match this one's loosely
    uint32_t exact_key;       // hash of the subject and the exact phrase
    uint32_t loose_hash;      // hash of the phrase without filler words
    uint32_t sequence;        // creation count: verb nodes of one subject ascend in list order
    uint32_t object_count;    // objects made under this node
};

struct SubjectNode {
    WordList words;     // the subject phrase, owned
    VerbNode* verbs;    // verb phrases said of this subject
    SubjectNode* next;  // following subject of `memory`

    // Kept by the tree for its indexes; never set them from outside.
    VerbNode* last_verb;  // the last verb node appended, so appending does not walk
    uint32_t exact_key;   // hash of the exact phrase
    uint32_t loose_hash;  // hash of the phrase without filler words
    uint32_t sequence;    // creation count: subjects ascend in list order
    uint32_t verb_key;    // what the keys of its verb nodes are made from
};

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

// A phrase of at most this many Words is copied into the node's own block, right
// after the node, so that a node and its phrase are read from adjacent memory; a
// longer phrase is kept as it is. Either way the tree's phrase is `node->words`.
constexpr int kPhraseWordsBesideNode = 6;

// Append a new node at the end of its list, taking over `words` (kept, or copied
// beside the node and released), in constant time. The tree's phrases are hashed
// once, here: they must not be changed in place later.
SubjectNode* add_subject(WordList words);
VerbNode* add_verb(WordList words, SubjectNode* subject, int32_t type, int32_t time);
ObjectNode* add_object(WordList words, VerbNode* verb, int32_t good);

// The first node from `first` on whose phrase compares with `phrase` with exactly
// the result `wanted` (compare_phrases(phrase, node words)); null when none does.
// An exact search from the head of a list is answered by the index; others walk.
SubjectNode* find_subject(const Word* phrase, SubjectNode* first, PhraseMatch wanted);
VerbNode* find_verb(const Word* phrase, VerbNode* first, PhraseMatch wanted);
ObjectNode* find_object(const Word* phrase, ObjectNode* first, PhraseMatch wanted);

// Stores the fact unless it is known. Gives 0 when it was known (no list taken),
// 1 when the subject was new (all three lists taken over), 2 when the verb phrase
// was new under a known subject (verb and object taken), 3 when only the object was
// new (object taken). A list that is taken belongs to the tree, which may already
// have released it: the caller must set its own reference to empty, and finds the
// tree's phrases through `fact`, which addresses the stored or known fact afterwards.
// Costs the same whatever the size of the tree.
int insert_fact(WordList subject, WordList verb, WordList object, FactRef& fact, int32_t type,
                int32_t time, int32_t good);

// Gives the fact the next number unless it has one; 0 is never handed out.
void number_fact(ObjectNode* object);

// Sets the fact's number as it is (the memory file restores numbers this way), so
// that looking a fact up by its number stays right. No test of any kind.
void set_fact_number(ObjectNode* object, uint32_t number);

// Appends `number` to the object's why or so list; no test of any kind.
void add_link(ObjectNode* object, LinkList list, uint32_t number);

// Releases the whole tree and empties its index; `memory` is empty afterwards
// (`next_number` is kept).
void free_memory();

// Releases the whole tree as free_memory does and, at once, every Word still taken
// anywhere, without walking the Words: only for when the tree holds the last live
// Words (at shut-down, once every other list is released). Link lists are looked for
// only when some object went through add_link or set_fact_number, so a link list
// must be given to an object through add_link or after set_fact_number on it.
void free_memory_and_all_words();
