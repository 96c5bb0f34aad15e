// Phrase words: the words of a subject or object as questions read as English
// compare them. Filler words are left out, as in the loose comparison of phrases,
// and a possessive counts as one word whether it was typed "leo's" or was put in
// for a pronoun ("leo 's"); a possessive pronoun ("his", "her", "its", "their")
// meets any possessive, so that "did leo sell his bike ?", where "his" is put in as
// "leo 's", still meets "leo sold his bike".
#pragma once

#include <cstdint>

#include "memory/phrase_table.h"
#include "words/word_list.h"

enum class Possessive : uint8_t { none, named, pronoun };

struct PhraseUnit {
    const char* text;  // not NUL-terminated at `length` when a possessive's "'s" follows
    uint32_t length;   // of the word, less a possessive's "'s"
    Possessive possessive;
};

constexpr int kPhraseUnitsMax = 32;

// The words of a phrase as units; a phrase of more units keeps its first
// kPhraseUnitsMax and is `cut`.
struct PhraseUnits {
    PhraseUnit unit[kPhraseUnitsMax];
    int count = 0;
    bool cut = false;
};

// The units of Words, and of a stored phrase, whose texts they point into.
void units_of_words(const Word* const* words, int count, PhraseUnits& out);
void units_of_phrase(Phrase phrase, PhraseUnits& out);

// Whether two units are the same word.
bool units_meet(const PhraseUnit& stored, const PhraseUnit& asked);

// Whether `stored` holds the units of `asked` one after another, in order; always
// for an empty `asked`. `equal` says whether it holds nothing else.
bool units_contain(const PhraseUnits& stored, const PhraseUnits& asked);
bool units_equal(const PhraseUnits& stored, const PhraseUnits& asked);

// The hash of a unit's word, the same for every way of typing it.
uint32_t unit_hash(const PhraseUnit& unit);
