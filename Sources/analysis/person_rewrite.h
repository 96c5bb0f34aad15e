// Person rewriting: before a sentence is split, words that point at the speaker or
// at the one spoken to are overwritten in place, so that a fact names the user by
// name and the program as "i". The sentence keeps its length and order.
#pragma once

#include "words/word_list.h"

// The user's name as typed at start-up, and the same followed by "'s".
extern char user_name[kWordMax + 1];
extern char user_possessive[kWordMax + 1];

// Rewrites a typed sentence in place: I, am, you (are, were), my, mine, me, your.
void rewrite_dialogue(Word* sentence);

// Rewrites a sentence read from a text file in place: only you (are, were) and your.
void rewrite_text(Word* sentence);
