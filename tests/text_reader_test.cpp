// Learning from text files: the bytes of trans.ia, how the text is cut into
// sentences, pronouns and judgements that refer to the file's own last fact, files
// that cannot be read, and the console side of "read a file .".
#include "conversation/text_reader.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/sentence_split.h"
#include "analysis/verb_lexicon.h"
#include "conversation/sentence.h"
#include "conversation/start_shut.h"
#include "conversation/text_cutter.h"
#include "io/console.h"
#include "io/markers.h"
#include "io/threads.h"
#include "io/token_reader.h"
#include "memory/fact_tree.h"
#include "memory/memory_file.h"
#include "natural/clause_cut.h"
#include "natural/sentence_ends.h"
#include "support/test_random.h"
#include "support/test_support.h"

namespace {

// What a reading puts after the last byte of the text: a period on a line of its own, which closes
// a sentence the text left open, and then the end marker. Work files built by hand below end the
// same way.
const std::string kEnding = std::string("\n.\n") + MARK_END;

// Reads memory.ia, as a run left it, into a fresh tree and lists its facts.
std::vector<std::string> saved_facts() {
    // The reset before loading keeps facts of an in-process conversation out of the list. The
    // lines are copies, so they outlive the second reset, which leaves nothing behind for the next
    // run.
    reset_program_state();
    load_memory();
    std::vector<std::string> lines = tree_facts();
    reset_program_state();
    return lines;
}

using Facts = std::vector<std::string>;

// A text file and the facts that reading it into an empty tree must give.
struct LearnCase {
    // Held as a bare pointer, so it must outlive the list of cases. String literals do, and so do
    // the pronoun words used as labels below, which point at literals too.
    const char* what;
    std::string text;
    Facts want;
};

// Runs the reader in-process, in a scratch directory with the test lexicon loaded,
// on a string console.
class TextReader : public ::testing::Test {
  protected:
    // The scratch directory is a member, so it is already the working directory when the lexicon
    // is written here.
    void SetUp() override {
        reset_program_state();
        write_file("verbs.ia", kTestVerbs);
        load_verbs();
    }
    void TearDown() override {
        // The console pointers refer to members of this fixture, so they are cleared before those
        // members are destroyed.
        close_input(console);
        console_in = nullptr;
        console_out = nullptr;
        reset_program_state();
    }

    // Calls read_text_file with `typed` as what the console holds from then on.
    TextReading read(const std::string& typed) {
        // The old input is closed before its text is overwritten. The new text is kept in a member
        // because next_console_token reads on from it after this call has returned.
        close_input(console);
        typed_text = typed;
        printed.clear();
        open_memory_input(console, typed_text.data(), typed_text.size());
        output.capture = &printed;
        console_in = &console;
        console_out = &output;
        return read_text_file();
    }

    // Writes `text` as in.txt, reads it and gives the facts learnt.
    std::vector<std::string> learn(const std::string& text) {
        // The line end after "File name:" is printed once a name has been read; when the input
        // ends at the prompt it is missing, as EndOfInputAtThePromptReadsNothing checks.
        write_file("in.txt", text);
        EXPECT_EQ(read("in.txt\n"), kTextRead);
        EXPECT_EQ(printed, "\nFile name:\n");
        return tree_facts();
    }

    // Learns each case's text into a fresh tree; the sentence and the split lists
    // must be empty afterwards.
    void expect_learnt(const std::vector<LearnCase>& cases) {
        for (const LearnCase& c : cases) {
            // Every case starts from an empty tree, or the last fact of one case could be what a
            // pronoun or a "good" in the next refers to. The lexicon is loaded again after the
            // reset, before any sentence is split.
            reset_program_state();
            load_verbs();
            EXPECT_EQ(learn(c.text), c.want) << c.what << ": " << visible(c.text);
            // Words left here would become the start of the next sentence typed on the console, as
            // happens on purpose when an end marker stands in the text.
            EXPECT_EQ(sentence, nullptr) << c.what;
            EXPECT_EQ(subject_words, nullptr) << c.what;
            EXPECT_EQ(verb_words, nullptr) << c.what;
            EXPECT_EQ(object_words, nullptr) << c.what;
        }
    }

    // The next token left on the console after the reading.
    std::string next_console_token() {
        // Shows that a reading took the file name and nothing after it: "in.txt next" must still
        // give "next" here, and "(end)" would mean that the rest of the line was swallowed.
        char token[256];
        return read_console_token(token, sizeof token) < 0 ? "(end)" : token;
    }

