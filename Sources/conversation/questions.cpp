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

static bool is_question_word(const char* text) {
    static const char* const kQuestionWords[] = {"what", "which", "where", "who", "why", "how",
                                                 "What", "Which", "Where", "Who", "Why", "How"};
    for (const char* word : kQuestionWords) {
        if (std::strcmp(text, word) == 0) return true;
    }
    return false;
}

// Under --natural, the question read as English when recall found nothing; at a
// terminal without it, a note when that reading would have found something.
static void answer_in_english(const char* question_word, FactRef& current) {
    if (natural_on || guide_on) find_english_answers_to(question_word, sentence);
    if (natural_on && guide_on) guide_read_as_english(english_reading_text());
    if (natural_on && print_english_answers(current) > 0) return;
    console_print("I don't know\n");
    if (!guide_on) return;
    FactRef found = best_english_answer();
    if (!natural_on && found.object != nullptr) guide_english_would_find(found);
    guide_not_known();
}

void take_question(FactRef& current) {
    if (try_special_commands(sentence) || try_special_answers(sentence)) {
        free_words(sentence);
        return;
    }
    // Kept for reading the question as English, which needs to know what is asked.
    char question_word[kWordMax + 1] = "";
    if (sentence != nullptr && is_question_word(sentence->text)) {
        std::strcpy(question_word, sentence->text);
        remove_first_word(sentence);
    }
    rewrite_dialogue(sentence);
    if (split_question(sentence) != 1) {
        console_print("Sorry, I do not understand...\n");
        if (guide_on) guide_not_understood();
        free_words(sentence);
        return;
    }
    if (recall(subject_words, verb_words, object_words, current) == 0 &&
        recall(object_words, verb_words, subject_words, current) == 0) {
        answer_in_english(question_word[0] != '\0' ? question_word : nullptr, current);
    }
    free_words(sentence);
    free_split_lists();
}
