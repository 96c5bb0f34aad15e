// Verb lexicon: the verb words of "verbs.ia" with their type and time codes.
// Splitting asks it whether a word is a verb and for the verb's codes.
#pragma once

#include <cstdint>

#include "words/word_list.h"

constexpr int kVerbSlots = 10000;  // code table size; position 0 is never used

// The verbs in file order (position 1 is the first record) and their codes.
extern WordList verb_list;
extern int32_t verb_type[kVerbSlots];
extern int32_t verb_time[kVerbSlots];

// `time` code of a verb that, standing before the first verb, stays in the subject.
constexpr int32_t kTimeInSubject = 4;

// Reads "verbs.ia" (records of word, type, time, closed by the end marker) into an
// empty lexicon. A missing file loads nothing. Reading stops at the end marker, at
// the end of the file, or after 9999 records; a record cut short by the end of the
// file, or whose codes are not integers, is left out.
void load_verbs();

// Position of the first verb whose text equals the word's, byte for byte; 0 when
// there is none or `word` is null. Costs the same whatever the lexicon's size.
int verb_index(const Word* word);

// Empties the lexicon.
void free_verbs();
