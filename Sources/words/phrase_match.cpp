// Phrase matching. The loose comparison walks both phrases side by side, stepping
// over filler words, which gives the same answer as comparing filtered copies
// without building them.
#include "phrase_match.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr const char* kFillers[] = {"of",  "to",    "from", "in", "with", "on",
                                    "for", "since", "a",    "an", "the",  "over"};

// One bit for each value of the low six bits of a filler's hash: most words are
// told apart by their hash alone, without reading their text.
constexpr uint64_t filler_hash_bits() {
    uint64_t bits = 0;
    for (const char* filler : kFillers) bits |= uint64_t{1} << (hash_word_text(filler) & 63);
    return bits;
}
constexpr uint64_t kFillerHashBits = filler_hash_bits();
}  // namespace

int is_filler_word(const Word* word) {
    if (((kFillerHashBits >> (word->hash & 63)) & 1) == 0) return 0;
    for (const char* filler : kFillers) {
        if (filler[0] == word->text[0] && std::strcmp(word->text, filler) == 0) return 1;
    }
    return 0;
}

static const Word* skip_fillers(const Word* word) {
    while (word != nullptr && is_filler_word(word)) word = word->next;
    return word;
}

PhraseMatch compare_phrases(const Word* a, const Word* b) {
    if (words_equal(a, b)) return kMatchExact;
    a = skip_fillers(a);
    b = skip_fillers(b);
    while (a != nullptr && b != nullptr) {
        if (!same_word(a, b)) return kMatchNone;
        a = skip_fillers(a->next);
        b = skip_fillers(b->next);
    }
    return a == nullptr && b == nullptr ? kMatchLoose : kMatchNone;
}