    // Declared first and so destroyed last: the working directory is removed only after the
    // console members are gone.
    ScratchDirectory scratch;
    std::string typed_text;
    std::string printed;
    Input console;
    Output output;
};

TEST_F(TextReader, CutsSentencesAtEveryPeriodAndAtLoneCommasOnly) {
    const std::string long_word(5000, 'x');
    // Verb words are gathered wherever they stand, so "john is tall! mary is small" is one
    // sentence with the verb "is is" and the rest, "tall! mary small", as its object. A period
    // cuts even inside a number: "john is 3.5 mary is 7." gives "john is 3" and "5 mary is 7". The
    // word limit counts bytes, not letters: ten two-byte letters make 20 bytes and are left out,
    // while 19 bytes are kept.
    const std::vector<LearnCase> cases = {
        {"the ending closes the last sentence",
         "john is tall. his dog is small",
         {"john | is | tall | 0", "john 's dog | is | small | 0"}},
        {"a period inside a word",
         "mary is at home.john is tall.",
         {"mary | is | at home | 0", "john | is | tall | 0"}},
        {"Mr. is a sentence of its own", "Mr. Smith is tall.", {"Smith | is | tall | 0"}},
        {"3.5 is cut in two",
         "john is 3.5 mary is 7.",
         {"john | is | 3 | 0", "5 mary | is | 7 | 0"}},
        {"a comma attached to a word",
         "john, mary and paul are friends.",
         {"john, mary and paul | are | friends | 0"}},
        {"a comma standing alone ends a sentence",
         "john is tall , mary is small",
         {"john | is | tall | 0", "mary | is | small | 0"}},
        {"a question mark ends nothing", "john is tall? yes.", {"john | is | tall? yes | 0"}},
        {"an exclamation mark ends nothing",
         "john is tall! mary is small.",
         {"john | is is | tall! mary small | 0"}},
        {"several periods in a row",
         "john is tall...mary is small. . .",
         {"john | is | tall | 0", "mary | is | small | 0"}},
        {"line ends and tabs only separate words",
         "john\tis\r\n\ntall\n.",
         {"john | is | tall | 0"}},
        {"second person is rewritten, first person kept",
         "you are happy. i am sad. your dog is old.",
         {"i | am | happy | 0", "i | am | sad | 0", "my dog | is | old | 0"}},
        {"a leading so links nothing",
         "john is tall. so mary is sad.",
         {"john | is | tall | 0", "so mary | is | sad | 0"}},
        {"sentences that do not split are dropped", "the big dog. is john tall. john is.", {}},
        {"a word of 20 bytes is left out",
         "john is a abcdefghijklmnopqrst man.",
         {"john | is | a man | 0"}},
        {"a word of 19 bytes is kept",
         "john is abcdefghijklmnopqrs.",
         {"john | is | abcdefghijklmnopqrs | 0"}},
        {"a word of 20 bytes in ten letters is left out",
         "john is \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         " tall.",
         {"john | is | tall | 0"}},
        {"a very long word is left out whole",
         "john is " + long_word + " tall.",
         {"john | is | tall | 0"}},
        {"an empty file", "", {}},
        {"white space only", " \n\t\n", {}},
    };
    expect_learnt(cases);
}

TEST_F(TextReader, LowerCasePronounsStandForTheSubjectOfTheFilesLastFact) {
    struct Pronoun {
        const char* word;
        bool possessive;
    };
    const Pronoun pronouns[] = {{"this", false}, {"that", false}, {"he", false}, {"she", false},
                                {"it", false},   {"his", true},   {"her", true}, {"its", true}};
    std::vector<LearnCase> cases;
    // Each pronoun gets three cases: it stands for the last subject, its capitalised form stays a
    // plain word, and before any fact it stays a word too.
    for (const Pronoun& p : pronouns) {
        std::string word = p.word;
        // Only the first letter changes: for "his", 'h' - 'a' + 'A' is 'H', and the rest of the
        // word, "is", is appended.
        std::string capital = std::string(1, static_cast<char>(word[0] - 'a' + 'A')) + (p.word + 1);
        if (p.possessive) {
            cases.push_back({p.word,
                             "big john is tall. " + word + " car is red.",
                             {"big john | is | tall | 0", "big john 's car | is | red | 0"}});
        } else {
            cases.push_back({p.word,
                             "big john is tall. " + word + " is rich.",
                             {"big john | is | tall | 0", "big john | is | rich | 0"}});
        }
        cases.push_back({"capitalised",
                         "big john is tall. " + capital + " car is red.",
                         {"big john | is | tall | 0", capital + " car | is | red | 0"}});
        cases.push_back({"before any fact", word + " car is red.", {word + " car | is | red | 0"}});
    }
    // Pronouns are matched as whole words: "hers", "hi", "shed" and "item" share their first
    // letters with "her", "his", "she" and "it" but must stay in the subject.
    cases.push_back({"words that only start like a pronoun",
                     "john is tall. the hers hi shed item i thus is red.",
                     {"john | is | tall | 0", "the hers hi shed item i thus | is | red | 0"}});
    cases.push_back({"the last fact, not the first",
                     "john is tall. mary is small. she likes him.",
                     {"john | is | tall | 0", "mary | is | small | 0", "mary | likes | him | 0"}});
    cases.push_back(
        {"a subject made of a pronoun",
         "john is tall. his dog is small. it is old.",
         {"john | is | tall | 0", "john 's dog | is | small | 0", "john 's dog | is | old | 0"}});
    // Storing "john is tall" again adds no fact, yet it makes john the last subject, so "he" is
    // john and not mary. The list is grouped by subject, which puts john's second fact before
    // mary's.
    cases.push_back({"a known fact becomes the last fact",
                     "john is tall. mary is small. john is tall. he is rich.",
                     {"john | is | tall | 0", "john | is | rich | 0", "mary | is | small | 0"}});
    cases.push_back({"a dropped sentence keeps the last fact",
                     "john is tall. the dog. he is rich.",
                     {"john | is | tall | 0", "john | is | rich | 0"}});
    expect_learnt(cases);
}

TEST_F(TextReader, GoodAndBadJudgeTheFilesLastFact) {
    // The fourth field is the judgement: 0 for none, 1 for good, 2 for bad. With a last fact, any
    // sentence that starts with lower-case "good" or "bad" and ends at a period judges it and is
    // not stored itself. Without one, "good food is rare." is an ordinary statement, and "good."
    // alone does not split and is dropped. At a lone comma the words never judge, so "bad food is
    // rare ," is learnt as a fact.
    const std::vector<LearnCase> cases = {
        {"good", "john is tall. good.", {"john | is | tall | 1"}},
        {"bad", "john is tall. bad.", {"john | is | tall | 2"}},
        {"a later judgement wins", "john is tall. bad. good.", {"john | is | tall | 1"}},
        {"the last fact only",
         "john is tall. mary is small. good.",
         {"john | is | tall | 0", "mary | is | small | 1"}},
        {"a longer sentence judges and is not learnt",
         "john is tall. good food is rare.",
         {"john | is | tall | 1"}},
        {"with no last fact it is a statement",
         "good food is rare.",
         {"good food | is | rare | 0"}},
        {"a judgement before the first fact is dropped",
         "good. john is tall.",
         {"john | is | tall | 0"}},
        {"a capital letter does not judge",
         "john is tall. Good. Bad food is rare.",
         {"john | is | tall | 0", "Bad food | is | rare | 0"}},
        {"a comma does not judge",
         "john is tall. good , bad food is rare ,",
         {"john | is | tall | 0", "bad food | is | rare | 0"}},
        {"a known fact becomes the last fact",
         "john is tall. mary is small. john is tall. bad.",
         {"john | is | tall | 2", "mary | is | small | 0"}},
        {"a dropped sentence keeps the last fact",
         "john is tall. the big dog. good.",
         {"john | is | tall | 1"}},
    };
    expect_learnt(cases);
}

TEST_F(TextReader, WritesTransIaAsTheTextWithPeriodsOnLinesOfTheirOwn) {
    struct Case {
        const char* what;
        std::string text;
        std::string want;
    };
    // The last case holds a zero byte, so its strings are built with explicit lengths; from a bare
    // literal they would stop at that byte. The text has 16 bytes, two of them periods, and each
    // period grows from one byte to three, which makes 14 + 6 = 20.
    const Case cases[] = {
        {"the example", "john is tall. his dog is small",
         "john is tall\n.\n his dog is small\n.\n" + std::string(MARK_END)},
        {"an empty file", "", kEnding},
        {"a final period", "john is tall.\n", "john is tall\n.\n\n" + kEnding},
        {"every other byte copied unchanged", std::string("a,b?c!\td\r\n..\xA3\xFF\0z", 16),
         std::string("a,b?c!\td\r\n\n.\n\n.\n\xA3\xFF\0z", 20) + kEnding},
    };
    for (const Case& c : cases) {
        // An older trans.ia is already there, so a reading that did not cut it off first would
        // leave old bytes after the new end marker.
        write_file("trans.ia", "an older reading, longer than the new one\n");
        write_file("in.txt", c.text);
        EXPECT_EQ(read("in.txt\n"), kTextRead) << c.what;
        EXPECT_EQ(visible(read_file("trans.ia")), visible(c.want)) << c.what;
        // The lexicon is not loaded again, since only the bytes of trans.ia are compared here and
        // not the facts.
        reset_program_state();
    }
}

// `text` with every period made "\n.\n", as the default mode copies it.
std::string expanded_at_every_period(const std::string& text) {
    // A plain copy, byte by byte, with no notion of blocks, to compare the block-wise copy of the
    // reader against. "a.b" becomes "a\n.\nb", and two periods in a row become two separate period
    // lines.
    std::string made;
    for (char byte : text) {
        if (byte == '.') {
            made += "\n.\n";
        } else {
            made += byte;
        }
    }
    return made;
}

TEST_F(TextReader, WritesTransIaWholeAcrossManyBlocks) {
    // Periods on both sides of every 64 KiB boundary and long runs without one.
    std::string text;
    TestRandom random{12345};
    while (text.size() < 700000) {
        uint32_t roll = random.next();
        // The length comes from the high 16 bits of the roll and is from 0 to 2999; a length of 0
        // puts periods next to each other or a blank apart. The letter follows from the length, so
        // a run of 27 is all 'b', and neighbouring runs mostly differ, which makes a lost or
        // doubled piece show.
        size_t run = (roll >> 16) % 3000;
        text.append(run, static_cast<char>('a' + run % 26));
        text += (roll & 0x100) ? ". " : ".";
    }
    for (size_t boundary = 65536; boundary < text.size(); boundary += 65536) {
        // The last byte of one block and the first byte of the next. The text is between 700000
        // and about 703000 bytes long, so this happens at ten boundaries, from 65536 to 655360.
        text[boundary - 1] = '.';
        text[boundary] = '.';
    }
    const std::string want = expanded_at_every_period(text) + kEnding;
    write_file("big.txt", text);
    EXPECT_EQ(read("big.txt\n"), kTextRead);
    std::string written = read_file("trans.ia");
    // The sizes are compared first, and the contents through a bool, so that a failure does not
    // print hundreds of kilobytes of text.
    ASSERT_EQ(written.size(), want.size());
    EXPECT_TRUE(written == want);
}

// Cut by grammar, trans.ia holds the sentence ends of the whole text, though it is
// copied in blocks: abbreviations, numbers and periods on both sides of every 64 KiB
// boundary and within a decision's reach of it.
TEST_F(TextReader, WritesTransIaByGrammarWithTheSentenceEndsOfTheWholeText) {
    const char* pieces[] = {"Mr. Smith ", "the U.S. ", "The ", "etc. ", "3.5 ",   "cars. ",
                            "went home",  ". ",        "..",   "\n\n",  "No. 7 ", "e.g."};
    std::string text;
    TestRandom random{2718};
    while (text.size() < 300000) text += pieces[random.below(std::size(pieces))];
    // Both replacements keep the length, so later offsets stay where they are, and the margin of
    // 100 bytes keeps them inside the text. "U.S." is laid across the boundary with "U." before it
    // and "S." after it, and "A. " stands 40 bytes further on, where a decision near the boundary
    // may still look.
    for (size_t boundary = 65536; boundary + 100 < text.size(); boundary += 65536) {
        text.replace(boundary - 2, 4, "U.S.");
        text.replace(boundary + 40, 3, "A. ");
    }
    // Room for the largest result: a byte becomes at most three, when a period is written on a
    // line of its own.
    std::vector<char> whole(text.size() * 3);
    // The whole text goes through in one call, so no block end can influence the expected result.
    char* end = expand_sentence_ends(text.data(), text.size(), whole.data());
    const std::string want = std::string(whole.data(), end) + kEnding;
    cut_by_grammar = true;
    write_file("big.txt", text);
    EXPECT_EQ(read("big.txt\n"), kTextRead);
    std::string written = read_file("trans.ia");
    ASSERT_EQ(written.size(), want.size());
    EXPECT_TRUE(written == want);
    // Shows that the grammar mode was really in force: had the text been cut at every period, the
    // result would equal the default expansion.
    EXPECT_NE(written, expanded_at_every_period(text) + kEnding);
}

TEST_F(TextReader, EndMarkerInTheTextStopsAndLeavesTheSentence) {
    write_file("in.txt", "john is tall. mary is " + std::string(MARK_END) + " sad. bob is old.");
    EXPECT_EQ(read("in.txt next"), kTextRead);
    // Nothing after the marker is read, so bob is not learnt, although his sentence is complete.
    EXPECT_EQ(tree_facts(), Facts({"john | is | tall | 0"}));
    EXPECT_EQ(text_of(sentence), "mary is");
    EXPECT_EQ(next_console_token(), "next");
}

TEST_F(TextReader, WorkFileWithoutEndMarkerDropsTheUnfinishedSentence) {
    const std::string work = "john is tall\n.\nmary is small";
    Input input;
    // The work file goes straight to the learner, because read_text_file would have added the
    // closing period and the marker. Without them "mary is small" is never closed, though it would
    // split.
    open_memory_input(input, work.data(), work.size());
    learn_text_tokens(input);
    close_input(input);
    EXPECT_EQ(tree_facts(), Facts({"john | is | tall | 0"}));
    EXPECT_EQ(sentence, nullptr);
}

// What one way of learning a work file left: the tree, the sentence and the counts.
struct Learnt {
    // Facts and sentence are kept as text, not as pointers into the tree or the word lists,
    // because the next learn_work resets the program before the two results are compared.
    Facts tree;
    std::string sentence;
    bool too_long;
    size_t sentence_words;
    uint64_t learnt, new_facts, not_understood;
    bool operator==(const Learnt&) const = default;
};

// Learns `work` into a fresh tree, on this thread alone or cutting ahead on others,
// of which at most `threads` start (-1: as many as it asks for).
Learnt learn_work(const std::string& work, bool ahead, int threads = -1) {
    reset_program_state();
    load_verbs();
    Input input;
    open_memory_input(input, work.data(), work.size());
    TextCounts counts;
    if (ahead) {
        // The limit is program-wide, so it is lifted again right after the reading; otherwise it
        // would also hold for later readings.
        limit_worker_threads(threads);
        learn_text_tokens_ahead(input, counts);
        limit_worker_threads(-1);
    } else {
        learn_text_tokens(input, counts);
    }
    close_input(input);
    Learnt learnt{tree_facts(),         text_of(sentence),
                  sentence_too_long(),  static_cast<size_t>(count_words(sentence)),
                  counts.learnt,        counts.new_facts,
                  counts.not_understood};
    // The words are freed once their text and number are copied into the result. The tree is left
    // standing, because expect_learnt_phrases_are_found walks it after this returns.
    free_words(sentence);
    return learnt;
}

// Learns `work` cutting ahead and checks that the dialogue finds every phrase of the
// tree by its words: the phrases were stored under the hashes of their own words.
void expect_learnt_phrases_are_found(const std::string& work) {
    learn_work(work, true);
    size_t checked = 0;
    // Turns a stored phrase back into words and looks these up as a typed sentence would. The
    // lookup must give the very same phrase, not just one with equal words. The list from
    // phrase_words belongs to the caller and is freed here.
    auto check = [&checked](Phrase phrase) {
        WordList words = phrase_words(phrase);
        EXPECT_TRUE(find_phrase(words) == phrase) << "phrase " << checked << ": " << text_of(words);
        free_words(words);
        ++checked;
    };
    for (const SubjectNode* s = memory; s != nullptr; s = s->next) {
        check(s->phrase);
        for (const VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            check(v->phrase);
            for (const ObjectNode* o = v->objects; o != nullptr; o = o->next) check(o->phrase);
        }
    }
}

// Random work files of every size around the batches' bounds: sentences, pronouns,
// judgements, person words, lone commas, tokens too long to be words, and now and
// then an end marker in the text.
TEST_F(TextReader, CuttingAheadLearnsWhatCuttingInTurnLearns) {
    // Three of the thirty entries are periods and one is a lone comma, so about four tokens in
    // thirty end a sentence and sentences stay short. The last entry has 31 bytes, more than a
    // word can hold, and must be skipped by both ways of learning.
    const char* vocabulary[] = {
        "john",  "mary", "big",  "dog",  "the",  "is",
        "likes", "has",  "been", "are",  "was",  "running",
        "you",   "your", "You",  "he",   "she",  "it",
        "his",   "her",  "its",  "this", "that", "good",
        "bad",   ".",    ".",    ".",    ",",    "a-word-longer-than-a-word-holds"};
    // Numbers of tokens, not bytes. The ones around kTextBatchWords fall one short of a full batch
    // of words, on it and one past it; the last one spans several batches.
    const size_t sizes[] = {0,
                            1,
                            2,
                            19,
                            20,
                            21,
                            199,
                            200,
                            4095,
                            4096,
                            4097,
                            kTextBatchWords - 1,
                            kTextBatchWords,
                            kTextBatchWords + 1,
                            3 * kTextBatchWords + 7};
    TestRandom random{99};
    for (size_t size : sizes) {
        for (int variant = 0; variant < 3; ++variant) {
            std::string work;
            for (size_t i = 0; i < size; ++i) {
                work += vocabulary[random.below(std::size(vocabulary))];
                work += random.below(5) == 0 ? "\n" : " ";
            }
            // The leading period closes whatever the random words left open, so the sentence kept
            // at the marker is exactly "mary is", whatever came before.
            if (variant == 1) work += " . mary is " + std::string(MARK_END) + " bob is old .";
            if (variant != 2) work += kEnding;  // variant 2 ends without the marker
            expect_learnt_phrases_are_found(work);
            // Learning on this thread alone is the reference that each run cutting ahead is
            // compared with.
            Learnt alone = learn_work(work, false);
            Learnt ahead = learn_work(work, true);
            EXPECT_TRUE(alone == ahead) << "size " << size << ", variant " << variant;
            // With fewer threads than it asks for, reading falls back, learning the same.
            for (int threads : {0, 1}) {
                EXPECT_TRUE(alone == learn_work(work, true, threads))
                    << "size " << size << ", variant " << variant << ", threads " << threads;
            }
            if (variant == 1) {
                EXPECT_EQ(alone.sentence, "mary is") << size;
            }
        }
    }
    // Runs of sentences that are not understood, past the steps a batch holds.
    std::string not_understood;
    // Each "dog ." is a step of its own with few words, so here batches fill up by their steps and
    // not by their words.
    for (size_t i = 0; i < 3 * kTextBatchSteps + 1; ++i) not_understood += "dog .\n";
    not_understood += "john is tall .\n";
    Learnt learnt = learn_work(not_understood + kEnding, true);
    EXPECT_EQ(learnt.tree, Facts({"john | is | tall | 0"}));
    // The extra period in kEnding closes an empty sentence, which does not count as one that was
    // not understood.
    EXPECT_EQ(learnt.not_understood, 3 * kTextBatchSteps + 1);
}

// A pronoun and a judgement whose last fact was cut batches earlier, and a sentence
// cut across the end of a batch.
TEST_F(TextReader, CuttingAheadKeepsTheLastFactAcrossBatches) {
    std::string bigs;
    // With "mary" in front, the subject alone has one word more than a batch holds, so this
    // sentence cannot fit into a single batch.
    for (size_t i = 0; i < kTextBatchWords; ++i) bigs += " big";
    std::string work;
    for (size_t i = 0; i < kTextBatchWords; ++i) work += "john is tall .\n";
    // These steps store no fact and fill two batches, so the fact that "he" and "bad" refer to was
    // cut in an earlier batch.
    for (size_t i = 0; i < 2 * kTextBatchSteps; ++i) work += "dog .\n";
    work += "he is rich .\nbad .\nmary" + bigs + " is small .\n" + kEnding;
    Learnt learnt = learn_work(work, true);
    EXPECT_EQ(learnt.tree, Facts({"john | is | tall | 0", "john | is | rich | 2",
                                  "mary" + bigs + " | is | small | 0"}));
    // Every stored statement counts as learnt, even when known: the repeated "john is tall", then
    // "he is rich" and mary's. Only the first of the repeats is new, which makes three new facts.
    // The judgement "bad" counts in neither.
    EXPECT_EQ(learnt.learnt, kTextBatchWords + 2);
    EXPECT_EQ(learnt.new_facts, 3u);
}

// A sentence of more words than a sentence holds: dropped at its end with a line on
// standard error, or left in the sentence, still too long, by an end marker.
TEST_F(TextReader, CuttingAheadDropsOrLeavesASentenceTooLongToHold) {
    std::string words;
    // The loop runs to the maximum inclusive, which makes one word more than a sentence holds.
    for (size_t i = 0; i <= kSentenceWordsMax; ++i) words += "w ";
    for (bool ahead : {false, true}) {
        Learnt dropped = learn_work(words + ". john is tall ." + kEnding, ahead);
        EXPECT_EQ(dropped.tree, Facts({"john | is | tall | 0"})) << ahead;
        EXPECT_EQ(dropped.sentence_words, 0u) << ahead;
        Learnt left = learn_work(words + MARK_END, ahead);
        EXPECT_TRUE(left.too_long) << ahead;
        // The word past the maximum is not kept; the sentence stays full and is only flagged as
        // too long.
        EXPECT_EQ(left.sentence_words, kSentenceWordsMax) << ahead;
    }
}

TEST_F(TextReader, FileThatCannotBeOpenedLearnsNothingAndLeavesTransIa) {
    // A directory exists under its name but cannot be read as a text, so it must be refused just
    // like a missing file.
    mkdir("folder", 0755);
    for (const char* name : {"missing.txt", "folder"}) {
        write_file("trans.ia", "john is tall\n.\n");
        EXPECT_EQ(read(std::string(name) + " next"), kTextNotOpened) << name;
        EXPECT_EQ(printed, "\nFile name:\n") << name;
        // The older trans.ia survives, so the text file has to be opened before trans.ia is
        // touched.
        EXPECT_EQ(read_file("trans.ia"), "john is tall\n.\n") << name;
        EXPECT_EQ(tree_facts(), Facts()) << name;
        EXPECT_EQ(next_console_token(), "next") << name;
    }
    std::remove("trans.ia");
    EXPECT_EQ(read("missing.txt"), kTextNotOpened);
    EXPECT_FALSE(file_exists("trans.ia"));
}

TEST_F(TextReader, TransIaThatCannotBeWrittenLearnsNothing) {
    // A directory of that name cannot be opened for writing, not even by root, so the failure does
    // not depend on who runs the test.
    mkdir("trans.ia", 0755);
    write_file("in.txt", "john is tall.");
    EXPECT_EQ(read("in.txt"), kTextNotOpened);
    EXPECT_EQ(printed, "\nFile name:\n");
    EXPECT_EQ(tree_facts(), Facts());
}

TEST_F(TextReader, NamedPipeInThePlaceOfTransIaIsNotWaitedFor) {
    ASSERT_EQ(mkfifo("trans.ia", 0644), 0);
    write_file("in.txt", "john is tall.");
    // Opening a named pipe for writing normally waits for a reader, and there is none here. The
    // time limit turns such a wait into status 124; 1 is the status that "bye" gives.
    EXPECT_EQ(run_program_for("anna\nread a file . in.txt\nbye .\n", 10), 1);
    EXPECT_EQ(read_file("memory.ia"), file_of("0 @e")) << "saved, and nothing learnt";
    struct stat info;
    // The pipe must still be there: the reading may not replace it with a regular file.
    EXPECT_TRUE(lstat("trans.ia", &info) == 0 && S_ISFIFO(info.st_mode));
}

TEST_F(TextReader, UnreadableFileLearnsNothingAndLeavesTransIa) {
    write_file("trans.ia", "old\n");
    write_file("secret.txt", "john is tall.");
    ASSERT_EQ(chmod("secret.txt", 0), 0);
    // The scratch directory must be open to other users, or nobody would fail at the directory and
    // not at the file.
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && nobody == nullptr) GTEST_SKIP() << "no user nobody to drop to";
    // Giving up root cannot be undone, so it happens in a child process, and the parent keeps its
    // rights for the checks and the cleanup.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root reads every file, so the reading runs as nobody.
        if (geteuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) {
            _exit(2);
        }
        bool ok = read("secret.txt") == kTextNotOpened && printed == "\nFile name:\n" &&
                  memory == nullptr;
        // The child reports through its exit status, as a failed expectation in it would not reach
        // the parent. _exit skips destructors, so the child does not remove the scratch directory
        // that the parent still uses.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file("trans.ia"), "old\n");
}

