// Phrase matching: exact comparison of two phrases, or loose comparison that
// ignores the twelve filler words (articles and prepositions).
#pragma once

#include "words/word_list.h"

enum PhraseMatch : int {
    kMatchNone = 0,   // the phrases differ
    kMatchExact = 1,  // equal word for word
    kMatchLoose = 2,  // equal only once every filler word is left out of both
};

// 1 when the word is one of the filler words "of", "to", "from", "in", "with", "on",
// "for", "since", "a", "an", "the", "over" (lower case only); else 0.
int is_filler_word(const Word* word);
// The same for a NUL-terminated text, as a stored phrase's words are kept.
int is_filler_text(const char* text);

// Compares two phrases; symmetric, changes neither, allocates nothing.
PhraseMatch compare_phrases(const Word* a, const Word* b);
