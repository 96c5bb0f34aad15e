// Question reading: a question read as English, by its grammar rather than cut at
// its verbs. The question word names the part asked (who and what the subject or
// the object, where a place, how many a number of things, none a yes/no question);
// an auxiliary or modal in front is put back before the verb, and "do", "does" or
// "did" is dropped into the verb's tense. Where the words leave it open where the
// subject ends ("is the bakery open"), every cut is a reading of its own, and the
// facts stored decide between them.
#pragma once

#include <vector>

#include "words/word_list.h"

// The most words a question may have to be read as English; a longer one is not.
constexpr int kReadingWordsMax = 24;

// Words of a reading: the question's own Words, which they must outlive.
struct ReadingWords {
    const Word* word[kReadingWordsMax];
    int count = 0;
    void add(const Word* w) { word[count++] = w; }
};

enum class AskedPart {
    none,     // a yes/no question: every part is given
    subject,  // who likes jazz ?
    object,   // what does sara like ?
    action,   // what can owls do ? the verb phrase and the object
};

// What kind of answer the question word asks for, which decides which of the facts
// found come first.
enum class AskedKind {
    thing,      // who, what
    place,      // where
    time,       // when
    manner,     // how
    quantity,   // how many, how much
    frequency,  // how often
    degree,     // how old, how long
    choice,     // which, what colour, what kind of
};

struct EnglishReading {
    AskedPart asked = AskedPart::none;
    AskedKind kind = AskedKind::thing;
    ReadingWords subject;        // empty when the subject is asked
    ReadingWords verb;           // the verb words, auxiliary put back, do-support left out
    ReadingWords object;         // the object's given words; may be empty when it is asked
    ReadingWords hint;           // words the asked part should hold: which BUS, how many CATS
    bool hint_required = false;  // how many cats: only an answer holding "cats" will do
    const char* question_word = nullptr;  // as typed, for the note; null for yes/no
    ReadingWords question;                // the words after it that name the asked part
    // Only tried when the readings before it find nothing: the subject asked after
    // an auxiliary ("who is lazy"), which is mostly the subject given ("what is
    // karen cooking").
    bool fallback = false;
};

// Appends every reading of a question, the likeliest first: `question_word` is the
// question word taken off the front of `words` (null when none was), which must
// outlive the readings, and `words` the rest, with persons rewritten. Appends
// nothing for a question that cannot be read as English (no verb, a "why", more
// than kReadingWordsMax words).
void read_english_question(const char* question_word, const Word* words,
                           std::vector<EnglishReading>& out);
