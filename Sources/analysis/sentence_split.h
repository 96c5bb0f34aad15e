// Sentence splitting: cutting the sentence into subject, verb phrase and object
// with the verb lexicon. The words are copied and the sentence is left as it was,
// except by take_statement_split, which moves them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "words/word_list.h"

// The sentence being typed or read, without its closing token.
extern WordList sentence;

// The most words a sentence may hold, so that no input, however long its sentences,
// needs more than a bounded amount of memory.
constexpr size_t kSentenceWordsMax = 1000000;
// Appends a copy of `text` to the sentence while it holds fewer than
// kSentenceWordsMax words; a word past that is left out, and the sentence counts as
// too long until it is next emptied.
void append_sentence_word(const char* text);
// True when words were left out of the sentence since it was last empty.
bool sentence_too_long();
// Empties a sentence that is too long and says on standard error, in one line, that
// it was dropped. Gives true when it did, false (changing nothing) otherwise.
bool drop_too_long_sentence();

// The longest subject, in words, that a pronoun stands for. A pronoun whose subject
// is longer stays a word of its own: otherwise two pronouns in every sentence would
// double the subject from one sentence to the next, and a page of input would ask
// for more memory than any machine has.
constexpr int kPronounSubjectMax = 100;
// True when `subject` has at most kPronounSubjectMax words; reads no further.
bool pronoun_may_stand_for(const Word* subject);
// Appends copies of the words of `subject` to the sentence in place of a pronoun,
// then the word "'s" when `possessive` (his, her, its), as append_sentence_word does.
void append_pronoun_subject(const Word* subject, bool possessive);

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
int split_statement(int32_t& type, int32_t& time);

// Cuts the statement as split_statement does, with the same results, but moves the
// sentence's Words into the three lists instead of copying them: when it gives 1,
// and when it gives 0 after a cut, the sentence is empty afterwards; when it gives 0
// without a cut, the sentence is left as it was.
int take_statement_split(int32_t& type, int32_t& time);

// Cuts a question the same way, without the time-4 rule; a verb may come first and
// no verb is needed. Gives 0 for fewer than two words, else 1.
int split_question();

// Releases the three split lists.
void free_split_lists();
