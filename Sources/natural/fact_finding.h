// Fact finding: the stored facts that answer the readings of a question, found
// through the tree's index and the tables of stored verbs and object words, and
// ranked best first.
#pragma once

#include <vector>

#include "memory/fact_tree.h"
#include "natural/question_reading.h"

struct FoundFact {
    ObjectNode* object;
    int score;      // higher is better
    int reading;    // the reading that found it, an index into the readings
    bool of_kind;   // of the kind of answer asked for (a place for where), or no kind asked
    bool has_hint;  // holds the words asked for (which BUS), or none were asked
};

// Replaces `out` with the facts that answer the readings, best first, each once:
// those whose verb meets verb for verb before those whose main verb alone does,
// objects equal to the words asked before those that only hold them, and, for a
// question that names the kind of answer (where, when, how often, which bus), only
// the facts of that kind when there are any. Facts of one rank keep tree order.
// Brings the tables it reads up to date first.
void find_english_answers(const std::vector<EnglishReading>& readings, std::vector<FoundFact>& out);

// Whether the reading's subject is one the tree holds, or is the part asked: a
// reading that may be meant even when it finds nothing.
bool reading_may_be_meant(const EnglishReading& reading);