TEST_F(TextReader, FileNamePast199BytesIsRefused) {
    const std::string kept(199, 'n');
    // Both the full name of 250 bytes and its first 199 bytes exist as files, so nothing but the
    // length can be the reason for the refusal, and a name cut short would be noticed by the fact
    // learnt.
    write_file(kept, "john is tall.");
    write_file(kept + std::string(51, 'x'), "mary is sad.");
    write_file("trans.ia", "old\n");
    EXPECT_EQ(read(kept + std::string(51, 'x') + " next"), kTextNotOpened);
    EXPECT_EQ(tree_facts(), Facts({}));
    EXPECT_EQ(read_file("trans.ia"), "old\n");
    EXPECT_EQ(next_console_token(), "next");
}

TEST_F(TextReader, EndOfInputAtThePromptReadsNothing) {
    write_file("trans.ia", "old\n");
    EXPECT_EQ(read(" \n"), kTextInputEnded);
    EXPECT_EQ(printed, "\nFile name:");
    EXPECT_EQ(read_file("trans.ia"), "old\n");
}

// Whole conversations around a reading.
class TextReadingConversation : public ::testing::Test {
  protected:
    // No reset is needed here: converse resets the program's state itself, and the real executable
    // runs in a process of its own.
    void SetUp() override { write_file("verbs.ia", kTestVerbs); }
    ScratchDirectory scratch;
};

