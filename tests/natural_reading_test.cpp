// Statements and texts read by their grammar (--natural with the part-of-speech
// data): a fact per clause in the dialogue, with its links and the current fact, a
// lone comma as a word, questions cut as the statements were, and texts cut ahead
// learning what they learn cut in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/person_rewrite.h"
#include "analysis/verb_forms.h"
#include "analysis/verb_lexicon.h"
#include "conversation/exit_status.h"
#include "conversation/start_shut.h"
#include "conversation/text_cutter.h"
#include "conversation/text_reader.h"
#include "io/markers.h"
#include "io/threads.h"
#include "io/token_reader.h"
#include "memory/fact_tree.h"
#include "memory/memory_file.h"
#include "natural/clause_cut.h"
#include "natural/english_questions.h"
#include "natural/word_tagger.h"
#include "support/anna_talks.h"
#include "support/test_random.h"
#include "support/test_support.h"

namespace {

// The shipped data files in the working directory, and --natural on.
class ReadByGrammar : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"verbs.ia", "forms.ia", "tags.ia"})
            write_file(name, read_file(std::string(FACTCHAT_SOURCE_DIR "/data/") + name));
        natural_on = true;
    }
    void TearDown() override {
        natural_on = false;
        reset_program_state();
    }
    ScratchDirectory directory_;
};

TEST_F(ReadByGrammar, AStatementGivesAFactPerClauseAndTheLastIsTalkedAbout) {
    const AnnaTalk talks[] = {
        {"lena wrote a letter and sent a card . ^",
         ">>>>lena  \t(type:5 time:1) wrote  \t(good:0) a  letter   0 0 0 \n"
         "\t\t(type:5 time:1) sent  \t(good:0) a  card   0 0 0 \n>>"},
        // The last clause's fact is the one talked about: "she" stands for its
        // subject, and "!" and "good ." act on it.
        {"tom fixed the roof and lisa painted the door . she is busy . good . ^",
         ">>>>>>>>tom  \t(type:5 time:1) fixed  \t(good:0) the  roof   0 0 0 \n"
         "lisa  \t(type:5 time:1) painted  \t(good:0) the  door   0 0 0 \n"
         "\t\t(type:1 time:0) is  \t(good:1) busy   0 0 0 \n>>"},
        // A lone comma is a word: the words before the subject end the object.
        {"last year , we went to greece . ^",
         ">>>>we  \t(type:5 time:1) went  \t(good:0) to  greece  last  year   0 0 0 \n>>"},
        // The grammar decides, not the count of words nor the verb lexicon, which has
        // no codes for "bark" or "miaow".
        {"dogs bark . the cat miaows . close the door please . ^",
         ">>>>>>>>dogs  \t(type:0 time:0) bark  \t(good:0)  0 0 0 \n"
         "the  cat  \t(type:0 time:0) miaows  \t(good:0)  0 0 0 \n>>"},
    };
    expect_anna_talks(talks, std::size(talks));
}

TEST_F(ReadByGrammar, OpeningsLinkEveryFactAndASoInsideLinksItsClauses) {
    const AnnaTalk talks[] = {
        // "so" between clauses: the second follows from the first, numbered in turn.
        {"the bus was full , so i walked . ^",
         ">>>>the  bus  \t(type:1 time:1) was  \t(good:0) full   1 0 1 (2) \n"
         "anna  \t(type:5 time:1) walked  \t(good:0)  2 1 (1) 0 \n>>"},
        // An opening "so" makes each fact follow from the fact talked about before.
        {"the sky is grey . so we stayed inside and tom read a book . ^",
         ">>>>>>the  sky  \t(type:1 time:0) is  \t(good:0) grey   1 0 2 (2) \n"
         "we  \t(type:5 time:1) stayed  \t(good:0) inside   2 1 (1) 0 \n"
         "tom  \t(type:5 time:0) read  \t(good:0) a  book   3 1 (1) 0 \n>>"},
        // "that is why" gives each of them as its reason ("it" stood for the street).
        {"the street is wet . that is why it rained and the drains overflowed . ^",
         ">>>>>>the  street  \t(type:1 time:0) is  \t(good:0) wet   1 2 (2) 0 \n"
         "\t\t(type:5 time:1) rained  \t(good:0)  2 0 1 (1) \n"
         "the  drains  \t(type:5 time:1) overflowed  \t(good:0)  3 0 1 (1) \n>>"},
        // "so that" says what a clause was for, and links nothing.
        {"i saved money so that i could travel . ^",
         ">>>>anna  \t(type:5 time:1) saved  \t(good:0) money  so  that  anna  could  travel   0 0 "
         "0 \n>>"},
    };
    expect_anna_talks(talks, std::size(talks));
}

