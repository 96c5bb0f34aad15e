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
std::string reading_text;

void append_words(std::string& text, const ReadingWords& words) {
    for (int i = 0; i < words.count; ++i) {
        if (!text.empty() && text.back() != ' ') text += ' ';
        text += words.word[i]->text;
    }
}

// The question words that name the asked part: "what", "how many cats".
std::string asked_words(const EnglishReading& reading) {
    std::string text = reading.question_word != nullptr ? reading.question_word : "";
    append_words(text, reading.question);
    return text;
}

std::string text_of_reading(const EnglishReading& reading) {
    std::string subject, verb, object;
    if (reading.asked == AskedPart::subject) {
        subject = asked_words(reading);
    } else {
        append_words(subject, reading.subject);
    }
    append_words(verb, reading.verb);
    if (reading.asked == AskedPart::action) verb += verb.empty() ? "do" : " do";
    append_words(object, reading.object);
    if (reading.asked == AskedPart::object || reading.asked == AskedPart::action) {
        std::string asked = asked_words(reading);
        if (!asked.empty()) object += (object.empty() ? "" : " ") + asked;
    }
    return subject + " | " + verb + " | " + object;
}
}  // namespace

size_t find_english_answers_to(const char* question_word, const Word* words) {
    readings.clear();
    answers.clear();
    read_english_question(question_word, words, readings);
    find_english_answers(readings, answers);
    // The words of the readings are the question's, which do not outlive this call.
    reading_text.clear();
    if (!answers.empty()) {
        reading_text = text_of_reading(readings[answers.front().reading]);
    } else if (!readings.empty()) {
        reading_text = text_of_reading(readings.front());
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

std::string english_reading_text() {
    return reading_text;
}

void prepare_english_questions() {
    update_stored_verbs();
    update_object_words();
}

void forget_english_questions() {
    readings.clear();
    answers.clear();
    reading_text.clear();
    forget_stored_verbs();
    forget_object_words();
}