TEST_F(TextReadingConversation, ReadsTheNameFromTheSameLineOrTheNext) {
    write_file("in.txt", "john is tall. his dog is small");
    for (const char* typed :
         {"anna\nread a file . in.txt bye .\n", "anna\nread a file .\nin.txt\nbye .\n"}) {
        int status = 0;
        EXPECT_EQ(visible(converse(typed, &status)), visible(opening() + "\nFile name:\n>>"))
            << typed;
        EXPECT_EQ(status, 1);
        EXPECT_EQ(saved_facts(), Facts({"john | is | tall | 0", "john 's dog | is | small | 0"}));
        // Otherwise the second way of typing would start with the facts that the first one saved,
        // and would pass without learning anything.
        std::remove("memory.ia");
    }
}

TEST_F(TextReadingConversation, LeavesTheCurrentFactAlone) {
    // The file's "he" is no pronoun yet and its "good" judges the file's fact; the
    // conversation's "bad" and "he" still refer to mary.
    write_file("in.txt", "he is tall. good.");
    converse("anna\nmary is sad .\nread a file . in.txt\nbad .\nhe is rich .\nbye .\n");
    EXPECT_EQ(saved_facts(),
              Facts({"mary | is | sad | 2", "mary | is | rich | 0", "he | is | tall | 1"}));
}