TEST_F(ReadByGrammar, QuestionsAreCutAsTheStatementsWere) {
    const AnnaTalk talks[] = {
        {"the match starts at noon . when does the match start ?",
         ">>>>the  match    starts    at  noon  \n>>"},
        {"my watch stopped . did my watch stop ?", ">>>>anna's  watch    stopped    \n>>"},
        {"i turned off the tv and went to sleep . who turned off the tv ?",
         ">>>>anna    turned  off    the  tv  \n>>"},
        {"lena wrote a letter and sent a card . what did lena send ?",
         ">>>>lena    sent    a  card  \n>>"},
        {"the match starts at noon . does the match start at six ?", ">>>>I don't know\n>>"},
    };
    expect_anna_talks(talks, std::size(talks));
}

// A memory learnt without --natural is still asked by the verb lexicon's cut, when
// the grammar's finds nothing in it.
TEST_F(ReadByGrammar, QuestionsStillFindFactsCutByTheVerbLexicon) {
    natural_on = false;
    talk_as_anna("the match starts at noon .");
    natural_on = true;
    std::string printed = converse("anna\nwhen does the match start ?\nbye .\n");
    EXPECT_NE(printed.find(">>the    match  starts    at  noon  \n>>"), std::string::npos)
        << visible(printed);
}

struct Learnt {
    std::vector<std::string> tree;
    TextCounts counts;
    bool operator==(const Learnt& other) const {
        return tree == other.tree && counts.learnt == other.counts.learnt &&
               counts.new_facts == other.counts.new_facts &&
               counts.sentences == other.counts.sentences &&
               counts.not_understood == other.counts.not_understood;
    }
};

// Learns `work` (trans.ia's form) by grammar into a fresh tree, in turn or ahead.
Learnt learn_work(const std::string& work, bool ahead) {
    reset_program_state();
    load_verbs();
    load_verb_forms();
    EXPECT_FALSE(load_tags().damaged);
    cut_by_grammar = true;
    base_form_of = base_form_from_table;
    Input input;
    open_memory_input(input, work.data(), work.size());
    Learnt learnt;
    if (ahead) {
        learn_text_tokens_ahead(input, learnt.counts);
    } else {
        learn_text_tokens(input, learnt.counts);
    }
    close_input(input);
    learnt.tree = tree_facts();
    return learnt;
}

const std::string kEnding = std::string("\n.\n") + MARK_END;

TEST_F(ReadByGrammar, ATextGivesAFactPerClauseWithPronounsForTheLastFactsSubject) {
    Learnt learnt = learn_work(
        "last year , my brother moved to lisbon \n.\n he found a flat which has a garden , and "
        "his wife started a bakery \n.\n good \n.\n hello \n.\n" +
            kEnding,
        false);
    EXPECT_EQ(learnt.tree, (std::vector<std::string>{
                               "my brother | moved | to lisbon last year | 0",
                               "my brother | found | a flat | 0",
                               "a flat | has | a garden | 0",
                               "my brother 's wife | started | a bakery | 1",
                           }));
    EXPECT_EQ(learnt.counts.learnt, 4u);
    EXPECT_EQ(learnt.counts.sentences, 2u);
    EXPECT_EQ(learnt.counts.not_understood, 1u);
}

// The program itself reads a text file under --natural: its sentences end where a
// person reads an end, not at the periods of numbers, initialisms, titles and
// abbreviations, and an abbreviation that ends a sentence keeps its period.
TEST_F(ReadByGrammar, ARealReadingEndsATextsSentencesWhereAPersonReadsThem) {
    struct Case {
        const char* text;
        std::vector<std::string> learnt;
    };
    const Case cases[] = {
        {"The price rose to 3.5 dollars. Ben sold 1.000 cars.",
         {"The price | rose | to 3.5 dollars | 0", "Ben | sold | 1.000 cars | 0"}},
        {"Mr. Smith moved to the U.S. last year. Dr. Brown works for Acme Inc. The company "
         "makes tools.",
         {"Mr. Smith | moved | to the U.S. last year | 0", "Dr. Brown | works | for Acme Inc. | 0",
          "The company | makes | tools | 0"}},
        {"The meeting starts at 9 a.m. tomorrow. Lena lives on Main St. near the park.",
         {"The meeting | starts | at 9 a.m. tomorrow | 0",
          "Lena | lives | on Main St. near the park | 0"}},
        {"George W. Bush visited the U.S. Army base. They moved to the U.S. The staff stayed.",
         {"George W. Bush | visited | the U.S. Army base | 0", "They | moved | to the U.S. | 0",
          "The staff | stayed |  | 0"}},
        // In lower-case text every period at a word's end is an end.
        {"anna sings songs. ben dances.\n", {"anna | sings | songs | 0", "ben | dances |  | 0"}},
    };
    for (const Case& c : cases) {
        std::remove("memory.ia");
        write_file("notes.txt", c.text);
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, {"--natural"},
                                            "anna\nread a file . notes.txt\nbye .\n");
        EXPECT_EQ(run.status, kExitNormal) << c.text;
        EXPECT_EQ(run.err, "") << c.text;
        reset_program_state();
        ASSERT_EQ(load_memory(), 1) << c.text;
        EXPECT_EQ(tree_facts(), c.learnt) << c.text;
    }
}

