// The dialogue's sentence and the pronouns put into it.
#include "sentence.h"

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

void append_pronoun_subject(Phrase subject, bool possessive) {
    for_each_word(subject, [](const char* text) { append_sentence_word(text); });
    if (possessive) append_sentence_word("'s");
}

bool pronoun_may_stand_for(Phrase subject) {
    return has_at_most_words(subject, kPronounSubjectMax);
}
