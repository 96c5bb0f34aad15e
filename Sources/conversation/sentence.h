// The dialogue's sentence: the words typed or read since the last handled sentence,
// and the pronouns that stand in it for the subject of the fact talked about.
#pragma once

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
extern const SentenceRules kSentenceRules[2];

// What a token is to the rules of `source`.
enum PronounKind { kNoPronoun, kSubjectPronoun, kPossessivePronoun };
PronounKind pronoun_kind(const char* token, SentenceSource source);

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
