// The dialogue's sentence: the words typed or read since the last handled sentence,
// and the pronouns that stand in it for the subject of the fact talked about.
#pragma once

#include "words/word_list.h"

// The sentence being typed or read, without its closing token.
extern WordList sentence;

// The longest subject, in words, that a pronoun stands for. A pronoun whose subject
// is longer stays a word of its own: otherwise two pronouns in every sentence would
// double the subject from one sentence to the next, and a page of input would ask
// for more memory than any machine has.
constexpr int kPronounSubjectMax = 100;
// True when `subject` has at most kPronounSubjectMax words; reads no further.
bool pronoun_may_stand_for(const Word* subject);
// Appends copies of the words of `subject` to the sentence in place of a pronoun,
// then the word "'s" when `possessive` (his, her, its).
void append_pronoun_subject(const Word* subject, bool possessive);
