// Verb lexicon: the verb words of "verbs.ia" (or of the installed lexicon) with their
// type and time codes. Splitting asks it whether a word is a verb and for the codes.
#pragma once

#include <cstdint>
#include <string>

#include "words/word_list.h"

constexpr int kVerbSlots = 10000;  // code table size; position 0 is never used

// The verbs in file order (position 1 is the first record) and their codes.
extern WordList verb_list;
extern int32_t verb_type[kVerbSlots];
extern int32_t verb_time[kVerbSlots];

// `time` code of a verb that, standing before the first verb, stays in the subject.
constexpr int32_t kTimeInSubject = 4;

// The lexicon installed with the program, read instead of "verbs.ia" when the
// working directory has none; empty (the default) for none. Set before start-up.
extern std::string installed_verbs_file;

// The lexicon file that load_verbs reads: "verbs.ia" in the working directory when
// it can be read; when nothing at all is there by that name, installed_verbs_file
// when that can be read; otherwise null, and load_verbs loads nothing.
const char* verbs_file_to_read();

// Reads the lexicon file (records of word, type, time, closed by the end marker; see
// verbs_file_to_read) into an empty lexicon; without one nothing is loaded. Reading stops at
// the end marker, at the end of the file, or after 9999 records; a record cut short
// by the end of the file, or whose codes are not integers, is left out. Gives 1, or
// kReadFailed (data_files.h) when the system failed a read of the file: then nothing
// is loaded, as a part of a lexicon would split sentences as the whole would not.
int load_verbs();

// Position of the first verb whose text equals the word's, byte for byte; 0 when
// there is none or `word` is null. Costs the same whatever the lexicon's size.
int verb_index(const Word* word);

// Empties the lexicon.
void free_verbs();
