// The dialogue's sentence and the pronouns put into it.
#include "sentence.h"

#include <cstdint>
#include <cstring>

#include "conversation/guide.h"
#include "io/console.h"
#include "rules/taught_replies.h"

WordList sentence = nullptr;

namespace {
// The sentence's cap and its last Word; both are stale once the sentence has been
// emptied, which every path out of a sentence does. Words leave a sentence that stays
// non-empty only at its front, so the last Word stays.
SentenceCap sentence_cap;
Word* sentence_last = nullptr;

// Links `word` at the end of the sentence, or releases it when the sentence is full.
void append_made_word(Word* word) {
    if (sentence == nullptr) sentence_cap.start();
    if (!sentence_cap.admit()) {
        free_words(word);
        return;
    }
    if (sentence == nullptr) {
        sentence = word;
    } else {
        while (sentence_last->next != nullptr) sentence_last = sentence_last->next;
        sentence_last->next = word;
    }
    sentence_last = word;
}
}  // namespace

void append_sentence_field(const char (&field)[kWordMax + 1], size_t length) {
    append_made_word(make_word_from_field(field, length));
}

void append_sentence_word(const char* text) {
    size_t length = 0;
    while (length < static_cast<size_t>(kWordMax) && text[length] != '\0') ++length;
    append_made_word(make_word(text, length));
}

bool sentence_too_long() {
    return sentence != nullptr && sentence_cap.cut;
}

bool drop_too_long_sentence() {
    if (!sentence_too_long()) return false;
    free_words(sentence);
    report_dropped_sentence();
    return true;
}

bool take_special_rule() {
    if (try_special_commands(sentence)) {
        if (guide_on && last_command_interrupted()) guide_command_interrupted();
    } else if (!try_special_answers(sentence)) {
        return false;
    }
    free_words(sentence);
    return true;
}

constexpr SentenceRules kSentenceRules[2] = {
    // kTypedSentence
    {{"this", "This", "he", "she", "it", "He", "She", "It"},
     {"his", "her", "its", "His", "Her", "Its"}},
    // kTextSentence: lower case only, and "that" as well
    {{"this", "that", "he", "she", "it"}, {"his", "her", "its"}},
};

namespace {
// The bytes that the words of a row start with, as 256 bits: a token that starts
// with none of them, as most do, is no pronoun without a comparison.
struct FirstBytes {
    uint64_t bits[4];
    constexpr bool has(unsigned char byte) const { return (bits[byte >> 6] >> (byte & 63)) & 1; }
};
constexpr FirstBytes first_bytes_of(const SentenceRules& rules) {
    FirstBytes first{};
    for (const auto* words : {&rules.pronouns, &rules.possessives}) {
        for (const char* word : *words) {
            if (word == nullptr) break;
            auto byte = static_cast<unsigned char>(word[0]);
            first.bits[byte >> 6] |= uint64_t{1} << (byte & 63);
        }
    }
    return first;
}
constexpr FirstBytes kFirstBytes[2] = {first_bytes_of(kSentenceRules[0]),
                                       first_bytes_of(kSentenceRules[1])};

bool is_one_of(const char* token, const char* const (&words)[8]) {
    for (const char* word : words) {
        if (word == nullptr) return false;
        if (word[0] == token[0] && std::strcmp(word, token) == 0) return true;
    }
    return false;
}
}  // namespace

PronounKind pronoun_kind(const char* token, SentenceSource source) {
    if (!kFirstBytes[source].has(static_cast<unsigned char>(token[0]))) return kNoPronoun;
    const SentenceRules& rules = kSentenceRules[source];
    if (is_one_of(token, rules.pronouns)) return kSubjectPronoun;
    return is_one_of(token, rules.possessives) ? kPossessivePronoun : kNoPronoun;
}

void append_pronoun_subject(Phrase subject, bool possessive) {
    for_each_word(subject, [](const char* text) { append_sentence_word(text); });
    if (possessive) append_sentence_word("'s");
}

bool pronoun_may_stand_for(Phrase subject) {
    return has_at_most_words(subject, kPronounSubjectMax);
}
