// The cut by grammar: the part-of-speech data's loader on whole and damaged files,
// the tagger's guesses and rules on small data, and the clause cutter with the
// shipped data on the rules that make its facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/person_rewrite.h"
#include "analysis/verb_lexicon.h"
#include "natural/clause_cut.h"
#include "natural/word_tagger.h"
#include "support/test_support.h"
#include "words/word_list.h"

namespace {

const std::string kEnd = "\xA3$#e#$\xA3";

std::string source_file(const std::string& name) {
    std::ifstream in(FACTCHAT_SOURCE_DIR "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// word/TAG for each token of the sentence.
std::string tags_of(const char* text, const char* name = nullptr) {
    WordList sentence = words(text);
    WordList user = name ? words(name) : nullptr;
    std::vector<Token> tokens;
    tag_sentence(sentence, user, tokens);
    std::string out;
    for (const Token& t : tokens) {
        if (!out.empty()) out += ' ';
        out += std::string(t.word->text + t.start, t.length) + "/" + tag_name(t.tag);
    }
    free_words(sentence);
    free_words(user);
    return out;
}

class TagData : public ::testing::Test {
  protected:
    void TearDown() override {
        free_tags();
        free_verbs();
    }
    ScratchDirectory scratch_;
};

TEST_F(TagData, LoaderKeepsTheUsableRecordsOfADamagedFile) {
    const std::string rule = "NN VB PREVTAG TO - - check\n";
    struct Case {
        const char* what;
        std::string bytes;
        size_t words, rules;
        bool damaged;
    };
    const Case cases[] = {
        {"whole", "dog NN|VB\ncats NNS\n" + kEnd + "\n" + rule + kEnd + "\n", 2, 1, false},
        {"unknown tag", "dog NN|XX\ncats NNS\n" + kEnd + "\n" + rule + kEnd, 1, 1, true},
        {"five tags", "dog NN|VB|JJ|RB|IN\ncats NNS\n" + kEnd + "\n" + kEnd, 1, 0, true},
        {"over-long word", std::string(25, 'a') + " NN\ncats NNS\n" + kEnd + "\n" + kEnd, 1, 0,
         true},
        {"empty tag in list", "dog NN||VB\ncats NNS\n" + kEnd + "\n" + kEnd, 1, 0, true},
        {"unknown template", "cats NNS\n" + kEnd + "\nNN VB NOWHERE TO - - -\n" + rule + kEnd, 1, 1,
         true},
        {"word for a tag", "cats NNS\n" + kEnd + "\nNN VB PREVTAG dog - - -\n" + rule + kEnd, 1, 1,
         true},
        {"argument too many", "cats NNS\n" + kEnd + "\nNN VB PREVTAG TO DT - -\n" + rule + kEnd, 1,
         1, true},
        {"bad check field", "cats NNS\n" + kEnd + "\nNN VB PREVTAG TO - - yes\n" + rule + kEnd, 1,
         1, true},
        {"rule cut short", "cats NNS\n" + kEnd + "\n" + rule + "NN VB PREVTAG", 1, 1, true},
        {"no second marker", "cats NNS\n" + kEnd + "\n" + rule, 1, 1, true},
        {"no marker at all", "dog NN|VB\ncats NNS\n", 2, 0, true},
        {"word cut short", "dog NN|VB\ncats", 1, 0, true},
        {"empty", "", 0, 0, true},
    };
    for (const Case& c : cases) {
        write_file("tags.ia", c.bytes);
        TagsLoad load = load_tags();
        ASSERT_NE(load.file, nullptr) << c.what;
        EXPECT_EQ(load.words, c.words) << c.what;
        EXPECT_EQ(load.rules, c.rules) << c.what;
        EXPECT_EQ(load.damaged, c.damaged) << c.what;
    }
    // What was kept is used: the rule of a damaged file still retags.
    write_file("tags.ia", "to TO\ndog NN|VB\n" + kEnd + "\nNN VB PREVTAG dog - - -\n" + rule);
    load_tags();
    EXPECT_EQ(tags_of("to dog"), "to/TO dog/VB");
}

TEST_F(TagData, NoFileAndAnUnreadableOneLoadNothing) {
    write_file("installed.ia", "dog VB\n" + kEnd + "\n" + kEnd);
    installed_tags_file = "installed.ia";
    TagsLoad load = load_tags();
    EXPECT_STREQ(load.file, "installed.ia");
    EXPECT_EQ(load.words, 1u);
    // A directory in its place is the user's own file, though unreadable: the
    // installed copy does not stand in for it.
    ASSERT_EQ(system("mkdir tags.ia"), 0);
    load = load_tags();
    EXPECT_EQ(load.file, nullptr);
    EXPECT_EQ(tags_of("dog"), "dog/NN");
    installed_tags_file.clear();
}

TEST_F(TagData, RulesSeeCorrectedTagsAndCheckTheLexicon) {
    write_file("tags.ia",
               "the DT\nto TO\ndog NN|VB\ncat NN\nruns NNS|VBZ\n" + kEnd + "\n" +
                   "VBZ NN PREVTAG VB - - -\n"       // earlier than the rule that makes VBZ
                   "NN VB PREVTAG TO - - check\n"    // only where the data lets it be a verb
                   "NNS VBZ PREVTAG VB - - check\n"  // sees the tag corrected before it
                   "VBZ VBD PREVWD dog - - -\n" +    // a later rule for the new tag
                   kEnd +
                   "\n");
    load_tags();
    struct Case {
        const char* sentence;
        const char* want;
    };
    const Case cases[] = {
        {"to dog runs", "to/TO dog/VB runs/VBD"},
        {"To Dog runs", "To/TO Dog/NNP runs/NNS"},  // a capital inside: a name
        {"To dog runs", "To/TO dog/VB runs/VBD"},
        {"to cat runs", "to/TO cat/NN runs/NNS"},
        {"the dog, to dog", "the/DT dog/NN ,/, to/TO dog/VB"},
    };
    for (const Case& c : cases) EXPECT_EQ(tags_of(c.sentence), c.want) << c.sentence;
}

TEST_F(TagData, GuessesUnlistedWordsFromTheirForm) {
    write_file("verbs.ia", "zorped 5 1 glims 5 0 " + kEnd);
    load_verbs();
    write_file("tags.ia", "the DT\nwill MD|NN\n" + kEnd + "\n" + kEnd);
    load_tags();
    struct Case {
        const char* sentence;
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"the blorp zorped", nullptr, "the/DT blorp/NN zorped/VBD"},  // the verb lexicon's past
        {"the blorp glims", nullptr, "the/DT blorp/NN glims/VBZ"},
        {"the flinking blorps", nullptr, "the/DT flinking/VBG blorps/NNS"},
        {"the blorp quickly grobbed", nullptr, "the/DT blorp/NN quickly/RB grobbed/VBD"},
        {"Blorp the Zorpia 42", nullptr, "Blorp/NNP the/DT Zorpia/NNP 42/CD"},
        {"anna's blorp it's", nullptr, "anna's/PRP$ blorp/NN it's/PRP"},
        {"will the will", "will", "will/PRP the/DT will/PRP"},  // the user's name: a pronoun
        {"the will", nullptr, "the/DT will/MD"},
    };
    for (const Case& c : cases) EXPECT_EQ(tags_of(c.sentence, c.name), c.want) << c.sentence;
}

// The facts of a sentence as "subject | verb | object [type time]", joined by " || ".
std::string facts_of(const char* text, bool codes = false) {
    WordList sentence = words(text);
    WordList name = words("anna");
    ClauseCut cut;
    cut_clauses(sentence, name, cut);
    std::string out;
    const Word* word = cut.words.data();
    auto part = [&](uint32_t count) {
        std::string text_part;
        for (uint32_t i = 0; i < count; ++i, ++word)
            text_part += (i ? " " : "") + std::string(word->text);
        return text_part;
    };
    for (const ClauseFact& fact : cut.facts) {
        if (!out.empty()) out += " || ";
        out += part(fact.subject_words) + " | ";
        out += part(fact.verb_words) + " | ";
        out += part(fact.object_words);
        if (codes) out += " [" + std::to_string(fact.type) + " " + std::to_string(fact.time) + "]";
    }
    free_words(sentence);
    free_words(name);
    return out.empty() ? "none" : out;
}

class ShippedGrammar : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file("verbs.ia", source_file("data/verbs.ia"));
        write_file("tags.ia", source_file("data/tags.ia"));
        load_verbs();
        TagsLoad load = load_tags();
        ASSERT_FALSE(load.damaged);
    }
    void TearDown() override {
        free_tags();
        free_verbs();
        base_form_of = nullptr;
    }
    ScratchDirectory scratch_;
};

