// Sentence splitting for statements and questions.
#include "sentence_split.h"

#include <string>

#include "analysis/verb_lexicon.h"
#include "io/console.h"

WordList sentence = nullptr;
WordList subject_words = nullptr;
WordList verb_words = nullptr;
WordList object_words = nullptr;

namespace {
// Whether the list has at least `count` Words; reads no further.
bool has_words(const Word* list, int count) {
    for (; list != nullptr && count > 0; list = list->next) --count;
    return count == 0;
}
}  // namespace

int split_statement(int32_t& type, int32_t& time) {
    if (!has_words(sentence, 3) || verb_index(sentence) != 0) return 0;
    subject_words = verb_words = object_words = nullptr;
    bool found = false;
    for (const Word* word = sentence; word != nullptr; word = word->next) {
        int i = verb_index(word);
        if (i != 0 && !(verb_time[i] == kTimeInSubject && !found)) {
            append_word(verb_words, word->text);
            type = verb_type[i];
            if (!found) time = verb_time[i];
            found = true;
        } else {
            append_word(found ? object_words : subject_words, word->text);
        }
    }
    return found ? 1 : 0;
}

int take_statement_split(int32_t& type, int32_t& time) {
    if (!has_words(sentence, 3) || verb_index(sentence) != 0) return 0;
    // The first word, no verb, opens the subject; the lexicon is asked about the rest.
    subject_words = take_words(sentence);
    verb_words = object_words = nullptr;
    Word* word = subject_words->next;
    subject_words->next = nullptr;
    Word** subject_end = &subject_words->next;
    Word** verb_end = &verb_words;
    Word** object_end = &object_words;
    bool found = false;
    while (word != nullptr) {
        Word* next = word->next;
        word->next = nullptr;
        int i = verb_index(word);
        bool is_verb = i != 0 && !(verb_time[i] == kTimeInSubject && !found);
        Word**& end = is_verb ? verb_end : found ? object_end : subject_end;
        if (is_verb) {
            type = verb_type[i];
            if (!found) time = verb_time[i];
            found = true;
        }
        *end = word;
        end = &word->next;
        word = next;
    }
    return found ? 1 : 0;
}

int split_question() {
    if (!has_words(sentence, 2)) return 0;
    subject_words = verb_words = object_words = nullptr;
    bool found = false;
    for (const Word* word = sentence; word != nullptr; word = word->next) {
        if (verb_index(word) != 0) {
            append_word(verb_words, word->text);
            found = true;
        } else {
            append_word(found ? object_words : subject_words, word->text);
        }
    }
    return 1;
}

void free_split_lists() {
    free_words(subject_words);
    free_words(verb_words);
    free_words(object_words);
}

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
