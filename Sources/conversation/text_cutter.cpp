// Text cutting: tokens to steps. The sentence is kept as Word values in a vector and
// linked into a chain only at its end, for the rewriting and the split, which
// relink the chain's Words and allocate nothing.
#include "text_cutter.h"

#include <cstring>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "conversation/sentence.h"
#include "io/markers.h"
#include "io/token_reader.h"

namespace {
// What a token means to the reader apart from the pronouns. Most tokens are plain
// words, so the first byte rules out every mark before any comparison.
enum TokenKind { kPlainWord, kPeriod, kComma, kEndMarker };

TokenKind classify(const char* token) {
    switch (token[0]) {
        case '.':
            return token[1] == '\0' ? kPeriod : kPlainWord;
        case ',':
            return token[1] == '\0' ? kComma : kPlainWord;
        case MARK_END[0]:
            return is_token(token, MARK_END) ? kEndMarker : kPlainWord;
        default:
            return kPlainWord;
    }
}

// The Word value that append_word would make of `text` (at most kWordMax bytes).
Word word_value(const char* text) {
    Word word;
    set_word_text(&word, text);
    word.next = nullptr;
    return word;
}

// Appends a word to the sentence under the cap of every sentence (words/word_list.h).
void append(TextCutter& cutter, const Word& word) {
    if (cutter.sentence.empty()) cutter.cap.start();
    if (cutter.cap.admit()) cutter.sentence.push_back(word);
}

// Whether the sentence's first word is `text`; a Word's text field is NUL-filled,
// so its first N bytes say it.
template <size_t N>
bool first_word_is(const TextCutter& cutter, const char (&text)[N]) {
    static_assert(N <= sizeof(Word::text), "a word of the field's size at most");
    return !cutter.sentence.empty() && std::memcmp(cutter.sentence[0].text, text, N) == 0;
}

TextStep step_of(TextStepKind kind, uint8_t value = 0) {
    return TextStep{kind, value, 0, 0, 0, 0, 0, StoredPhrases{}};
}

// Appends the values of a chain's Words to `words`; gives how many.
uint32_t copy_chain(const Word* chain, std::vector<Word>& words) {
    uint32_t count = 0;
    for (; chain != nullptr; chain = chain->next, ++count) words.push_back(*chain);
    return count;
}

// A period or lone comma: the sentence is rewritten, split and, when it splits,
// becomes a fact to store and the subject that pronouns stand for from then on.
void end_sentence(TextCutter& cutter, TextSteps& out) {
    std::vector<Word>& words = cutter.sentence;
    bool has_words = !words.empty();
    Word* chain = link_word_values(words.data(), words.size());
    rewrite_text(chain);
    StatementParts parts;
    int32_t type = 0, time = 0;
    if (is_statement_shape(chain) && cut_statement(chain, parts, type, time) == 1) {
        TextStep step = step_of(kStepStore);
        step.type = type;
        step.time = time;
        step.subject_words = copy_chain(parts.subject, out.words);
        step.verb_words = copy_chain(parts.verb, out.words);
        step.object_words = copy_chain(parts.object, out.words);
        out.steps.push_back(step);
        cutter.last_subject.assign(
            out.words.end() - step.verb_words - step.object_words - step.subject_words,
            out.words.end() - step.verb_words - step.object_words);
        cutter.have_last = true;
    } else {
        out.steps.push_back(step_of(kStepNotUnderstood, has_words ? 1 : 0));
    }
    words.clear();
}
}  // namespace

void end_text_here(TextSteps& out) {
    out.steps.push_back(step_of(kStepEnd));
    out.ended = true;
}

void cut_text(Input& work, TextCutter& cutter, TextSteps& out) {
    char token[kWordMax + 1];
    const Word possessive = word_value("'s");
    while (out.words.size() < kTextBatchWords && out.steps.size() < kTextBatchSteps) {
        int64_t length = read_token(work, token, sizeof token);
        if (length < 0) {
            end_text_here(out);  // the unfinished sentence is dropped
            return;
        }
        if (length > kWordMax) continue;
        TokenKind kind = classify(token);
        PronounKind pronoun = kind == kPlainWord ? pronoun_kind(token, kTextSentence) : kNoPronoun;
        bool stands_for = pronoun != kNoPronoun && cutter.have_last &&
                          pronoun_may_stand_for(cutter.last_subject.size());
        bool sentence_end = kind == kPeriod || kind == kComma;
        if (sentence_end && !cutter.sentence.empty() && cutter.cap.cut) {
            out.steps.push_back(step_of(kStepTooLong));  // dropped whole, as a typed one is
            cutter.sentence.clear();
        } else if (kind == kPeriod && cutter.have_last && first_word_is(cutter, "good")) {
            out.steps.push_back(step_of(kStepJudge, 1));
            cutter.sentence.clear();
        } else if (kind == kPeriod && cutter.have_last && first_word_is(cutter, "bad")) {
            out.steps.push_back(step_of(kStepJudge, 2));
            cutter.sentence.clear();
        } else if (sentence_end) {
            end_sentence(cutter, out);
        } else if (kind == kEndMarker) {
            bool cut = !cutter.sentence.empty() && cutter.cap.cut;
            TextStep step = step_of(kStepEndMarker, cut ? 1 : 0);
            step.subject_words = static_cast<uint32_t>(cutter.sentence.size());
            out.words.insert(out.words.end(), cutter.sentence.begin(), cutter.sentence.end());
            out.steps.push_back(step);
            cutter.sentence.clear();
            out.ended = true;
            return;
        } else if (stands_for) {
            for (const Word& word : cutter.last_subject) append(cutter, word);
            if (pronoun == kPossessivePronoun) append(cutter, possessive);
        } else {
            append(cutter, word_value(token));
        }
    }
}
