// Sentence analysis: loading and looking up the verb lexicon, splitting statements
// and questions, and rewriting persons.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "analysis/verb_lexicon.h"
#include "support/test_support.h"

namespace {

// Checks sentence analysis from the lexicon upwards: small verb files are written and loaded,
// verbs are looked up by position, sentences are cut into subject, verb and object, and persons
// are rewritten. The lexicon, the three split lists and the user's names are global, so the
// fixtures and the case loops empty or reset them between uses. Analysis starts with no verbs, and
// Splitting builds on it by loading a fixed lexicon before each test. Rewriting stands apart,
// since it needs only the user's name and possessive. Results are compared as text through
// text_of, and live_word_count shows whether a cut moved Words or took new ones.
int index_of(const char* text) {
    // verb_index takes a Word and not a C string, so a one-word list is built for the call. It has
    // to be freed here: the full-table test alone makes 19996 lookups.
    WordList word = words(text);
    int index = verb_index(word);
    free_words(word);
    return index;
}

// Each test runs in its own directory with an empty lexicon and empty lists.
class Analysis : public ::testing::Test {
  protected:
    void SetUp() override { free_verbs(); }
    void TearDown() override {
        // A global too: a path left here would let a later test without its own verbs.ia fall back
        // on it.
        installed_verbs_file.clear();
        free_verbs();
        free_words(sentence);
        free_split_lists();
    }
    // Owned by the fixture: set_sentence frees the old list before it builds the next, and
    // TearDown frees whatever is left.
    WordList sentence = nullptr;
    void load(const std::string& verbs_file) {
        write_file("verbs.ia", verbs_file);
        // Old verbs go first, so that a test may load several times and see only the last file.
        free_verbs();
        load_verbs();
    }
    // Relative names such as verbs.ia land in this directory. As a member it outlives the body of
    // TearDown.
    ScratchDirectory directory_;
};

// The text is taken three tokens at a time, whatever the line ends: "is 1 1", "has 2 1", "running
// 3 4", "is 9 9", "likes 5 0". That makes five positions, with "is" at both 1 and 4, and a lookup
// must give 1.
TEST_F(Analysis, LexiconNumbersRecordsFromOneAndFindsTheFirstOfEachVerb) {
    // Tokens spread over lines as they come, blank lines, tabs and CRLF line ends.
    load("is 1 1\r\nhas\t2 1   running 3\r\n4\n\n is 9 9\vlikes\f5 0 " + marker('e') +
         " after 7 7\n");
    struct Case {
        const char* word;
        int want;
    };
    const Case cases[] = {
        {"is", 1},    {"has", 2}, {"running", 3}, {"likes", 5}, {"Is", 0},  // letter case counts
        {"john", 0},                                                        //
        {"after", 0},  // tokens after the end marker are never read
    };
    for (const Case& c : cases) EXPECT_EQ(index_of(c.word), c.want) << c.word;
    EXPECT_EQ(verb_index(nullptr), 0);
    EXPECT_EQ(count_words(verb_list), 5);
    EXPECT_EQ(verb_type[2], 2);
    // The 4 stands on the line after "running 3" and still belongs to that record.
    EXPECT_EQ(verb_time[3], 4);
    EXPECT_EQ(verb_type[4], 9);  // the second "is" keeps its place, unused
    EXPECT_EQ(verb_type[5], 5);
    EXPECT_EQ(verb_time[5], 0);
}

TEST_F(Analysis, LexiconThatIsEmptyMissingOrUnterminated) {
    load(marker('e') + "\n");
    EXPECT_EQ(verb_list, nullptr);
    EXPECT_EQ(index_of("is"), 0);

    free_verbs();
    std::remove("verbs.ia");
    load_verbs();
    EXPECT_EQ(verb_list, nullptr);
    EXPECT_EQ(index_of("is"), 0);

    // "is 1 0" is complete and counts; "has 2" lacks its second code, so the end of the file drops
    // it.
    load("is 1 0 has 2");  // no end marker, last record cut short
    EXPECT_EQ(index_of("is"), 1);
    EXPECT_EQ(index_of("has"), 0);
    EXPECT_EQ(count_words(verb_list), 1);
}

TEST_F(Analysis, LexiconSkipsARecordWhoseCodeIsNoNumberAndTakesAPlusSign) {
    // Codes must be whole 32-bit numbers with at most one sign: "x" and "2.5" are not whole
    // numbers, 2147483648 is one above the largest, and "+-1" has two signs. A bad record is still
    // consumed as three tokens, so the next one starts at its verb, and "likes" becomes number 2
    // right after "is".
    load("is +1 -2 bad 1 x half 1 2.5 big 1 2147483648 has +-1 0 likes 2 +0 " + marker('e'));
    EXPECT_EQ(index_of("is"), 1);
    EXPECT_EQ(verb_type[1], 1);
    EXPECT_EQ(verb_time[1], -2);
    for (const char* skipped : {"bad", "half", "big", "has"})
        EXPECT_EQ(index_of(skipped), 0) << skipped;
    EXPECT_EQ(index_of("likes"), 2);  // a skipped record takes no position
    EXPECT_EQ(verb_time[2], 0);
}

TEST_F(Analysis, TheInstalledLexiconStandsInOnlyWhenNothingHereIsNamedVerbsIa) {
    std::filesystem::create_directory("installed");
    // This lexicon holds "has" and the one in the working directory "is", so the verb loaded tells
    // which file was read.
    write_file("installed/verbs.ia", "has 2 1 " + marker('e'));
    enum class Here { lexicon, empty_file, nothing, directory };
    struct Case {
        Here here;              // what stands at verbs.ia in the working directory
        const char* installed;  // installed_verbs_file
        const char* reads;      // what verbs_file_to_read gives; "" for null
        const char* verbs;      // the lexicon loaded
    };
    const Case cases[] = {
        {Here::lexicon, "installed/verbs.ia", "verbs.ia", "is"},
        {Here::empty_file, "installed/verbs.ia", "verbs.ia", ""},  // an empty lexicon is one
        {Here::nothing, "installed/verbs.ia", "installed/verbs.ia", "has"},
        {Here::nothing, "installed/missing.ia", "", ""},
        {Here::nothing, "installed", "", ""},  // a directory is no lexicon
        {Here::nothing, "", "", ""},
        {Here::directory, "installed/verbs.ia", "", ""},  // the user's own, though unreadable
    };
    for (const Case& c : cases) {
        // The previous case may have left a file or a directory under this name; remove_all clears
        // either, or nothing at all.
        std::filesystem::remove_all("verbs.ia");
        if (c.here == Here::lexicon) write_file("verbs.ia", "is 1 0 " + marker('e'));
        if (c.here == Here::empty_file) write_file("verbs.ia", "");
        if (c.here == Here::directory) std::filesystem::create_directory("verbs.ia");
        installed_verbs_file = c.installed;
        const char* reads = verbs_file_to_read();
        free_verbs();
        load_verbs();
        // Labels a failure with the number of the Here value and the installed path, such as "2
        // installed/missing.ia".
        const std::string where = std::to_string(static_cast<int>(c.here)) + " " + c.installed;
        EXPECT_EQ(reads ? reads : "", std::string(c.reads)) << where;
        EXPECT_EQ(text_of(verb_list), c.verbs) << where;
    }
}

// The file holds 10005 records, six more than fit. Each "vN" carries N as its time, so position,
// verb and code can be checked against each other up to 9999, and v10000 is the first one turned
// away.
TEST_F(Analysis, LexiconHoldsAtMost9999VerbsAndCutsLongVerbsTo19Bytes) {
    std::string file = "abcdefghijklmnopqrstuvwxyz 1 2\n";
    for (int i = 2; i <= 10005; ++i)
        file += "v" + std::to_string(i) + " 3 " + std::to_string(i) + "\n";
    load(file + marker('e') + "\n");
    EXPECT_EQ(count_words(verb_list), 9999);
    EXPECT_EQ(index_of("abcdefghijklmnopqrs"), 1);
    for (int i = 2; i <= 9999; ++i) {  // a full table still finds every verb
        // ASSERT stops at the first wrong position, where EXPECT could report thousands.
        ASSERT_EQ(index_of(("v" + std::to_string(i)).c_str()), i);
        // No "w" verb was loaded, so this shows that a failed lookup also ends, with 0, when the
        // table is full.
        ASSERT_EQ(index_of(("w" + std::to_string(i)).c_str()), 0);
    }
    EXPECT_EQ(verb_time[9999], 9999);
    EXPECT_EQ(index_of("v10000"), 0);
}

// The fixture lexicon: "is" (1 0), "likes" (2 0), "has" (2 1), "been" (1 3), "are",
// "am", "was", and "running" (5 4), whose time 4 lets it stand in a subject.
class Splitting : public Analysis {
  protected:
    // Takes the place of the base SetUp without calling it, as load already frees the old verbs.
    void SetUp() override { load(kTestVerbs); }
    void set_sentence(const char* text) {
        free_words(sentence);
        sentence = words(text);
    }
};

// A verb of time 4 cannot open the verb phrase but may join it once another verb has. Verbs
// further on are pulled out of the object as well: "john is running and has money" gives "is
// running has" and "and money", with type 2 from "has", the last verb, and time 0 from "is", the
// first.
TEST_F(Splitting, StatementsCutAtTheFirstVerbThatMayOpenAVerbPhrase) {
    struct Case {
        const char* sentence;
        int want;
        const char* subject;
        const char* verb;
        const char* object;
        int32_t type, time;  // -7: left as it was
    };
    const Case cases[] = {
        {"john is happy", 1, "john", "is", "happy", 1, 0},
        {"john has been happy", 1, "john", "has been", "happy", 1, 1},  // last type, first time
        {"john is happy and is rich", 1, "john", "is is", "happy and rich", 1, 0},
        {"the running man is tall", 1, "the running man", "is", "tall", 1, 0},
        {"john is running", 1, "john", "is running", "", 5, 0},
        {"john is running and has money", 1, "john", "is running has", "and money", 2, 0},
        {"john running fast", 0, "john running fast", "", "", -7, -7},
        {"the big dog", 0, "the big dog", "", "", -7, -7},
        {"is john happy", 0, "", "", "", -7, -7},  // a verb first: refused at once
        {"running is fun", 0, "", "", "", -7, -7},
        {"john is", 0, "", "", "", -7, -7},  // fewer than three words
        {"", 0, "", "", "", -7, -7},
    };
    // The Words move: the sentence is empty once it is cut, and no Word is taken
    // from the pool.
    for (const Case& c : cases) {
        set_sentence(c.sentence);
        const size_t live_before = live_word_count();
        // Set anew for each case, so that codes written by the case before cannot pass for this
        // one's.
        int32_t type = -7, time = -7;
        EXPECT_EQ(take_statement_split(sentence, type, time), c.want) << c.sentence;
        EXPECT_EQ(text_of(subject_words), c.subject) << c.sentence;
        EXPECT_EQ(text_of(verb_words), c.verb) << c.sentence;
        EXPECT_EQ(text_of(object_words), c.object) << c.sentence;
        EXPECT_EQ(type, c.type) << c.sentence;
        EXPECT_EQ(time, c.time) << c.sentence;
        // A result of 0 has two forms. Without an opening verb the whole sentence has moved to the
        // subject, so it counts as cut; a refused sentence leaves the subject empty and stays
        // where it was.
        const bool cut = c.want == 1 || *c.subject != '\0';
        EXPECT_EQ(text_of(sentence), cut ? "" : c.sentence) << c.sentence;
        EXPECT_EQ(live_word_count(), live_before) << c.sentence;
        // The split lists are global, so they are emptied before the next case fills them.
        free_split_lists();
    }
}

// Time 4 does not hold a verb back here: in "the running man is tall" the cut falls at "running",
// leaving "the" as subject and "man tall" as object. A question without a verb goes whole into the
// subject, and two words are enough where a statement needs three.
TEST_F(Splitting, QuestionsAcceptAVerbFirstAndNeedNoVerb) {
    struct Case {
        const char* sentence;
        int want;
        const char* subject;
        const char* verb;
        const char* object;
    };
    const Case cases[] = {
        {"is john happy", 1, "", "is", "john happy"},
        {"john happy", 1, "john happy", "", ""},
        {"the running man is tall", 1, "the", "running is", "man tall"},
        {"john is", 1, "john", "is", ""},
        {"john", 0, "", "", ""},
        {"", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        set_sentence(c.sentence);
        EXPECT_EQ(split_question(sentence), c.want) << c.sentence;
        EXPECT_EQ(text_of(subject_words), c.subject) << c.sentence;
        EXPECT_EQ(text_of(verb_words), c.verb) << c.sentence;
        EXPECT_EQ(text_of(object_words), c.object) << c.sentence;
        EXPECT_EQ(text_of(sentence), c.sentence) << "the sentence is only read";
        free_split_lists();
    }
}

TEST_F(Splitting, AnEmptyLexiconSplitsNoStatementAndPutsQuestionsInTheSubject) {
    // Replaces the lexicon that SetUp loaded with one that ends at once.
    load(marker('e'));
    set_sentence("john is happy");
    int32_t type = 0, time = 0;
    EXPECT_EQ(take_statement_split(sentence, type, time), 0);
    EXPECT_EQ(text_of(subject_words), "john is happy");
    free_split_lists();
    // Built again because the statement split moved the Words of the first one away.
    set_sentence("john is happy");
    EXPECT_EQ(split_question(sentence), 1);
    EXPECT_EQ(text_of(subject_words), "john is happy");
    EXPECT_EQ(verb_words, nullptr);
    EXPECT_EQ(object_words, nullptr);
}

class Rewriting : public ::testing::Test {
  protected:
    void SetUp() override { set_user("john"); }
    // Both names are globals, so they are blanked for the tests that follow.
    void TearDown() override { user_name[0] = user_possessive[0] = '\0'; }
    static void set_user(const char* name) {
        std::strcpy(user_name, name);
        std::strcpy(user_possessive, name);
        // Appended to the copy made just before: "john" gives "john's".
        std::strcat(user_possessive, "'s");
    }
    static std::string rewritten(const char* text, void (*rewrite)(Word*)) {
        WordList sentence = words(text);
        const Word* first = sentence;
        // The rewrite may change texts but not the number of words: "i have" becomes "john has",
        // two words for two.
        int length = count_words(sentence);
        rewrite(sentence);
        EXPECT_EQ(sentence, first) << "words are overwritten in place";
        EXPECT_EQ(count_words(sentence), length) << text;
        std::string text_after = text_of(sentence);
        free_words(sentence);
        return text_after;
    }
};

struct RewriteCase {
    const char* typed;
    const char* want;
};

// A verb changes only right beside its pronoun: "you are" gives "i am", but "you really are" keeps
// "are". Pronouns match in lower case or with a capital first letter, so "Me" is replaced and "ME"
// is not, while "Have" after "i" stays as typed.
TEST_F(Rewriting, DialogueNamesTheUserAndMakesTheProgramI) {
    const RewriteCase cases[] = {
        {"i am happy", "john is happy"},
        {"I have a dog", "john has a dog"},
        {"i Have a dog", "john Have a dog"},
        {"i have have", "john has have"},   // the rewritten "have" is passed over
        {"you are clever", "i am clever"},  // "am" written here is not made "is"
        {"You were late", "i was late"},
        {"you really are clever", "i really are clever"},
        {"you like me", "i like john"},
        {"me and you", "john and i"},
        {"My dog likes your cat", "john's dog likes my cat"},
        {"the book is mine", "the book is john's"},
        {"Mine is Your book", "john's is my book"},
        {"am i happy", "is john happy"},
        {"Am I Me", "is john john"},
        {"he saw i", "he saw john"},
        {"they saw you", "they saw i"},
        {"you you are", "i i am"},
        {"We saw us and our ME AM YOU I'm", "We saw us and our ME AM YOU I'm"},
        {"", ""},
    };
    for (const RewriteCase& c : cases) {
        EXPECT_EQ(rewritten(c.typed, rewrite_dialogue), c.want) << c.typed;
    }
}

TEST_F(Rewriting, AWordPutInIsNeverExaminedAgain) {
    set_user("you");  // the name itself would be rewritten if it were looked at again
    // "i" becomes the name "you" and "am" becomes "is"; only the typed "you" at the end turns into
    // "i". A second look at the first word would give "i" there too.
    EXPECT_EQ(rewritten("i am you", rewrite_dialogue), "you is i");
    EXPECT_EQ(rewritten("me you are", rewrite_dialogue), "you i am");
    set_user("abcdefghijklmnopq");  // 17 bytes: the possessive fills a word
    EXPECT_EQ(rewritten("my dog", rewrite_dialogue), "abcdefghijklmnopq's dog");
}

// In a text the first person stays as written, and only "you" and "your" with their verbs change.
// "you" becomes "i" even as an object, as in "my dog likes i".
TEST_F(Rewriting, TextRewritesOnlyTheOneSpokenTo) {
    const RewriteCase cases[] = {
        {"i am happy", "i am happy"},
        {"my dog is old", "my dog is old"},
        {"me and mine", "me and mine"},
        {"you are happy", "i am happy"},
        {"You were here", "i was here"},
        {"your dog", "my dog"},
        {"Your dog likes you", "my dog likes i"},
    };
    for (const RewriteCase& c : cases) {
        EXPECT_EQ(rewritten(c.typed, rewrite_text), c.want) << c.typed;
    }
}

}  // namespace
