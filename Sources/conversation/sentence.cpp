// The dialogue's sentence and the pronouns put into it.
#include "sentence.h"

#include <string>

#include "io/console.h"

WordList sentence = nullptr;

namespace {
// Words in the sentence, and whether one was left out; both are stale once the
// sentence has been emptied, which every path out of a sentence does.
size_t sentence_words = 0;
bool sentence_cut = false;
}  // namespace

void append_sentence_word(const char* text) {
    if (sentence == nullptr) {
        sentence_words = 0;
        sentence_cut = false;
    }
    if (sentence_words >= kSentenceWordsMax) {
        sentence_cut = true;
        return;
    }
    append_word(sentence, text);
    ++sentence_words;
}

bool sentence_too_long() {
    return sentence != nullptr && sentence_cut;
}

bool drop_too_long_sentence() {
    if (!sentence_too_long()) return false;
    free_words(sentence);
    print_error("a sentence of more than " + std::to_string(kSentenceWordsMax) +
                " words was dropped");
    return true;
}

void append_pronoun_subject(const Word* subject, bool possessive) {
    for (const Word* word = subject; word != nullptr; word = word->next) {
        append_sentence_word(word->text);
    }
    if (possessive) append_sentence_word("'s");
}

bool pronoun_may_stand_for(const Word* subject) {
    int count = 0;
    for (const Word* word = subject; word != nullptr; word = word->next) {
        if (++count > kPronounSubjectMax) return false;
    }
    return true;
}
