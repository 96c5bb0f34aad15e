// The dialogue's sentence: the words typed or read since the last handled sentence,
// and the pronouns that stand in it for the subject of the fact talked about.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "memory/phrase_table.h"
#include "words/word_list.h"

// The sentence being typed or read, without its closing token.
extern WordList sentence;

// Appends a copy of `text` to the sentence while it holds fewer than
// kSentenceWordsMax words; a word past that is left out, and the sentence counts as
// too long until it is next emptied.
void append_sentence_word(const char* text);
// The same for a word field whose first `length` bytes (at most kWordMax, none of
// them NUL) are the word; what follows them in the field does not matter.
void append_sentence_field(const char (&field)[kWordMax + 1], size_t length);
// True when words were left out of the sentence since it was last empty.
bool sentence_too_long();
// Empties a sentence that is too long and says on standard error, in one line, that
// it was dropped (report_dropped_sentence). Gives true when it did, false (changing
// nothing) otherwise.
bool drop_too_long_sentence();

// Offers the sentence, exactly as typed, to the special commands and then to the
// special answers. When one takes it (the command was run, or the reply printed),
// empties the sentence and gives true; at a terminal a note tells when Ctrl-C
// stopped the command. Else gives false, changing nothing.
bool take_special_rule();

// The words that stand for the subject of the fact talked about (in the dialogue) or
// of the last fact learnt from the same file (in a text), where the two kinds of
// sentence differ: one row of kSentenceRules each.
enum SentenceSource { kTypedSentence, kTextSentence };
struct SentenceRules {
    const char* pronouns[8];     // stand for the subject; null past the last
    const char* possessives[8];  // stand for the subject followed by "'s"
};
inline constexpr SentenceRules kSentenceRules[2] = {
    // kTypedSentence
    {{"this", "This", "he", "she", "it", "He", "She", "It"},
     {"his", "her", "its", "His", "Her", "Its"}},
    // kTextSentence: lower case only, and "that" as well
    {{"this", "that", "he", "she", "it"}, {"his", "her", "its"}},
};

// What a token is to the rules of `source`. Inline, as a text's cutter asks it of
// every token: most start with a byte that no pronoun of the row starts with, and
// are passed over without a comparison.
enum PronounKind { kNoPronoun, kSubjectPronoun, kPossessivePronoun };
inline PronounKind pronoun_kind(const char* token, SentenceSource source);

namespace sentence_rules_detail {
// The bytes that the words of a row start with, as 256 bits.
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
inline constexpr FirstBytes kFirstBytes[2] = {first_bytes_of(kSentenceRules[0]),
                                              first_bytes_of(kSentenceRules[1])};

inline bool is_one_of(const char* token, const char* const (&words)[8]) {
    for (const char* word : words) {
        if (word == nullptr) return false;
        const char* a = token;
        for (const char* b = word; *a == *b; ++a, ++b) {
            if (*a == '\0') return true;
        }
    }
    return false;
}
}  // namespace sentence_rules_detail

inline PronounKind pronoun_kind(const char* token, SentenceSource source) {
    using namespace sentence_rules_detail;
    if (!kFirstBytes[source].has(static_cast<unsigned char>(token[0]))) return kNoPronoun;
    const SentenceRules& rules = kSentenceRules[source];
    if (is_one_of(token, rules.pronouns)) return kSubjectPronoun;
    return is_one_of(token, rules.possessives) ? kPossessivePronoun : kNoPronoun;
}

// The longest subject, in words, that a pronoun stands for. A pronoun whose subject
// is longer stays a word of its own: otherwise two pronouns in every sentence would
// double the subject from one sentence to the next, and a page of input would ask
// for more memory than any machine has.
constexpr int kPronounSubjectMax = 100;
// True when `subject` has at most kPronounSubjectMax words; reads no further.
bool pronoun_may_stand_for(Phrase subject);
inline bool pronoun_may_stand_for(size_t subject_length) {
    return subject_length <= static_cast<size_t>(kPronounSubjectMax);
}
// Appends copies of the words of `subject` to the sentence in place of a pronoun,
// then the word "'s" when `possessive` (his, her, its), as append_sentence_word does.
void append_pronoun_subject(Phrase subject, bool possessive);
