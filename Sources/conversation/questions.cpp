// Questions: recall with the exchanged second try and the two fixed replies.
#include "questions.h"

#include <cstring>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "io/console.h"
#include "memory/recall.h"
#include "natural/english_questions.h"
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
    // Kept for reading the question as English, which needs to know what is asked.
    char question_word[kWordMax + 1] = "";
    if (sentence != nullptr && is_question_word(sentence->text)) {
        std::strcpy(question_word, sentence->text);
        remove_first_word(sentence);
    }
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
    // Under --natural a question that recall finds nothing for is read as English; at
    // a terminal without it, the notes tell what that reading would have found.
    const bool english = !found && (natural_on || guide_on);
    if (english) {
        find_english_answers_to(question_word[0] != '\0' ? question_word : nullptr, sentence);
    }
    if (english && natural_on) found = print_english_answers(current) > 0;
    if (!found) console_print("I don't know\n");
    if (guide_on) {
        EnglishParts reading = english_reading_parts();
        if (!found && !have_current && walk_asked) {
            guide_nothing_talked_about("and so ?");
        } else if (english && natural_on && reading.read) {
            guide_question_answered(
                AskedQuestion{reading.subject, reading.verb, reading.object, false, found});
        } else {
            guide_question_answered(
                AskedQuestion{subject_words, verb_words, object_words, exchanged, found});
        }
        FactRef would_find = best_english_answer();
        if (english && !natural_on && would_find.object != nullptr) {
            guide_english_would_find(would_find);
        }
    }
    free_words(sentence);
    free_split_lists();
}
