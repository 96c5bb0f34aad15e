// English questions: the readings and answers of the last question read as English.
#include "english_questions.h"

#include <vector>

#include "memory/fact_search.h"
#include "memory/recall.h"
#include "natural/fact_finding.h"
#include "natural/object_words.h"
#include "natural/question_reading.h"
#include "natural/stored_verbs.h"

bool natural_on = false;

namespace {
std::vector<EnglishReading> readings;
std::vector<FoundFact> answers;
// The parts of the reading shown, copied out of the question, which goes first.
WordList shown_subject = nullptr;
WordList shown_verb = nullptr;
WordList shown_object = nullptr;
bool shown_read = false;

void forget_shown() {
    free_words(shown_subject);
    free_words(shown_verb);
    free_words(shown_object);
    shown_read = false;
}

void append_words(WordList& list, const ReadingWords& words) {
    for (int i = 0; i < words.count; ++i) append_word(list, words.word[i]->text);
}

// The question words that name the asked part: "what", "how many cats".
void append_asked(WordList& list, const EnglishReading& reading) {
    if (reading.question_word != nullptr) append_word(list, reading.question_word);
    append_words(list, reading.question);
}

void show(const EnglishReading& reading) {
    if (reading.asked == AskedPart::subject) {
        append_asked(shown_subject, reading);
    } else {
        append_words(shown_subject, reading.subject);
    }
    append_words(shown_verb, reading.verb);
    if (reading.asked == AskedPart::action) append_word(shown_verb, "do");
    append_words(shown_object, reading.object);
    if (reading.asked == AskedPart::object || reading.asked == AskedPart::action) {
        append_asked(shown_object, reading);
    }
    shown_read = true;
}
}  // namespace

size_t find_english_answers_to(const char* question_word, const Word* words) {
    readings.clear();
    answers.clear();
    read_english_question(question_word, words, readings);
    find_english_answers(readings, answers);
    // The words of the readings are the question's, which do not outlive this call.
    forget_shown();
    if (!answers.empty()) {
        show(readings[answers.front().reading]);
    } else if (!readings.empty()) {
        // "who is happy ?" with no one happy: not "happy | is | who", since nothing
        // is called happy.
        const EnglishReading* meant = &readings.front();
        for (const EnglishReading& reading : readings) {
            if (reading_may_be_meant(reading)) {
                meant = &reading;
                break;
            }
        }
        show(*meant);
    }
    readings.clear();
    return answers.size();
}

size_t print_english_answers(FactRef& current) {
    for (const FoundFact& found : answers) {
        current = fact_of_object(found.object);
        print_fact_line(current);
    }
    return answers.size();
}

FactRef best_english_answer() {
    return answers.empty() ? FactRef{} : fact_of_object(answers.front().object);
}

EnglishParts english_reading_parts() {
    return EnglishParts{shown_subject, shown_verb, shown_object, shown_read};
}

void prepare_english_questions() {
    update_stored_verbs();
}

void forget_english_questions() {
    readings.clear();
    answers.clear();
    forget_shown();
    forget_stored_verbs();
    forget_object_words();
}