TEST_F(TextReadingConversation, WordsBeforeAnEndMarkerInTheTextStayInTheSentence) {
    write_file("in.txt", "john is tall. mary is " + std::string(MARK_END) + " sad. bob is old.");
    // The marker leaves "mary is" in the sentence, and the "happy ." typed after the file name
    // completes it.
    std::string printed = converse("anna\nread a file . in.txt happy .\nbye .\n");
    EXPECT_EQ(visible(printed), visible(opening() + "\nFile name:\n>>>>"));
    EXPECT_EQ(saved_facts(), Facts({"john | is | tall | 0", "mary | is | happy | 0"}));
}

TEST_F(TextReadingConversation, EndOfInputAtThePromptShutsDownAsByeDoes) {
    converse("anna\njohn is tall .\nbye .\n");
    const std::string memory_after_bye = read_file("memory.ia");
    const std::string commands_after_bye = read_file("commands.ia");
    const std::string answers_after_bye = read_file("spdans.ia");
    // The files of the first conversation are now kept as strings; removing them lets the second
    // run start from the same empty state, so that equal bytes mean an equal shutdown.
    for (const char* name : {"memory.ia", "commands.ia", "spdans.ia"}) std::remove(name);

    int status = 0;
    std::string printed = run_program("anna\njohn is tall .\nread a file .", &status);
    EXPECT_EQ(status, 1);
    const std::string tail = ">>>>\nFile name:";
    // Without this check a shorter output would make the subtraction below wrap round.
    ASSERT_GE(printed.size(), tail.size());
    EXPECT_EQ(visible(printed.substr(printed.size() - tail.size())), visible(tail));
    EXPECT_FALSE(file_exists("trans.ia"));
    // Guards the comparison that follows, which would prove little if both sides were empty.
    EXPECT_FALSE(memory_after_bye.empty());
    EXPECT_EQ(read_file("memory.ia"), memory_after_bye);
    EXPECT_EQ(read_file("commands.ia"), commands_after_bye);
    EXPECT_EQ(read_file("spdans.ia"), answers_after_bye);
}