TEST_F(ShippedGrammar, CutsAFactPerClause) {
    struct Case {
        const char* sentence;
        const char* want;
    };
    const Case cases[] = {
        // A noun that is also a verb stays in the subject; every later verb opens a
        // group of its own.
        {"the match starts at noon", "the match | starts | at noon"},
        {"lena wrote a letter and sent a card", "lena | wrote | a letter || lena | sent | a card"},
        // The verb group: auxiliaries, negation, particle, an infinitive after a verb.
        {"anna's son doesn't want to go to school", "anna's son | doesn't want to go | to school"},
        {"the baby woke up at three", "the baby | woke up | at three"},
        {"anna has never been to japan", "anna | has never been | to japan"},
        // Adverbs before or inside the group open the object.
        {"we usually eat dinner at eight", "we | eat | usually dinner at eight"},
        // A comma before a subject joins clauses and is left off its word; one
        // between nouns stays.
        {"anna washed the dishes, her son dried them",
         "anna | washed | the dishes || her son | dried | them"},
        {"anna bought apples, pears and plums", "anna | bought | apples, pears and plums"},
        {"the bus was full, so anna walked", "the bus | was | full || anna | walked | "},
        // Words before the subject end the object.
        {"last year, we went to greece", "we | went | to greece last year"},
        {"when anna was a child, anna lived on a farm",
         "anna | lived | on a farm when anna was a child"},
        // Relative clauses give a fact about the noun they describe.
        {"the man who lives next door is a pilot",
         "the man | lives | next door || the man | is | a pilot"},
        {"anna has a friend who speaks five languages",
         "anna | has | a friend || a friend | speaks | five languages"},
        {"the cake that i made was delicious", "i | made | the cake || the cake | was | delicious"},
        // A clause inside the object stays there.
        {"anna think it will rain tomorrow", "anna | think | it will rain tomorrow"},
        {"we stayed inside because it was too hot", "we | stayed | inside because it was too hot"},
        // What was said, before the one who said it.
        {"the bus was late, the driver said",
         "the bus | was | late || the driver | said | the bus was late"},
        // A sentence has a verb, also where the tagger first read a noun.
        {"Ed drives the creature into the airlock .",
         "Ed | drives | the creature into the airlock"},
        // No verb group, or no subject: no fact.
        {"what a lovely day", "none"},
        {"close the door please", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(facts_of(c.sentence), c.want) << c.sentence;
}

bool test_base_form(const Word* form, Word& base) {
    if (std::strcmp(form->text, "frobbed") != 0) return false;
    set_word_text(&base, "like");
    return true;
}

TEST_F(ShippedGrammar, CodesComeFromTheVerbLexiconThenTheBaseForm) {
    struct Case {
        const char* sentence;
        bool base_forms;
        const char* want;
    };
    const Case cases[] = {
        // the type of the last listed verb, the time of the first
        {"anna doesn't like tea", false, "anna | doesn't like | tea [5 0]"},
        {"anna has been married for years", false, "anna | has been married | for years [5 0]"},
        {"anna will call her sister", false, "anna | will call | her sister [5 2]"},
        // an unlisted verb: its base form's codes when it has one, else 0 and 0
        {"anna frobbed the cake", true, "anna | frobbed | the cake [5 0]"},
        {"anna frobbed the cake", false, "anna | frobbed | the cake [0 0]"},
    };
    for (const Case& c : cases) {
        base_form_of = c.base_forms ? test_base_form : nullptr;
        EXPECT_EQ(facts_of(c.sentence, true), c.want) << c.sentence;
    }
}

}  // namespace

namespace {

std::string trimmed(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

// A case of tests/data/natural: the typed words and their facts, "s | v | o" each,
// sorted (a sentence's facts are compared as a set).
struct EverydayCase {
    int line;
    std::string typed;
    std::vector<std::string> facts;
};

std::vector<EverydayCase> read_everyday(const std::string& name) {
    std::vector<EverydayCase> cases;
    std::istringstream in(source_file("tests/data/natural/" + name));
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (trimmed(text).empty() || text[0] == '#') continue;
        size_t bar = text.find('|');
        EXPECT_NE(bar, std::string::npos) << name << ":" << line;
        if (bar == std::string::npos) continue;
        EverydayCase c{line, trimmed(text.substr(0, bar)), {}};
        std::string rest = text.substr(bar + 1);
        if (trimmed(rest) != "none") {
            for (size_t start = 0;;) {
                size_t end = rest.find("||", start);
                std::string fact = rest.substr(start, end == std::string::npos ? end : end - start);
                std::vector<std::string> parts;
                std::istringstream fields(fact + "|");
                for (std::string part; std::getline(fields, part, '|');)
                    parts.push_back(trimmed(part));
                EXPECT_EQ(parts.size(), 3u) << name << ":" << line << ": " << fact;
                if (parts.size() == 3)
                    c.facts.push_back(parts[0] + " | " + parts[1] + " | " + parts[2]);
                if (end == std::string::npos) break;
                start = end + 2;
            }
        }
        std::sort(c.facts.begin(), c.facts.end());
        cases.push_back(c);
    }
    return cases;
}

// The facts of a typed sentence, after the rewriting of a statement by anna, sorted.
std::vector<std::string> everyday_facts(const std::string& typed) {
    std::strcpy(user_name, "anna");
    std::strcpy(user_possessive, "anna's");
    WordList sentence = words(typed.c_str());
    rewrite_dialogue(sentence);
    WordList name = words("anna");
    ClauseCut cut;
    cut_clauses(sentence, name, cut);
    std::vector<std::string> facts;
    const Word* word = cut.words.data();
    auto part = [&](uint32_t count) {
        std::string text;
        for (uint32_t i = 0; i < count; ++i, ++word)
            text += (i ? " " : "") + std::string(word->text);
        return text;
    };
    for (const ClauseFact& fact : cut.facts) {
        std::string s = part(fact.subject_words);
        std::string v = part(fact.verb_words);
        facts.push_back(s + " | " + v + " | " + part(fact.object_words));
    }
    std::sort(facts.begin(), facts.end());
    free_words(sentence);
    free_words(name);
    user_name[0] = user_possessive[0] = '\0';
    return facts;
}

// How many cases are cut exactly; prints the others.
size_t exact_cuts(const std::vector<EverydayCase>& cases) {
    size_t exact = 0;
    for (const EverydayCase& c : cases) {
        std::vector<std::string> got = everyday_facts(c.typed);
        if (got == c.facts) {
            ++exact;
            continue;
        }
        std::string want_text, got_text;
        for (const std::string& f : c.facts) want_text += (want_text.empty() ? "" : " || ") + f;
        for (const std::string& f : got) got_text += (got_text.empty() ? "" : " || ") + f;
        std::printf("line %d: %s\n    want %s\n    got  %s\n", c.line, c.typed.c_str(),
                    want_text.empty() ? "none" : want_text.c_str(),
                    got_text.empty() ? "none" : got_text.c_str());
    }
    return exact;
}

TEST_F(ShippedGrammar, CutsTheEverydayDevelopmentStatementsAsMeant) {
    std::vector<EverydayCase> cases = read_everyday("development.txt");
    ASSERT_GE(cases.size(), 200u);
    size_t exact = exact_cuts(cases);
    std::printf("development.txt: %zu of %zu exact\n", exact, cases.size());
    EXPECT_GE(exact * 100, cases.size() * 95);
}

// Written before the tagger and the cutter and measured once at the end (359 of
// 380); from then on it only guards against a cut that gets worse.
TEST_F(ShippedGrammar, CutsTheEverydayHeldOutStatementsAsMeant) {
    std::vector<EverydayCase> cases = read_everyday("heldout.txt");
    ASSERT_GE(cases.size(), 200u);
    size_t exact = exact_cuts(cases);
    std::printf("heldout.txt: %zu of %zu exact\n", exact, cases.size());
    EXPECT_GE(exact * 100, cases.size() * 94);
}

}  // namespace
