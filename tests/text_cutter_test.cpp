// Text cutting on its own: the steps that the tokens of a work file become, batch
// by batch, on a thread that touches nothing but its work file, its cutter, its
// batch and the lexicon; and the pronoun words of both kinds of sentence.
#include "conversation/text_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "analysis/verb_lexicon.h"
#include "conversation/sentence.h"
#include "conversation/start_shut.h"
#include "io/markers.h"
#include "io/token_reader.h"
#include "support/test_support.h"

namespace {

// The words of a step, taken in turn from the batch's words.
std::string words_text(const Word*& words, uint32_t count) {
    std::string text;
    for (uint32_t i = 0; i < count; ++i, ++words) {
        if (i != 0) text += ' ';
        text += words->text;
    }
    return text;
}

// One line per step: "store S|V|O tTYPE/TIME", "judge N", "not understood N",
// "too long", "end marker [WORDS] N", "end", "sentence [WORDS]".
std::string describe(const TextSteps& batch) {
    std::string text;
    const Word* words = batch.words.data();
    for (const TextStep& step : batch.steps) {
        switch (step.kind) {
            case kStepStore: {
                std::string subject = words_text(words, step.subject_words);
                std::string verb = words_text(words, step.verb_words);
                std::string object = words_text(words, step.object_words);
                text += "store " + subject + "|" + verb + "|" + object + " t" +
                        std::to_string(step.type) + "/" + std::to_string(step.time);
                break;
            }
            case kStepNotUnderstood:
                text += "not understood " + std::to_string(step.value);
                break;
            case kStepJudge:
                text += "judge " + std::to_string(step.value);
                break;
            case kStepTooLong:
                text += "too long";
                break;
            case kStepEndMarker:
                text += "end marker [" + words_text(words, step.subject_words) + "] " +
                        std::to_string(step.value);
                break;
            case kStepEnd:
                text += "end";
                break;
            case kStepSentence:  // cut by grammar only, which these cases are not
                text += "sentence [" + words_text(words, step.subject_words) + "]";
                break;
        }
        text += "\n";
    }
    return text;
}

class TextCutting : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_program_state();
        write_file("verbs.ia", kTestVerbs);
        load_verbs();
    }
    void TearDown() override { reset_program_state(); }

    // Cuts the whole of `work` with one cutter, batch after batch; gives the steps of
    // every batch, one after another, and the number of batches in `batches`.
    static std::string cut_all(const std::string& work, int* batches = nullptr) {
        Input input;
        open_memory_input(input, work.data(), work.size());
        TextCutter cutter;
        TextSteps batch;
        std::string steps;
        int count = 0;
        do {
            batch.clear();
            cut_text(input, cutter, batch);
            EXPECT_LE(batch.steps.size(), kTextBatchSteps);
            steps += describe(batch);
            ++count;
        } while (!batch.ended);
        close_input(input);
        if (batches != nullptr) *batches = count;
        return steps;
    }

    ScratchDirectory scratch;
};

