// Stored verbs: every distinct verb phrase of the fact tree with its shape, and the
// phrases by their last verb's base forms, so that a question finds the verb
// phrases of its verb without a walk of the tree. Kept up to date from the verb
// nodes made since it was last brought up to date, so that it costs what is new.
#pragma once

#include <vector>

#include "memory/phrase_table.h"
#include "natural/verb_shapes.h"

// Takes in the verb phrases of the verb nodes made since the last call.
void update_stored_verbs();

// The shape of a verb phrase taken in; null for a phrase that is no verb phrase of
// the tree (as of the last update).
const VerbShape* stored_verb_shape(Phrase verb);

// Appends every verb phrase taken in whose last verb meets `main`, each once.
void stored_verbs_ending_in(const VerbSlot& main, std::vector<Phrase>& out);

// Forgets every verb phrase, for a tree emptied.
void forget_stored_verbs();
