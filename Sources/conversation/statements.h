// Statements: a sentence closed by "." or "," becomes a stored fact, chained to the
// previous current fact when it opens with "so" or "that is why" (after "." only).
#pragma once

#include <cstdint>

#include "memory/fact_tree.h"

// Offers the sentence to the special rules, then rewrites, splits and stores it and
// makes it the current fact; links and numbers facts for a link opening. A comma
// prints a line end first and never links. The sentence and split lists are empty
// afterwards. A sentence that cannot be split is dropped without a word.
void take_statement(const char* closing, FactRef& current);

// Hands the split lists to the fact tree as a fact with `good` 0 (unjudged) and
// points `fact` at the stored or already known fact. The lists the tree takes over
// are its own afterwards and the others are released: all three are empty. Gives
// insert_fact's result: 0 when the fact was known, else how it was stored.
int store_split_fact(FactRef& fact, int32_t type, int32_t time);
