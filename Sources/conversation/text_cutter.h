// Text cutting: the second pass of reading a text file up to the fact tree. The
// tokens of trans.ia become steps (store this fact, judge the last one, say that a
// sentence was dropped, stop) that need neither the tree nor the Word pool, so a
// thread of their own can cut a text ahead of the threads that store its phrases and
// its facts.
#pragma once

#include <cstdint>
#include <vector>

#include "memory/reading_pipeline.h"
#include "words/word_list.h"

struct Input;

// What learning does at one point of the text.
enum TextStepKind : uint8_t {
    kStepStore,          // store the fact of the step's subject, verb and object words
    kStepNotUnderstood,  // a sentence that did not split; `value` 1 when it had words
    kStepJudge,          // judge the last fact stored: `value` 1 good, 2 bad
    kStepTooLong,        // a sentence of too many words was dropped: say so
    kStepEndMarker,      // an end marker: the step's subject words stay in the sentence,
                         // `value` 1 when words were left out of it
    kStepEnd,            // the end of the work file (or an interrupt): the sentence is dropped
};

struct TextStep {
    TextStepKind kind;
    uint8_t value;
    int32_t type;  // codes of a fact to store
    int32_t time;
    // Words of the step, taken in turn from the batch's words: subject, verb, object.
    uint32_t subject_words;
    uint32_t verb_words;
    uint32_t object_words;
    StoredPhrases stored;  // of the fact to store, once its phrases are stored
};

// Steps in text order, and the Words they carry as values (their `next` means nothing).
struct TextSteps {
    std::vector<TextStep> steps;
    std::vector<Word> words;
    bool ended = false;  // the last step is kStepEndMarker or kStepEnd: no more follow

    void clear() {
        steps.clear();
        words.clear();
        ended = false;
    }
};

// The cutter between two batches: the sentence so far and the subject of the last
// fact stored, which pronouns stand for. Starts as a reading starts: both empty.
struct TextCutter {
    std::vector<Word> sentence;  // as values, linked only while a sentence end is cut
    SentenceCap cap;             // of the sentence since it was last empty
    std::vector<Word> last_subject;
    bool have_last = false;  // a fact was stored
};

// Reads tokens of `work` and appends their steps to `out` until it holds about
// kTextBatchWords Words or kTextBatchSteps steps, or the text has ended (`out.ended`).
// A period or a lone comma ends a sentence, pronouns (kSentenceRules, the text's row)
// stand for the last fact's subject, "good" and "bad" judge it, and a token longer
// than a word is skipped; a batch ends anywhere, the cutter carrying the sentence
// on to the next. Touches only `work`, `cutter`, `out` and the lexicon, which it
// reads.
constexpr size_t kTextBatchWords = 1 << 12;
constexpr size_t kTextBatchSteps = 1 << 10;
void cut_text(Input& work, TextCutter& cutter, TextSteps& out);

// Ends the text where it stands, as the end of the work file does (the sentence so
// far is dropped): for a reading that stops before its end.
void end_text_here(TextSteps& out);
