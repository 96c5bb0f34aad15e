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
enum TokenKind { kPlainToken, kFullStopToken, kCommaToken, kEndMarkerToken };

TokenKind classify(const char* token) {
    switch (token[0]) {
        case '.':
            return token[1] == '\0' ? kFullStopToken : kPlainToken;
        case ',':
            return token[1] == '\0' ? kCommaToken : kPlainToken;
        case MARK_END[0]:
            return is_token(token, MARK_END) ? kEndMarkerToken : kPlainToken;
        default:
            return kPlainToken;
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

// Appends a step of `kind` that carries `words` as its subject words.
void push_words_step(TextStepKind kind, uint8_t value, const std::vector<Word>& words,
                     TextSteps& out) {
    TextStep step = step_of(kind, value);
    step.subject_words = static_cast<uint32_t>(words.size());
    out.words.insert(out.words.end(), words.begin(), words.end());
    out.steps.push_back(step);
}

// An end marker: the sentence so far stays in the step, and the text has ended.
void end_at_marker(TextCutter& cutter, TextSteps& out) {
    bool cut = !cutter.sentence.empty() && cutter.cap.cut;
    push_words_step(kStepEndMarker, cut ? 1 : 0, cutter.sentence, out);
    cutter.sentence.clear();
    out.ended = true;
}

// Appends the steps of a sentence cut by grammar, rewritten already: a fact to store
// per clause, or one step saying it was not understood. Gives the subject of its last
// fact in `last_subject` (unless null), and whether it had a fact.
bool cut_sentence_by_grammar(Word* chain, ClauseCut& cut, std::vector<Word>* last_subject,
                             TextSteps& out) {
    cut_clauses(chain, nullptr, cut);
    if (cut.facts.empty()) {
        out.steps.push_back(step_of(kStepNotUnderstood, chain != nullptr ? 1 : 0));
        return false;
    }
    const Word* word = cut.words.data();
    for (size_t k = 0; k < cut.facts.size(); ++k) {
        const ClauseFact& fact = cut.facts[k];
        TextStep step = step_of(kStepStore, k > 0 ? 1 : 0);
        step.type = fact.type;
        step.time = fact.time;
        step.subject_words = fact.subject_words;
        step.verb_words = fact.verb_words;
        step.object_words = fact.object_words;
        out.steps.push_back(step);
        if (last_subject != nullptr) last_subject->assign(word, word + fact.subject_words);
        uint32_t count = fact.subject_words + fact.verb_words + fact.object_words;
        out.words.insert(out.words.end(), word, word + count);
        word += count;
    }
    return true;
}

// Whether a word of the sentence is a pronoun of a text, which may stand for the
// last fact's subject.
bool holds_pronoun(const std::vector<Word>& words) {
    for (const Word& word : words) {
        if (pronoun_kind(word.text, kTextSentence) != kNoPronoun) return true;
    }
    return false;
}

// A period, cut by grammar: a sentence that its pronouns and a judgement leave as it
// is cut here when `here` says so (the second stage takes the subject that pronouns
// stand for from the facts it is given); any other, to be resolved, becomes a step
// holding its words.
void end_sentence_by_grammar(TextCutter& cutter, bool here, TextSteps& out) {
    std::vector<Word>& words = cutter.sentence;
    bool judges = first_word_is(cutter, "good") || first_word_is(cutter, "bad");
    if (here && !judges && !holds_pronoun(words)) {
        Word* chain = link_word_values(words.data(), words.size());
        rewrite_text(chain);
        cut_sentence_by_grammar(chain, cutter.clauses, nullptr, out);
    } else {
        push_words_step(kStepSentence, 0, words, out);
    }
    words.clear();
}

// Reads the next token of at most a word's size into `token`, passing over longer
// ones, while the batch has room, and gives its kind in `kind`. Gives false when the
// batch is full, or when the text has ended: the unfinished sentence is dropped then.
bool next_token(Input& work, char (&token)[kWordMax + 1], TextSteps& out, TokenKind& kind) {
    while (out.words.size() < kTextBatchWords && out.steps.size() < kTextBatchSteps) {
        int64_t length = read_token(work, token, sizeof token);
        if (length < 0) {
            end_text_here(out);
            return false;
        }
        if (length > kWordMax) continue;
        kind = classify(token);
        return true;
    }
    return false;
}

// The first stage of a text cut by grammar, as cut_text says.
void cut_text_by_grammar(Input& work, TextCutter& cutter, TextSteps& out) {
    char token[kWordMax + 1];
    // Every other batch the sentences that need no earlier fact are cut here; the
    // others go to the second stage, which so shares the work.
    bool here = cutter.batches++ % 2 == 0;
    TokenKind kind;
    while (next_token(work, token, out, kind)) {
        if (kind == kFullStopToken && !cutter.sentence.empty() && cutter.cap.cut) {
            out.steps.push_back(step_of(kStepTooLong));  // more than a pronoun can shorten
            cutter.sentence.clear();
        } else if (kind == kFullStopToken) {
            end_sentence_by_grammar(cutter, here, out);
        } else if (kind == kEndMarkerToken) {
            end_at_marker(cutter, out);
            return;
        } else {
            append(cutter, word_value(token));  // pronouns and lone commas too
        }
    }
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
    if (cutter.by_grammar) {
        cut_text_by_grammar(work, cutter, out);
        return;
    }
    char token[kWordMax + 1];
    const Word possessive = word_value("'s");
    TokenKind kind;
    while (next_token(work, token, out, kind)) {
        PronounKind pronoun = kind == kPlainToken ? pronoun_kind(token, kTextSentence) : kNoPronoun;
        bool stands_for = pronoun != kNoPronoun && cutter.have_last &&
                          pronoun_may_stand_for(cutter.last_subject.size());
        bool sentence_end = kind == kFullStopToken || kind == kCommaToken;
        if (sentence_end && !cutter.sentence.empty() && cutter.cap.cut) {
            out.steps.push_back(step_of(kStepTooLong));  // dropped whole, as a typed one is
            cutter.sentence.clear();
        } else if (kind == kFullStopToken && cutter.have_last && first_word_is(cutter, "good")) {
            out.steps.push_back(step_of(kStepJudge, 1));
            cutter.sentence.clear();
        } else if (kind == kFullStopToken && cutter.have_last && first_word_is(cutter, "bad")) {
            out.steps.push_back(step_of(kStepJudge, 2));
            cutter.sentence.clear();
        } else if (sentence_end) {
            end_sentence(cutter, out);
        } else if (kind == kEndMarkerToken) {
            end_at_marker(cutter, out);
            return;
        } else if (stands_for) {
            for (const Word& word : cutter.last_subject) append(cutter, word);
            if (pronoun == kPossessivePronoun) append(cutter, possessive);
        } else {
            append(cutter, word_value(token));
        }
    }
}

void resolve_text_steps(TextSteps& batch, TextResolver& resolver) {
    if (!resolver.by_grammar) return;
    TextSteps& out = resolver.resolved;
    out.clear();
    out.ended = batch.ended;
    std::vector<Word>& resolving = resolver.sentence;
    const Word possessive = word_value("'s");
    // The words of a step, pronouns put in for the last fact's subject, under the cap
    // of every sentence; gives whether words were left out.
    auto put_in_pronouns = [&](const Word* words, uint32_t count) {
        resolving.clear();
        SentenceCap cap;
        auto add = [&](const Word& word) {
            if (cap.admit()) resolving.push_back(word);
        };
        bool stands_for = resolver.have_last && pronoun_may_stand_for(resolver.last_subject.size());
        for (uint32_t i = 0; i < count; ++i) {
            PronounKind pronoun = pronoun_kind(words[i].text, kTextSentence);
            if (pronoun == kNoPronoun || !stands_for) {
                add(words[i]);
                continue;
            }
            for (const Word& word : resolver.last_subject) add(word);
            if (pronoun == kPossessivePronoun) add(possessive);
        }
        return cap.cut;
    };
    const Word* words = batch.words.data();
    for (const TextStep& step : batch.steps) {
        const uint32_t taken = text_step_words(step);
        switch (step.kind) {
            case kStepStore:
                out.steps.push_back(step);
                out.words.insert(out.words.end(), words, words + taken);
                resolver.last_subject.assign(words, words + step.subject_words);
                resolver.have_last = true;
                break;
            case kStepSentence: {
                bool too_long = put_in_pronouns(words, step.subject_words);
                bool good = !resolving.empty() && std::strcmp(resolving[0].text, "good") == 0;
                bool bad = !resolving.empty() && std::strcmp(resolving[0].text, "bad") == 0;
                if (too_long) {
                    out.steps.push_back(step_of(kStepTooLong));
                } else if (resolver.have_last && (good || bad)) {
                    out.steps.push_back(step_of(kStepJudge, good ? 1 : 2));
                } else {
                    Word* chain = link_word_values(resolving.data(), resolving.size());
                    rewrite_text(chain);
                    if (cut_sentence_by_grammar(chain, resolver.clauses, &resolver.last_subject,
                                                out)) {
                        resolver.have_last = true;
                    }
                }
                break;
            }
            case kStepEndMarker: {
                bool cut = put_in_pronouns(words, step.subject_words) || step.value == 1;
                push_words_step(kStepEndMarker, cut ? 1 : 0, resolving, out);
                break;
            }
            default:
                out.steps.push_back(step);
                break;
        }
        words += taken;
    }
    std::swap(batch.steps, out.steps);
    std::swap(batch.words, out.words);
}
