// Text cutting: the second pass of reading a text file up to the fact tree. The
// tokens of trans.ia become steps (store this fact, judge the last one, say that a
// sentence was dropped, stop) that need neither the tree nor the Word pool, so a
// thread of their own can cut a text ahead of the threads that store its phrases and
// its facts.
#pragma once

#include <cstdint>
#include <vector>

#include "memory/reading_pipeline.h"
#include "natural/clause_cut.h"
#include "words/word_list.h"

struct Input;

// What learning does at one point of the text.
enum TextStepKind : uint8_t {
    kStepStore,          // store the fact of the step's subject, verb and object words;
                         // `value` 1 when a fact of the same sentence came just before
    kStepNotUnderstood,  // a sentence that did not split; `value` 1 when it had words
    kStepJudge,          // judge the last fact stored: `value` 1 good, 2 bad
    kStepTooLong,        // a sentence of too many words was dropped: say so
    kStepEndMarker,      // an end marker: the step's subject words stay in the sentence,
                         // `value` 1 when words were left out of it
    kStepEnd,            // the end of the work file (or an interrupt): the sentence is dropped
    kStepSentence,       // cut by grammar, a sentence of the step's subject words still to
                         // be cut, by resolve_text_steps; never left in a resolved batch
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

// How many of a batch's words a step takes.
inline uint32_t text_step_words(const TextStep& step) {
    if (step.kind == kStepStore) return step.subject_words + step.verb_words + step.object_words;
    return step.kind == kStepEndMarker || step.kind == kStepSentence ? step.subject_words : 0;
}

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
// Cut by grammar (clause_cut.h, as cut_by_grammar says when it is made), a sentence
// gives a fact per clause, a lone comma is one of its words, and the cut has two
// stages: cut_text, then resolve_text_steps with a resolver of its own.
struct TextCutter {
    std::vector<Word> sentence;      // as values, linked only while a sentence end is cut
    SentenceCap cap;                 // of the sentence since it was last empty
    std::vector<Word> last_subject;  // not by grammar: the resolver keeps it then
    bool have_last = false;          // a fact was stored
    bool by_grammar = cut_by_grammar;
    ClauseCut clauses;     // the room of the cut by grammar
    uint64_t batches = 0;  // batches cut, by grammar
};

// The second stage of a text cut by grammar: the subject of the last fact stored, and
// room. Starts as a reading starts.
struct TextResolver {
    std::vector<Word> last_subject;
    bool have_last = false;
    bool by_grammar = cut_by_grammar;
    std::vector<Word> sentence;
    ClauseCut clauses;
    TextSteps resolved;
};

// Reads tokens of `work` and appends their steps to `out` until it holds about
// kTextBatchWords Words or kTextBatchSteps steps, or the text has ended (`out.ended`).
// A period or a lone comma (not when cut by grammar) ends a sentence, pronouns
// (kSentenceRules, the text's row) stand for the last fact's subject, "good" and
// "bad" judge it, and a token longer than a word is skipped; a batch ends anywhere,
// the cutter carrying the sentence on to the next. Touches only `work`, `cutter`,
// `out` and what the cut reads: the lexicon and, by grammar, the part-of-speech data
// and the table of verb forms, none of which changes during a reading. By grammar
// pronouns are left as words here: a sentence that holds one, or that may judge,
// becomes a kStepSentence for resolve_text_steps, and so does every other sentence
// of every other batch, so that both stages share the cutting.
constexpr size_t kTextBatchWords = 1 << 12;
constexpr size_t kTextBatchSteps = 1 << 10;
void cut_text(Input& work, TextCutter& cutter, TextSteps& out);

// Resolves a batch that cut_text made by grammar, batch after batch in text order:
// pronouns put in for the subject of the last fact stored before them, judgements,
// and the sentences cut, as cut_text cuts without grammar: the steps are then those
// that cutting each sentence with its pronouns put in, in turn, gives. Changes
// nothing without grammar. Touches only the batch, the resolver and what the cut
// reads.
void resolve_text_steps(TextSteps& batch, TextResolver& resolver);

// Ends the text where it stands, as the end of the work file does (the sentence so
// far is dropped): for a reading that stops before its end.
void end_text_here(TextSteps& out);
