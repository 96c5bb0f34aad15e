// Auxiliaries: the closed class of verbs that may open a yes/no question (do, does,
// did, am, is, are, was, were, has, have, had, can, could, will, would, shall,
// should, may, might, must) and their contracted negatives, by what they do there.
#pragma once

enum class Auxiliary {
    none,        // no auxiliary
    do_support,  // do, does, did: only carry the tense of the verb after the subject
    be,
    have,
    modal,  // the modals, and every contracted negative, which keeps its own meaning
};

Auxiliary auxiliary_of(const char* word);

// Whether the word is one of the nine modals (can, could, will, would, shall,
// should, may, might, must), which always stand before another verb.
bool is_modal(const char* word);
