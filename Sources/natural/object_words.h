// Object words: for every word, the distinct objects of the fact tree (by the loose
// forms of their phrases) that hold it, so that a question whose object is some of
// the words of a stored one ("who walks the dog ?" and "my neighbour walks his dog
// every morning") finds it without a walk of the tree. Kept up to date from the
// objects made since it was last brought up to date.
#pragma once

#include <vector>

#include "memory/phrase_table.h"
#include "natural/phrase_words.h"

// Takes in the objects made since the last call.
void update_object_words();

// Appends every loose form of an object taken in whose units hold those of `asked`
// one after another (phrase_words.h), each once, but those of a single word, which
// hold only `asked` itself and are the tree's to find. Appends nothing for an
// `asked` without a word of its own (empty, or only possessive pronouns).
void objects_holding(const PhraseUnits& asked, std::vector<Phrase>& out);

// Forgets everything, for a tree emptied.
void forget_object_words();
