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

bool is_question_word(const char* text) {
    static const char* const kQuestionWords[] = {"what", "which", "where", "who", "why", "how",
                                                 "What", "Which", "Where", "Who", "Why", "How"};
    for (const char* word : kQuestionWords) {
        if (std::strcmp(text, word) == 0) return true;
    }
    return false;
}

void take_question(FactRef& current) {
    if (take_special_rule()) return;
    const bool have_current = current.object != nullptr;
    // "and so ?" with no current fact comes here as a question.
    const bool walk_asked = sentence != nullptr && std::strcmp(sentence->text, "and") == 0 &&
                            sentence->next != nullptr &&
                            std::strcmp(sentence->next->text, "so") == 0;
    if (guide_on) guide_keep_typed();
    if (sentence != nullptr && is_question_word(sentence->text)) remove_first_word(sentence);
    rewrite_dialogue(sentence);
    if (split_question(sentence) != 1) {
        console_print("Sorry, I do not understand...\n");
        if (guide_on) guide_not_understood(have_current);
        free_words(sentence);
        return;
    }
    bool found = recall(subject_words, verb_words, object_words, current) != 0;
    const bool exchanged = !found;
    if (exchanged) found = recall(object_words, verb_words, subject_words, current) != 0;
    if (!found) console_print("I don't know\n");
    if (guide_on) {
        if (!found && !have_current && walk_asked) {
            guide_nothing_talked_about("and so ?");
        } else {
            guide_question_answered(
                AskedQuestion{subject_words, verb_words, object_words, exchanged, found});
        }
    }
    free_words(sentence);
    free_split_lists();
}
