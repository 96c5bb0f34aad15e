// Recall and listing: read-only walks over the fact tree that print facts.
#pragma once

#include <cstdint>
#include <vector>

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
int show_fact(FactNumber number, FactRef& fact);

// The first fact in tree order that bears `number`, printing nothing; all members
// null when none does (and for 0). Costs the same whatever the size of the tree.
FactRef find_numbered_fact(FactNumber number);

// The number of facts in the tree, counted without a walk.
uint64_t count_facts();

// Prints the whole tree with every attribute, tab-indented; nothing when empty.
void list_memory();
// The same, asking `stop` after each fact's line whether to stop there (a line of the
// listing is then never left half printed). Gives the number of facts listed.
uint64_t list_memory_until(bool (*stop)());

// A stored fact that shares a part with a question, and which of its parts that is.
enum SharedPart { kSharedSubject, kSharedVerb, kSharedObject };
struct FactSharingAPart {
    FactRef fact;
    SharedPart part;
};

// For a question that recall found nothing for on either try: fills `out` with at
// most `most` facts of which one part matches a part asked (exactly or loosely), as
// recall compares them on its two tries: a stored subject or object that matches the
// asked subject or object, or a stored verb phrase that matches the asked one. An
// empty asked part shares nothing. Each fact comes once; facts that share a subject
// are taken first, then a verb phrase, then an object, in turn. Looks only at what
// the tree's index finds, never walks the tree, so the cost does not grow with the
// number of facts. Gives false when the search was cut short in a memory of more than
// kVerbFormsSearched verb phrases: then facts that share only an object may exist
// beyond those found; else true.
constexpr size_t kVerbFormsSearched = 4096;
bool find_facts_sharing_a_part(const Word* subject, const Word* verb, const Word* object,
                               std::vector<FactSharingAPart>& out, size_t most);
