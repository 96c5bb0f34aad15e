// Phrase matching. The loose comparison walks both phrases side by side, stepping
// over filler words, which gives the same answer as comparing filtered copies
// without building them.
#include "phrase_match.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr const char* kFillers[] = {"of",  "to",    "from", "in", "with", "on",
                                    "for", "since", "a",    "an", "the",  "over"};

// One bit for each value of the low eight bits of a filler's hash: most words are
// told apart by their hash alone, without reading their text.
struct FillerHashBits {
    uint64_t words[4];
};
constexpr FillerHashBits filler_hash_bits() {
    FillerHashBits bits{};
    for (const char* filler : kFillers) {
        uint32_t low = hash_word_text(filler) & 255;
        bits.words[low >> 6] |= uint64_t{1} << (low & 63);
    }
    return bits;
}
constexpr FillerHashBits kFillerHashBits = filler_hash_bits();
}  // namespace

int is_filler_word(const Word* word) {
    uint32_t low = word->hash & 255;
    if (((kFillerHashBits.words[low >> 6] >> (low & 63)) & 1) == 0) return 0;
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
