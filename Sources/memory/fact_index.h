// Fact index: hash tables beside the fact tree's lists, so that the exact lookups of
// insertion, the two-of-three match of recall and the lookup of a fact by its number
// cost the same whatever the size of the tree. The lists stay the truth: every
// answer here is the one a walk over the lists from their heads would give.
//
// Two phrases compare exactly or loosely exactly when their copies without filler
// words are equal, so the hash of that copy (the loose hash) keys recall. Recall
// keeps three groupings: verb nodes by the loose hashes of (subject, verb phrase),
// and objects by those of (subject, object) and of (verb phrase, object). These
// groups are made at the first recall and kept up to date after it.
#pragma once

#include <cstdint>
#include <vector>

#include "memory/fact_tree.h"

// Hashes of one phrase: of every word in order, and of the words that are no
// filler words. Equal phrases have equal hashes of both kinds; phrases that compare
// loosely have equal loose hashes.
struct PhraseHash {
    uint32_t exact;
    uint32_t loose;
};
PhraseHash hash_phrase(const Word* phrase);

// Keys of the exact tables for a phrase under a given parent. A verb phrase's key
// takes the subject's `verb_key`, which is the subject's exact hash unless an
// earlier subject has the same phrase, so that the key under the subject that
// lookups find is known before the subject is found.
uint32_t verb_exact_key(uint32_t subject_verb_key, uint32_t exact);
uint32_t object_exact_key(const VerbNode* verb, uint32_t exact);

// Starts fetching the table memory that lookup_subject(…, subject_exact) and a
// lookup_verb whose key is `verb_key` will read, so that both wait at once rather
// than one after the other. Changes nothing.
void prefetch_lookups(uint32_t subject_exact, uint32_t verb_key);

// Enter a node the tree has just made and linked at the tail of its list; its
// parent link, hashes and sequence must be set. index_subject sets `verb_key`. A node whose phrase
// equals an earlier sibling's is grouped for recall but not entered in the exact table, so an exact
// lookup gives the first one in list order, as a walk would. `known_new` says that the caller has
// just looked the phrase up and found no sibling.
void index_subject(SubjectNode* subject, bool known_new);
void index_verb(VerbNode* verb, bool known_new);
void index_object(ObjectNode* object, bool known_new);

// The first node in list order whose phrase equals `phrase` word for word (`exact`
// is its exact hash); null when there is none.
SubjectNode* lookup_subject(const Word* phrase, uint32_t exact);
VerbNode* lookup_verb(const SubjectNode* subject, const Word* phrase, uint32_t exact);
ObjectNode* lookup_object(const VerbNode* verb, const Word* phrase, uint32_t exact);

// Records that `object`, whose number was `old_number`, now bears `object->number`.
void index_number(ObjectNode* object, uint32_t old_number);

// The first fact in tree order whose number is `number`; all members null when no
// fact bears it, and always for 0 (the number of every fact that has none). Costs
// the same whatever the size of the tree, also for a number no fact bears. Numbers
// must change only through number_fact and set_fact_number, which keep the index.
FactRef find_fact_by_number(uint32_t number);

// Replaces `found` by every fact of which at least two of the three parts match the
// asked parts exactly or loosely (compare_phrases(stored, asked) not kMatchNone), in
// tree order. The cost follows the number of facts found, not the size of the tree,
// except at the first call, which groups the whole tree once.
void find_recall_matches(const Word* subject, const Word* verb, const Word* object,
                         std::vector<ObjectNode*>& found);

// Empties every table and releases its memory; the tree must be empty too.
void clear_fact_index();
