// Phrase words: cutting phrases into units and comparing runs of them.
#include "phrase_words.h"

#include <cstring>
#include <initializer_list>

#include "words/phrase_match.h"

namespace {
// Compares exact lower-case text, so "His" or "my" stays an ordinary word.
bool is_possessive_pronoun(const char* text) {
    for (const char* pronoun : {"his", "her", "its", "their"}) {
        if (std::strcmp(text, pronoun) == 0) return true;
    }
    return false;
}

// Adds one word to the units: "'s" makes the unit before it a possessive.
void add_unit(const char* text, PhraseUnits& out) {
    if (is_filler_text(text)) return;
    size_t length = std::strlen(text);
    // With no unit yet, or one already possessive before it, a lone "'s" falls through and is
    // stored as a plain unit.
    if (std::strcmp(text, "'s") == 0 && out.count > 0 &&
        out.unit[out.count - 1].possessive == Possessive::none) {
        out.unit[out.count - 1].possessive = Possessive::named;
        return;
    }
    if (out.count == kPhraseUnitsMax) {
        out.cut = true;
        return;
    }
    PhraseUnit unit{text, static_cast<uint32_t>(length), Possessive::none};
    if (is_possessive_pronoun(text)) {
        unit.possessive = Possessive::pronoun;
    } else if (length > 2 && std::strcmp(text + length - 2, "'s") == 0) {
        unit.possessive = Possessive::named;
        // Only the length shrinks: "leo's" goes from 5 to 3 and `text` still points at the whole
        // word, so readers must stop at `length`.
        unit.length -= 2;
    }
    out.unit[out.count++] = unit;
}
}  // namespace

void units_of_words(const Word* const* words, int count, PhraseUnits& out) {
    out.count = 0;
    out.cut = false;
    for (int i = 0; i < count; ++i) add_unit(words[i]->text, out);
}

void units_of_phrase(Phrase phrase, PhraseUnits& out) {
    // Callers reuse one PhraseUnits for many phrases, so the old count and `cut` must go first.
    out.count = 0;
    out.cut = false;
    for_each_word(phrase, [&out](const char* text) { add_unit(text, out); });
}

// "his" meets "leo's" and "her" but not plain "leo". Equal lengths are checked before memcmp,
// which keeps it within both texts.
bool units_meet(const PhraseUnit& stored, const PhraseUnit& asked) {
    if (stored.possessive == Possessive::pronoun && asked.possessive != Possessive::none)
        return true;
    if (asked.possessive == Possessive::pronoun && stored.possessive != Possessive::none)
        return true;
    return stored.possessive == asked.possessive && stored.length == asked.length &&
           std::memcmp(stored.text, asked.text, stored.length) == 0;
}

bool units_contain(const PhraseUnits& stored, const PhraseUnits& asked) {
    // Tries each start that leaves room: 4 stored and 2 asked units give starts 0 to 2. An `asked`
    // longer than `stored` gives none, hence false.
    for (int start = 0; start + asked.count <= stored.count; ++start) {
        int i = 0;
        while (i < asked.count && units_meet(stored.unit[start + i], asked.unit[i])) ++i;
        if (i == asked.count) return true;
    }
    return false;
}

bool units_equal(const PhraseUnits& stored, const PhraseUnits& asked) {
    // Equal counts leave start 0 as the only one to try.
    return stored.count == asked.count && units_contain(stored, asked);
}

// Leaves `possessive` out, so "leo" and "leo's" hash alike; units_meet must still tell them apart.
uint32_t unit_hash(const PhraseUnit& unit) {
    uint32_t hash = kWordHashStart;
    for (uint32_t i = 0; i < unit.length; ++i) {
        hash = word_hash_step(hash, static_cast<unsigned char>(unit.text[i]));
    }
    return hash;
}
