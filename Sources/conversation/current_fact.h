// Talking about the current fact: judging it, following its why and so links, and
// showing its number and links.
#pragma once

#include "memory/fact_tree.h"

enum Judgement { kJudgedGood = 1, kJudgedBad = 2 };

// Sets the current fact's judgement and empties the sentence; prints nothing.
void judge_fact(Judgement judgement, const FactRef& current);

// Prints the facts named by the current fact's why (or so) list, or "I don't
// know.\n" for an empty list; the current fact moves to the fact of the last entry
// (no fact when no fact bears that number). Empties the sentence.
void follow_links(LinkList list, FactRef& current);

// Prints the current fact's number, why_number, why entries, so_number and so
// entries, one line each. The sentence is left as it is.
void show_fact_details(const FactRef& current);
