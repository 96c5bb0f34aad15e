// Sentence splitting: cutting a sentence into subject, verb phrase and object with
// the verb lexicon. The words are copied and the sentence is left as it was, except
// by take_statement_split, which moves them.
#pragma once

#include <cstdint>

#include "words/word_list.h"

// What a split gives; empty between two sentences. The caller hands them to the
// fact tree or releases them, and sets them empty before the next split.
extern WordList subject_words;
extern WordList verb_words;
extern WordList object_words;

// Cuts a statement: words before the first verb go to the subject (a verb of time 4
// standing there too), every verb word from then on to the verb phrase, the other
// words to the object. Gives 0 without touching anything for fewer than three words
// or a verb as first word; 0 with every word in the subject when no verb phrase
// opens; else 1, with `type` of the last verb word and `time` of the first.
int split_statement(const Word* sentence, int32_t& type, int32_t& time);

// Cuts the statement as split_statement does, with the same results, but moves the
// sentence's Words into the three lists instead of copying them: when it gives 1,
// and when it gives 0 after a cut, the sentence is empty afterwards; when it gives 0
// without a cut, the sentence is left as it was.
int take_statement_split(WordList& sentence, int32_t& type, int32_t& time);

// Cuts a question the same way, without the time-4 rule; a verb may come first and
// no verb is needed. Gives 0 for fewer than two words, else 1.
int split_question(const Word* sentence);

// Releases the three split lists.
void free_split_lists();