TEST_F(TextCutting, TokensBecomeTheStepsOfTheTextsRules) {
    const std::string end = std::string("\n") + MARK_END;
    struct Case {
        const char* what;
        std::string work;
        const char* steps;
    };
    const Case cases[] = {
        {"a statement", "john is happy ." + end, "store john|is|happy t1/0\nend marker [] 0\n"},
        {"a lone comma ends a sentence; one in a word does not",
         "john is happy , mary likes tea, cake ." + end,
         "store john|is|happy t1/0\nstore mary|likes|tea, cake t2/0\nend marker [] 0\n"},
        {"no verb, a verb first, too few words, nothing at all",
         "john sings songs . is john happy . john is . ." + end,
         "not understood 1\nnot understood 1\nnot understood 1\nnot understood 0\n"
         "end marker [] 0\n"},
        {"lower-case pronouns stand for the last subject, with 's for the possessive",
         "the cat is black . it likes milk . its tail is long . that is all ." + end,
         "store the cat|is|black t1/0\nstore the cat|likes|milk t2/0\n"
         "store the cat 's tail|is|long t1/0\nstore the cat 's tail|is|all t1/0\n"
         "end marker [] 0\n"},
        {"capitals, and pronouns before any fact, stay words", "he is tall . It is john ." + end,
         "store he|is|tall t1/0\nstore It|is|john t1/0\nend marker [] 0\n"},
        {"a pronoun's subject is the last fact's, not the last sentence's",
         "john is tall . hello there . he is kind ." + end,
         "store john|is|tall t1/0\nnot understood 1\nstore john|is|kind t1/0\n"
         "end marker [] 0\n"},
        {"good and bad judge the last fact, at a period only",
         "good . john is tall . good . bad , bad ." + end,
         "not understood 1\nstore john|is|tall t1/0\njudge 1\nnot understood 1\njudge 2\n"
         "end marker [] 0\n"},
        {"a token longer than a word is skipped", "john is abcdefghijklmnopqrstuvwxyz tall ." + end,
         "store john|is|tall t1/0\nend marker [] 0\n"},
        {"an end marker keeps the words before it", "john is tall . mary is" + end,
         "store john|is|tall t1/0\nend marker [mary is] 0\n"},
        {"the end of the work file drops them", "john is tall . mary is",
         "store john|is|tall t1/0\nend\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cut_all(c.work), c.steps) << c.what << ": " << visible(c.work);
    }
}

// A batch ends wherever its limits fall, and the cutter carries the sentence and the
// subject that pronouns stand for on to the next: the steps do not change with
// where the batches end.
TEST_F(TextCutting, WhereABatchEndsChangesNoStep) {
    const std::string tail =
        "john is tall . he likes mary very much . his dog is" + std::string(" old .\n") + MARK_END;
    const std::string want_tail =
        "store john|is|tall t1/0\nstore john|likes|mary very much t2/0\n"
        "store john 's dog|is|old t1/0\nend marker [] 0\n";
    const size_t past[] = {0, 1, 2, 7};
    for (bool by_words : {false, true}) {
        for (size_t more : past) {
            std::string work, want;
            if (by_words) {
                // A fact of more words than a batch holds, by `more`.
                std::string object;
                for (size_t i = 0; i + 2 < kTextBatchWords + more; ++i) object += " w";
                work = "anna is" + object + " . ";
                want = "store anna|is|" + object.substr(1) + " t1/0\n";
            } else {
                // Sentences of one word, each a step, up to the steps a batch holds.
                for (size_t i = 0; i + 2 < kTextBatchSteps + more; ++i) {
                    work += "w . ";
                    want += "not understood 1\n";
                }
            }
            int batches = 0;
            EXPECT_EQ(cut_all(work + tail, &batches), want + want_tail)
                << (by_words ? "words, " : "steps, ") << more;
            if (by_words || more > 2) {
                EXPECT_GE(batches, 2) << "no batch was full: " << more;
            }
        }
    }
}

// The cutter needs neither the Word pool nor the phrase table nor the tree, so a
// thread of its own may cut while the main thread owns them all: in a build with
// owner checks, any use of those on the cutting thread would end the test.
TEST_F(TextCutting, ACutOnAThreadOfItsOwnTakesNoWordAndStoresNothing) {
    const std::string work =
        "the cat is black . it likes milk . good . its tail is long .\n" + std::string(MARK_END);
    const std::string here = cut_all(work);
    const size_t live = live_word_count();
    std::string there;
    std::thread cutting([&] { there = cut_all(work); });
    cutting.join();
    EXPECT_EQ(there, here);
    EXPECT_EQ(live_word_count(), live);
    EXPECT_EQ(memory, nullptr);
}

TEST(SentenceRules, PronounsAreTheWordsOfTheirKindOfSentence) {
    struct Case {
        const char* token;
        PronounKind typed;
        PronounKind text;
    };
    const Case cases[] = {
        {"he", kSubjectPronoun, kSubjectPronoun},
        {"He", kSubjectPronoun, kNoPronoun},
        {"it", kSubjectPronoun, kSubjectPronoun},
        {"this", kSubjectPronoun, kSubjectPronoun},
        {"This", kSubjectPronoun, kNoPronoun},
        {"that", kNoPronoun, kSubjectPronoun},
        {"his", kPossessivePronoun, kPossessivePronoun},
        {"Its", kPossessivePronoun, kNoPronoun},
        {"hers", kNoPronoun, kNoPronoun},
        {"h", kNoPronoun, kNoPronoun},
        {"", kNoPronoun, kNoPronoun},
        {"they", kNoPronoun, kNoPronoun},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pronoun_kind(c.token, kTypedSentence), c.typed) << c.token;
        EXPECT_EQ(pronoun_kind(c.token, kTextSentence), c.text) << c.token;
    }
}

}  // namespace
