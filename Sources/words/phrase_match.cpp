// Phrase matching. The loose comparison walks both phrases side by side, stepping
// over filler words, which gives the same answer as comparing filtered copies
// without building them.
#include "phrase_match.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr const char* kFillers[] = {"of",  "to",    "from", "in", "with", "on",
                                    "for", "since", "a",    "an", "the",  "over"};

// The fillers' hashes: a word whose hash is none of them is no filler, which most
// words are told by without reading their text, and most of those by one bit of a
// table kept for the low eight bits of the fillers' hashes.
constexpr int kFillerCount = sizeof kFillers / sizeof kFillers[0];
struct FillerHashes {
    uint32_t hash[kFillerCount];
};
constexpr FillerHashes filler_hashes() {
    FillerHashes hashes{};
    for (int i = 0; i < kFillerCount; ++i) hashes.hash[i] = hash_word_text(kFillers[i]);
    return hashes;
}
constexpr FillerHashes kFillerHashes = filler_hashes();
constexpr bool hashes_differ(const FillerHashes& hashes) {
    for (int i = 0; i < kFillerCount; ++i) {
        for (int j = i + 1; j < kFillerCount; ++j) {
            if (hashes.hash[i] == hashes.hash[j]) return false;
        }
    }
    return true;
}
static_assert(hashes_differ(kFillerHashes), "a hash names at most one filler");

struct FillerHashBits {
    uint64_t words[4];
};
constexpr FillerHashBits filler_hash_bits() {
    FillerHashBits bits{};
    for (uint32_t hash : kFillerHashes.hash)
        bits.words[(hash & 255) >> 6] |= uint64_t{1} << (hash & 63);
    return bits;
}
constexpr FillerHashBits kFillerHashBits = filler_hash_bits();
}  // namespace

int is_filler_word(const Word* word) {
    uint32_t low = word->hash & 255;
    if (((kFillerHashBits.words[low >> 6] >> (low & 63)) & 1) == 0) return 0;
    for (int i = 0; i < kFillerCount; ++i) {
        if (word->hash == kFillerHashes.hash[i]) {
            return std::strcmp(word->text, kFillers[i]) == 0 ? 1 : 0;
        }
    }
    return 0;
}

int is_filler_text(const char* text) {
    uint32_t hash = hash_word_text(text);
    for (int i = 0; i < kFillerCount; ++i) {
        if (hash == kFillerHashes.hash[i]) return std::strcmp(text, kFillers[i]) == 0 ? 1 : 0;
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
