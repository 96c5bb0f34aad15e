// The shipped verb lexicon, data/verbs.ia: its shape, its codes, and how well
// it cuts everyday statements (tests/data/lexicon: a tuning set and a development
// set the generator was adjusted against, and held-out sets it never was).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "analysis/verb_lexicon.h"
#include "support/test_support.h"
#include "words/word_list.h"

namespace {

// Two kinds of check run here: one reads the raw bytes of the lexicon file, the other loads it and
// looks at what the program does with it. For the second, read_cases turns each labelled line into
// a Case, cut sends the typed words through the dialogue rewrite and the statement split, and
// exact compares the parts; measure adds up the results. The loaded verbs, the user's name and the
// split parts are globals, so the fixture must load before a lookup or cut and clear afterwards.
const std::string kShipped = FACTCHAT_SOURCE_DIR "/data/verbs.ia";
const std::string kCases = FACTCHAT_SOURCE_DIR "/tests/data/lexicon/";
const std::string kEndMarker = "\xA3$#e#$\xA3";

// Binary mode keeps the bytes as stored, which the check of the end marker needs. A file that
// can't be opened gives an empty string.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::string join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Runs of blanks inside the text shrink to one space too, so the column spacing of a label never
// affects a comparison.
std::string trim(const std::string& text) {
    return join(split_words(text));
}

// One line of a development file: the typed words and the expected cut, or no
// cut for a statement that must not be stored.
struct Case {
    int line;
    std::string typed;
    bool stored;
    std::string subject, verb, object;
};

std::vector<Case> read_cases(const std::string& name) {
    std::vector<Case> cases;
    std::ifstream in(kCases + name);
    std::string text;
    // Counts skipped lines as well, so the number in a failure message is the one an editor shows.
    for (int line = 1; std::getline(in, text); ++line) {
        if (trim(text).empty() || text[0] == '#') continue;
        std::vector<std::string> parts;
        std::string part;
        std::istringstream fields(text);
        while (std::getline(fields, part, '|')) parts.push_back(trim(part));
        std::string bare = text.substr(0, text.find_last_not_of(" \t\r") + 1);
        if (!bare.empty() && bare.back() == '|') parts.push_back("");  // empty object
        // Four fields make a stored case: "john is happy | john | is | happy" gives the typed
        // words and three parts. Otherwise the line must have two fields, the second being "none".
        Case c{line, parts[0], parts.size() == 4, "", "", ""};
        if (c.stored) {
            c.subject = parts[1];
            c.verb = parts[2];
            c.object = parts[3];
        } else {
            // A malformed line fails the test but stays in the list as a case not to be stored.
            // ASSERT_TRUE can't be used here, since it needs a function returning void.
            EXPECT_TRUE(parts.size() == 2 && parts[1] == "none")
                << name << ":" << line << ": " << text;
        }
        cases.push_back(c);
    }
    return cases;
}

std::string rewritten(const std::string& typed) {
    WordList sentence = nullptr;
    for (const std::string& w : split_words(typed)) append_word(sentence, w.c_str());
    rewrite_dialogue(sentence);
    std::string out = text_of(sentence);
    free_words(sentence);
    return out;
}

struct Cut {
    int result;
    std::string subject, verb, object;
};

Cut cut(const std::string& typed) {
    WordList sentence = nullptr;
    for (const std::string& w : split_words(typed)) append_word(sentence, w.c_str());
    rewrite_dialogue(sentence);
    int32_t type = 0, time = 0;
    // The braces evaluate their items from left to right, so the split runs before its result
    // lists are read. Passing the same items as ordinary function arguments would lose that order.
    Cut c{take_statement_split(sentence, type, time), text_of(subject_words), text_of(verb_words),
          text_of(object_words)};
    // The parts have been copied into strings by now, so the global lists can go before the next
    // cut.
    free_split_lists();
    free_words(sentence);
    return c;
}

// For a statement that must not be stored only the result counts; whatever the parts hold is
// ignored.
bool exact(const Case& want, const Cut& got) {
    if (!want.stored) return got.result == 0;
    return got.result == 1 && got.subject == want.subject && got.verb == want.verb &&
           got.object == want.object;
}

std::string show(const Cut& c) {
    return c.result ? c.subject + " | " + c.verb + " | " + c.object : "not stored";
}

// Works in a scratch directory holding a copy of the shipped lexicon, loaded,
// with a user named anna.
class ShippedLexicon : public ::testing::Test {
  protected:
    // scratch_ is built before this runs, so the copy lands in the scratch directory. Verbs left
    // in the global list are freed before loading, or they would be counted with the new ones.
    void SetUp() override {
        write_file("verbs.ia", file_bytes(kShipped));
        free_verbs();
        load_verbs();
        std::strcpy(user_name, "anna");
        std::strcpy(user_possessive, "anna's");
    }
    void TearDown() override {
        free_verbs();
        user_name[0] = user_possessive[0] = '\0';
    }
    ScratchDirectory scratch_;
};

// Index 0 means the word is not listed. It becomes -1 because 0 is itself a valid time code: "is"
// has time 0, while "dog" must give -1.
int code_of(const char* text, const int32_t* codes) {
    WordList w = words(text);
    int i = verb_index(w);
    free_words(w);
    return i ? codes[i] : -1;
}

TEST_F(ShippedLexicon, IsWellFormedAndLoadsWhole) {
    std::string bytes = file_bytes(kShipped);
    // Must stop the test here: on a shorter file the unsigned subtractions below would wrap round.
    ASSERT_GE(bytes.size(), kEndMarker.size() + 1);
    EXPECT_EQ(bytes.substr(bytes.size() - kEndMarker.size() - 1), kEndMarker + "\n");
    std::vector<std::string> tokens =
        split_words(bytes.substr(0, bytes.size() - kEndMarker.size() - 1));
    // A record is three tokens: word, type, time.
    ASSERT_EQ(tokens.size() % 3, 0u);
    size_t records = tokens.size() / 3;
    EXPECT_LE(records, 9999u);
    // Compares the loader's count with the file's own, so a load that stops early or skips a
    // record shows up.
    EXPECT_EQ(static_cast<size_t>(count_words(verb_list)), records);
    std::set<std::string> seen;
    for (size_t r = 0; r < records; ++r) {
        const std::string& word = tokens[3 * r];
        EXPECT_LE(word.size(), 19u) << word;
        // Only the first record of a word is ever found, so a second one is waste.
        EXPECT_TRUE(seen.insert(word).second) << "listed twice: " << word;
        // std::stoi throws when a code doesn't start with a number, which also fails the test.
        int type = std::stoi(tokens[3 * r + 1]), time = std::stoi(tokens[3 * r + 2]);
        EXPECT_TRUE(type >= 1 && type <= 5) << word << " type " << type;
        EXPECT_TRUE(time == 0 || time == 1 || time == 2 || time == 4) << word << " time " << time;
    }
    std::printf("[ measured ] data/verbs.ia holds %zu records\n", records);
}

TEST_F(ShippedLexicon, CodesFollowTheScheme) {
    struct Expect {
        const char* word;
        int type, time;  // -1: the word must not be listed
    };
    // "sing" and "bring" keep time 0 although they end in "ing"; "singing" has 4. "Is" must be
    // missing although "is" is listed, so case matters in this lookup.
    const Expect cases[] = {
        {"is", 1, 0},
        {"was", 1, 1},
        {"been", 1, 4},
        {"being", 1, 4},
        {"isn't", 1, 0},
        {"has", 2, 0},
        {"had", 2, 1},
        {"having", 2, 4},
        {"does", 3, 0},
        {"did", 3, 1},
        {"don't", 3, 0},
        {"can", 4, 2},
        {"won't", 4, 2},
        {"cannot", 4, 2},
        {"likes", 5, 0},
        {"like", 5, 0},
        {"needs", 5, 0},
        {"swims", 5, 0},
        {"studies", 5, 0},
        {"went", 5, 1},
        {"chewed", 5, 1},
        {"stopped", 5, 1},
        {"lost", 5, 1},
        {"walked", 5, 1},
        {"found", 5, 1},
        {"gone", 5, 4},
        {"broken", 5, 4},
        {"making", 5, 4},
        {"running", 5, 4},
        {"sing", 5, 0},
        {"bring", 5, 0},
        {"singing", 5, 4},
        // Mostly nouns, adjectives or other words: not verbs.
        {"dog", -1, -1},
        {"park", -1, -1},
        {"water", -1, -1},
        {"plant", -1, -1},
        {"book", -1, -1},
        {"open", -1, -1},
        {"school", -1, -1},
        {"not", -1, -1},
        {"the", -1, -1},
        {"Is", -1, -1},
    };
    for (const Expect& e : cases) {
        EXPECT_EQ(code_of(e.word, verb_type), e.type) << e.word << " type";
        EXPECT_EQ(code_of(e.word, verb_time), e.time) << e.word << " time";
    }
}

// The expected parts must be the words of the rewritten sentence: the subject
// first, then verb phrase and object interleaved, opened by a verb word. This
// checks the labels themselves, whatever the lexicon.
TEST_F(ShippedLexicon, DevelopmentCasesAreWellFormed) {
    for (const char* name : {"tuning.txt", "heldout.txt", "development.txt", "everyday.txt"}) {
        for (const Case& c : read_cases(name)) {
            if (!c.stored) continue;
            // Labels are written in the words left after the rewrite, not in those typed.
            std::vector<std::string> all = split_words(rewritten(c.typed));
            std::vector<std::string> s = split_words(c.subject), v = split_words(c.verb),
                                     o = split_words(c.object);
            // Must stop the test when empty, since v[0] is read below.
            ASSERT_FALSE(v.empty()) << name << ":" << c.line;
            EXPECT_EQ(all.size(), s.size() + v.size() + o.size()) << name << ":" << c.line;
            bool ok = all.size() == s.size() + v.size() + o.size() && all[s.size()] == v[0];
            size_t vi = 0, oi = 0;
            // Each word after the subject is matched to the next unused verb word, then to the
            // next object word. With verb "is running" and object "not", "john is not running"
            // advances the verb, the object, then the verb again. A word that fits both goes to
            // the verb, with no backtracking. As the sizes add up, reaching the end means every
            // part was used.
            for (size_t i = 0; ok && i < all.size(); ++i) {
                if (i < s.size())
                    ok = all[i] == s[i];
                else if (vi < v.size() && all[i] == v[vi])
                    ++vi;
                else if (oi < o.size() && all[i] == o[oi])
                    ++oi;
                else
                    ok = false;
            }
            EXPECT_TRUE(ok) << name << ":" << c.line << ": parts do not match " << join(all);
        }
    }
}

struct Score {
    int exact = 0, total = 0, with_verb = 0, stored = 0;
    std::string misses;
};

Score measure(const char* name) {
    Score s;
    for (const Case& c : read_cases(name)) {
        Cut got = cut(c.typed);
        ++s.total;
        if (c.stored) {
            ++s.with_verb;
            // Counts a stored statement even when its parts are wrong, unlike exact, which also
            // counts statements rightly refused.
            if (got.result == 1) ++s.stored;
        }
        if (exact(c, got)) {
            ++s.exact;
        } else {
            s.misses += std::string("  ") + name + ":" + std::to_string(c.line) + ": " + c.typed +
                        "\n    want " +
                        (c.stored ? c.subject + " | " + c.verb + " | " + c.object : "not stored") +
                        "\n    got  " + show(got) + "\n";
        }
    }
    std::printf("[ measured ] %s: %d of %d cut exactly (%.1f%%), %d of %d with a verb stored\n%s",
                name, s.exact, s.total, 100.0 * s.exact / s.total, s.stored, s.with_verb,
                s.misses.c_str());
    return s;
}

TEST_F(ShippedLexicon, CutsNinetyPercentOfEverydayStatementsExactly) {
    for (const char* name : {"heldout.txt", "tuning.txt"}) {
        Score s = measure(name);
        // Without this an empty set would pass the next check, as 0 >= 0.
        ASSERT_GT(s.total, 0) << name << " is missing or empty";
        // Whole numbers avoid rounding at the limit: of 50 cases, 45 pass (450 >= 450) and 44 fail
        // (440 < 450).
        EXPECT_GE(10 * s.exact, 9 * s.total) << name << ": below 90% cut exactly";
    }
}

TEST_F(ShippedLexicon, StoresEveryStatementThatHasAVerb) {
    for (const char* name : {"heldout.txt", "tuning.txt"}) {
        for (const Case& c : read_cases(name)) {
            Cut got = cut(c.typed);
            // No share of misses is allowed here, but a wrong cut is accepted. Statements marked
            // "none" are checked too and must give 0.
            EXPECT_EQ(got.result, c.stored ? 1 : 0) << name << ":" << c.line << ": " << c.typed;
        }
    }
}

TEST_F(ShippedLexicon, LoadsQuickly) {
    // SetUp has already loaded the verbs; they are freed so that the timed load starts from an
    // empty list.
    free_verbs();
    auto start = std::chrono::steady_clock::now();
    load_verbs();
    auto took = std::chrono::steady_clock::now() - start;
    double ms = std::chrono::duration<double, std::milli>(took).count();
    std::printf("[ measured ] load_verbs of data/verbs.ia: %.2f ms\n", ms);
    // Keeps a load that finds nothing from passing as a quick one.
    EXPECT_GT(count_words(verb_list), 0);
    EXPECT_LT(ms, 1000.0);  // a generous bound: start-up must not wait on the lexicon
}

}  // namespace
