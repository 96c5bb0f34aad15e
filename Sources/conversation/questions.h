// Questions: a sentence closed by "?" is answered with every stored fact that
// matches it on at least two of its three parts.
#pragma once

#include "memory/fact_tree.h"

// Offers the sentence to the special rules, drops a leading question word, rewrites
// and splits it, and prints the matching facts (trying subject and object exchanged
// when nothing matches), the last of which becomes current. Replies "I don't know\n"
// when nothing matches and "Sorry, I do not understand...\n" when the question is
// too short. The sentence and split lists are empty afterwards.
void take_question(FactRef& current);

// Whether `text` is one of the twelve question words that a question drops first.
bool is_question_word(const char* text);