// The real program on a pipe reads a typed name straight out of its input buffer:
// every length of name, shorter and longer than a word, up to the 199 bytes of the
// name field, must open exactly the file typed; a longer one opens nothing, with a
// line on standard error. A file at every wrong name that a cut could give holds a
// fact of its own.
TEST_F(TextReadingConversation, FileNamesOfEveryLengthOpenTheFileTyped) {
    struct Case {
        std::string typed;
        std::string opened;  // empty: the name is refused
        std::vector<std::string> decoys;
    };
    auto run = [](char letter, size_t count) { return std::string(count, letter); };
    const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC";
    // The limit counts bytes, also inside a letter: 197 + 2 = 199 bytes are accepted, 198 + 2 =
    // 200 and 197 + 3 + 1 = 201 are refused. The decoys for these include names cut in the middle
    // of the last letter.
    const Case cases[] = {
        {run('a', 1), run('a', 1), {}},
        {run('b', 19), run('b', 19), {}},
        {run('c', 20), run('c', 20), {run('c', 19)}},
        {run('d', 21), run('d', 21), {run('d', 20)}},
        {run('e', 56), run('e', 56), {run('e', 20)}},
        {run('f', 198), run('f', 198), {run('f', 20)}},
        {run('g', 199), run('g', 199), {run('g', 198)}},
        {run('h', 200), "", {run('h', 199)}},
        {run('i', 250), "", {run('i', 199), run('i', 200)}},
        {run('j', 197) + e_acute, run('j', 197) + e_acute, {run('j', 197)}},
        {run('k', 198) + e_acute, "", {run('k', 198), run('k', 198) + "\xC3"}},
        {run('l', 197) + euro + "l", "", {run('l', 197), run('l', 197) + "\xE2\x82"}},
    };
    std::string typed = "anna\n";
    Facts want;
    std::string refusals;
    for (const Case& c : cases) {
        // The length alone would not be unique, as two names have 199 bytes and two have 200; the
        // first letter tells them apart, as in "name199g" and "name199j". The subject stays far
        // below the length limit of a word.
        const std::string subject = "name" + std::to_string(c.typed.size()) + c.typed.substr(0, 1);
        for (const std::string& decoy : c.decoys) write_file(decoy, subject + " is wrong.");
        typed += "read a file . " + c.typed + "\n";
        if (c.opened.empty()) {
            refusals += "factchat: a file name of " + std::to_string(c.typed.size()) +
                        " bytes is longer than the 199 bytes a name can hold; nothing was read\n";
        } else {
            write_file(c.opened, subject + " is right.");
            want.push_back(subject + " | is | right | 0");
        }
    }
    int status = 0;
    std::string err;
    // All names go through one run, so a name that was refused or cut short must not disturb the
    // ones typed after it.
    run_program(typed + "bye .\n", &status, ProgramOutput::file, &err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(saved_facts(), want);
    // The whole of standard error is compared, so the accepted names must not cause a line there.
    EXPECT_EQ(err, refusals);
}

}  // namespace
