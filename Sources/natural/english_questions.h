// English questions: under --natural, a question that recall answers with nothing
// is read as English (question_reading.h) and answered with the stored facts that
// its readings find (fact_finding.h), printed as recall prints them, best first.
// Without --natural nothing here prints; the notes at a terminal may still ask what
// the reading would have found.
#pragma once

#include <cstddef>

#include "memory/fact_tree.h"
#include "words/word_list.h"

// Whether questions are read as English when recall finds nothing (--natural).
extern bool natural_on;

// Reads a question as English and finds its answers, keeping them for the calls
// below, which describe this find until the next. `question_word` is the question
// word recall's reading took off the front (null for none), `words` the rest of the
// question with persons rewritten; neither is kept. Gives the number of facts found.
size_t find_english_answers_to(const char* question_word, const Word* words);

// Prints the fact line of each fact found, best first, and points `current` at the
// last one printed. Gives the number printed; 0 leaves `current` as it was.
size_t print_english_answers(FactRef& current);

// The best fact found; all null when none was.
FactRef best_english_answer();

// The reading that found the best fact (or, when none was found, the likeliest
// reading) as three phrases, the asked part holding its question words: "sara",
// "like", "what". `read` is false, and the phrases empty, when the question could not
// be read as English. The Words stay until the next find or forget_english_questions.
struct EnglishParts {
    const Word* subject;
    const Word* verb;
    const Word* object;
    bool read;
};
EnglishParts english_reading_parts();

// Brings the table of stored verbs that every reading searches up to date with the
// tree, so that the first question does not wait for it; the table of object words,
// which only a question whose object is no stored one whole needs, is made when
// first needed. Changes no answer.
void prepare_english_questions();

// Forgets those tables; for a tree emptied.
void forget_english_questions();
