// Questions: recall with the exchanged second try and the two fixed replies.
#include "questions.h"

#include <cstring>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "io/console.h"
#include "memory/recall.h"
#include "rules/taught_replies.h"

// The match is exact, so "WHAT" is not recognised and stays in the sentence as an ordinary word.
static bool is_question_word(const char* text) {
    static const char* const kQuestionWords[] = {"what", "which", "where", "who", "why", "how",
                                                 "What", "Which", "Where", "Who", "Why", "How"};
    for (const char* word : kQuestionWords) {
        if (std::strcmp(text, word) == 0) return true;
    }
    return false;
}

void take_question(FactRef& current) {
    // The rules must see the sentence as typed, before the question word goes and persons are
    // rewritten.
    if (try_special_commands(sentence) || try_special_answers(sentence)) {
        free_words(sentence);
        return;
    }
    // Just one word is dropped: "who is happy" goes on as "is happy". The sentence may be null
    // here.
    if (sentence != nullptr && is_question_word(sentence->text)) remove_first_word(sentence);
    rewrite_dialogue(sentence);
    if (split_question(sentence) != 1) {
        console_print("Sorry, I do not understand...\n");
        if (guide_on) guide_not_understood();
        free_words(sentence);
        return;
    }
    // The exchanged try runs only when the first gives 0, so facts found the direct way are not
    // searched for again.
    if (recall(subject_words, verb_words, object_words, current) == 0 &&
        recall(object_words, verb_words, subject_words, current) == 0) {
        console_print("I don't know\n");
        if (guide_on) guide_not_known();
    }
    free_words(sentence);
    free_split_lists();
}
