// Sentence splitting: cutting a sentence into subject, verb phrase and object with
// the verb lexicon. A statement's Words move into the three lists; a question's are
// copied and the sentence is left as it was.
#pragma once

#include <cstdint>

#include "words/word_list.h"

// What a split gives; empty between two sentences. The caller hands them to the
// fact tree or releases them, and sets them empty before the next split.
extern WordList subject_words;
extern WordList verb_words;
extern WordList object_words;

// Cuts a statement, moving the sentence's Words into the three lists: words before
// the first verb go to the subject (a verb of time 4 standing there too), every verb
// word from then on to the verb phrase, the other words to the object. Gives 0
// without touching anything (the sentence left as it was) for fewer than three words
// or a verb as first word; 0 with every word in the subject when no verb phrase
// opens; else 1, with `type` of the last verb word and `time` of the first. After a
// cut, whatever its result, the sentence is empty.
int take_statement_split(WordList& sentence, int32_t& type, int32_t& time);

// The three parts of a statement, for a caller that keeps them apart from the shared
// split lists above.
struct StatementParts {
    WordList subject = nullptr;
    WordList verb = nullptr;
    WordList object = nullptr;
};

// True when take_statement_split would cut `sentence`: three words or more, the
// first no verb.
bool is_statement_shape(const Word* sentence);
// The cut of take_statement_split for a chain of that shape, whose Words move into
// `parts` (all empty before). Takes, releases and shares nothing but the lexicon,
// which it only reads, so a thread may cut a chain of its own while another stores
// facts. Gives 1 when a verb phrase opens, else 0 with every Word in the subject.
int cut_statement(Word* sentence, StatementParts& parts, int32_t& type, int32_t& time);

// Cuts a question the same way, without the time-4 rule; a verb may come first and
// no verb is needed. Gives 0 for fewer than two words, else 1.
int split_question(const Word* sentence);
// The cut of split_question into copies of the words in `parts` (all empty before),
// which the caller releases; touches no shared list.
int cut_question(const Word* sentence, StatementParts& parts);

// Releases the three split lists.
void free_split_lists();
