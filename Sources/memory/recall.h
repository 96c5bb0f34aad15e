// Recall and listing: read-only walks over the fact tree that print facts.
#pragma once

#include <cstdint>

#include "memory/fact_tree.h"

// Prints the fact line: subject, two spaces, verb phrase, two spaces, object, each
// phrase with two spaces after every word, then a line end.
void print_fact_line(const FactRef& fact);

// Prints, in tree order, every fact of which at least two of the three parts match
// the asked parts exactly or loosely, and points `fact` at each one printed. Gives
// 1 when something was printed; 0 leaves `fact` as it was.
int recall(const Word* subject, const Word* verb, const Word* object, FactRef& fact);

// Prints the first fact in tree order that bears `number` and points `fact` at it,
// giving 1; or prints "I don't know.\n" and gives 0, leaving `fact` as it was. No
// fact bears 0, the number of the facts that have none.
int show_fact(uint32_t number, FactRef& fact);

// Prints the whole tree with every attribute, tab-indented; nothing when empty.
void list_memory();
