// Phrase matching. The loose comparison walks both phrases side by side, stepping
// over filler words, which gives the same answer as comparing filtered copies
// without building them.
#include "phrase_match.h"

#include <cstring>

int is_filler_word(const char* text) {
    static const char* const kFillers[] = {"of",  "to",    "from", "in", "with", "on",
                                           "for", "since", "a",    "an", "the",  "over"};
    for (const char* filler : kFillers) {
        // The first bytes differ for most words: no call for them.
        if (filler[0] == text[0] && std::strcmp(text, filler) == 0) return 1;
    }
    return 0;
}

static const Word* skip_fillers(const Word* word) {
    while (word != nullptr && is_filler_word(word->text)) word = word->next;
    return word;
}

PhraseMatch compare_phrases(const Word* a, const Word* b) {
    if (words_equal(a, b)) return kMatchExact;
    a = skip_fillers(a);
    b = skip_fillers(b);
    while (a != nullptr && b != nullptr) {
        if (std::strcmp(a->text, b->text) != 0) return kMatchNone;
        a = skip_fillers(a->next);
        b = skip_fillers(b->next);
    }
    return a == nullptr && b == nullptr ? kMatchLoose : kMatchNone;
}