// What reading `work` must learn, sentence by sentence and as plainly as can be: at
// each period the pronouns put in for the subject of the last fact stored before
// the sentence, persons rewritten, a judgement when it opens with "good" or "bad"
// and a fact is there to judge, else a fact stored for each clause of the cut.
Learnt learn_in_turn(const std::string& work) {
    reset_program_state();
    load_verbs();
    load_verb_forms();
    load_tags();
    base_form_of = base_form_from_table;
    Learnt learnt;
    std::vector<std::string> words;
    std::vector<std::string> last_subject;
    FactRef last;
    ClauseCut cut;
    std::istringstream tokens(work);
    for (std::string token; tokens >> token && token != MARK_END;) {
        if (token != ".") {
            words.push_back(token);
            continue;
        }
        std::vector<std::string> typed;
        for (const std::string& word : words) {
            const char* const pronouns[] = {"this", "that", "he", "she", "it"};
            bool possessive = word == "his" || word == "her" || word == "its";
            bool pronoun = possessive || std::find(std::begin(pronouns), std::end(pronouns),
                                                   word) != std::end(pronouns);
            if (!pronoun || last.object == nullptr) {
                typed.push_back(word);
                continue;
            }
            typed.insert(typed.end(), last_subject.begin(), last_subject.end());
            if (possessive) typed.push_back("'s");
        }
        words.clear();
        if (last.object != nullptr && !typed.empty() && (typed[0] == "good" || typed[0] == "bad")) {
            last.object->good = typed[0] == "good" ? 1 : 2;
            continue;
        }
        WordList sentence = nullptr;
        for (const std::string& word : typed) append_word(sentence, word.c_str());
        rewrite_text(sentence);
        cut_clauses(sentence, nullptr, cut);
        free_words(sentence);
        learnt.counts.not_understood += cut.facts.empty() && !typed.empty();
        learnt.counts.sentences += !cut.facts.empty();
        const Word* word = cut.words.data();
        for (const ClauseFact& fact : cut.facts) {
            WordList parts[3] = {nullptr, nullptr, nullptr};
            uint32_t counts[] = {fact.subject_words, fact.verb_words, fact.object_words};
            last_subject.clear();
            for (int part = 0; part < 3; ++part) {
                for (uint32_t i = 0; i < counts[part]; ++i, ++word) {
                    append_word(parts[part], word->text);
                    if (part == 0) last_subject.push_back(word->text);
                }
            }
            ++learnt.counts.learnt;
            learnt.counts.new_facts += insert_fact(parts[0], parts[1], parts[2], last, fact.type,
                                                   fact.time, 0) != kFactKnown;
            for (WordList& list : parts) free_words(list);
        }
    }
    learnt.tree = tree_facts();
    return learnt;
}

// Random texts of clauses, around the batches' bounds: cut ahead on threads of their
// own, or in turn on one, they give what cutting each sentence in turn gives.
TEST_F(ReadByGrammar, CuttingAheadLearnsWhatCuttingInTurnLearns) {
    const char* vocabulary[] = {"john", "mary", "the",   "dog",   "is",   "likes", "has",  "bark",
                                "and",  "so",   ",",     "which", "who",  "he",    "his",  "that",
                                "it",   "good", "tired", "runs",  "when", "to",    "park", ".",
                                ".",    "went", "you",   "old",   "big",  "a"};
    TestRandom random{27};
    for (size_t size : {size_t{0}, size_t{7}, kTextBatchWords - 3, 3 * kTextBatchWords + 11}) {
        std::string work;
        for (size_t i = 0; i < size; ++i) {
            work += vocabulary[random.below(std::size(vocabulary))];
            work += random.below(6) == 0 ? "\n" : " ";
        }
        work += kEnding;
        Learnt meant = learn_in_turn(work);
        EXPECT_TRUE(meant == learn_work(work, false)) << "size " << size;
        EXPECT_TRUE(meant == learn_work(work, true)) << "size " << size;
        EXPECT_GE(meant.counts.learnt, meant.counts.sentences) << size;
    }
}

}  // namespace
