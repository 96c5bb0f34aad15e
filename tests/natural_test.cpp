// Questions read as English (--natural): how a question is read, how verbs and
// phrases meet, and whole conversations with a small lexicon and table of forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/verb_forms.h"
#include "analysis/verb_lexicon.h"
#include "conversation/start_shut.h"
#include "natural/english_questions.h"
#include "natural/phrase_words.h"
#include "natural/question_reading.h"
#include "natural/verb_shapes.h"
#include "support/anna_talks.h"
#include "support/test_support.h"

namespace {

const std::string E = marker('e');

// Verbs with the codes of the shipped lexicon's scheme; "cooking" may stand in a
// subject. "open" and "rest" are no verbs of it, as in the shipped one.
const std::string kVerbs =
    "is 1 0 are 1 0 was 1 1 am 1 0 has 2 0 have 2 0 had 2 1 do 3 0 does 3 0 did 3 1 "
    "can 4 2 will 4 2 should 4 2 may 4 2 likes 5 0 like 5 0 liked 5 1 sold 5 1 sell 5 0 "
    "lives 5 0 live 5 0 see 5 0 walks 5 0 cooking 5 4 cooks 5 0 plays 5 0 play 5 0 "
    "opens 5 0 got 5 1 born 5 4 takes 5 0 take 5 0 " +
    E;
const std::string kForms =
    "am be are be born bear cooking cook cooks cook did do does do got get had have has have "
    "is be liked like likes like lives live opens open plays play sold sell takes take walks walk "
    "was be " +
    E;

std::string words_text(const ReadingWords& words) {
    std::string text;
    for (int i = 0; i < words.count; ++i) text += (i ? " " : "") + std::string(words.word[i]->text);
    return text;
}

// A reading as "subject | verb | object", the asked part as "?" (the verb and
// object both, "?? ...", for a question asking the verb), then the hint.
std::string reading_text(const EnglishReading& r) {
    std::string subject = r.asked == AskedPart::subject ? "?" : words_text(r.subject);
    std::string verb = words_text(r.verb) + (r.asked == AskedPart::action ? " ??" : "");
    std::string object = words_text(r.object);
    if (r.asked == AskedPart::object) object += object.empty() ? "?" : " ?";
    std::string text = (r.fallback ? "else " : "") + subject + " | " + verb + " | " + object;
    if (r.hint.count > 0)
        text +=
            r.hint_required ? " [" + words_text(r.hint) + "!]" : " [" + words_text(r.hint) + "]";
    return text;
}

class NaturalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file("verbs.ia", kVerbs);
        write_file("forms.ia", kForms);
        free_verbs();
        load_verbs();
        free_verb_forms();
        load_verb_forms();
        natural_on = true;
    }
    void TearDown() override {
        natural_on = false;
        free_verbs();
        free_verb_forms();
        reset_program_state();
    }
    ScratchDirectory directory_;
};

TEST_F(NaturalTest, QuestionsAreReadByTheirGrammar) {
    struct Case {
        const char* question_word;  // as recall takes it off; null for none
        const char* rest;           // the rest, persons rewritten
        const char* readings;       // every reading, "; " between two
    };
    const Case cases[] = {
        {nullptr, "does sara like jazz", "sara | like | jazz"},
        {"what", "does sara like", "sara | like | ?"},
        {"who", "likes jazz", "? | likes | jazz"},
        // The auxiliary also goes after the first word the lexicon takes for a verb, which
        // may be a noun in the subject ("is my neighbour a doctor").
        {nullptr, "can owls see at night", "owls | can see | at night; owls | see can | at night"},
        {"what", "can owls do", "owls | can ?? | ; owls | do can | ?; else ? | can do | owls"},
        // Where the subject ends is left to the facts: the auxiliary goes after each
        // word up to the first verb, and each cut that comes of it is a reading.
        {nullptr, "is the bakery open",
         "the | is | bakery open; the bakery | is | open; the bakery open | is | "},
        {nullptr, "has tom got a cold", "tom | has got | a cold; tom | got has | a cold"},
        // A base form after do-support that the lexicon does not list is the verb.
        // The subject asked after an auxiliary is tried only when the rest finds
        // nothing, and never when do-support stands before a verb.
        {"when", "does the shop open", "the shop | open | ?; else ? | does | the shop open"},
        {"where", "does anna's uncle live", "anna's uncle | live | ?"},
        {"how", "many cats do anna has", "anna | has | ? [cats!]"},
        {"which", "bus does tom take", "tom | take | ? [bus]"},
        {"what", "kind of music does sara like", "sara | like | ? [music]"},
        {"what", "colour is the car",
         "the | is | car ? [colour]; the car | is | ? [colour]; else ? | is | the car [colour]"},
        {"how", "old is tom", "tom | is | ? [old]; else ? | is | tom [old]"},
        // "when" is no word recall takes off, and "why" is left to the links.
        {nullptr, "when does the shop open", "the shop | open | ?; else ? | does | the shop open"},
        {"why", "is the sky grey", ""},
        // A verb the lexicon lacks stays in the object, as it does in statements.
        {nullptr, "should i rest more",
         "i | should | rest more; i rest | should | more; i rest more | should | "},
        {nullptr, "john", ""},
        // Too long to read: the words of a reading are counted.
        {nullptr, "does sara like a b c d e f g h i j k l m n o p q r s t u", ""},
        {nullptr, "does sara like a b c d e f g h i j k l m n o p q r s",
         "sara | like | a b c d e f g h i j k l m n o p q r s"},
    };
    for (const Case& c : cases) {
        WordList words_of = words(c.rest);
        std::vector<EnglishReading> readings;
        read_english_question(c.question_word, words_of, readings);
        std::string got;
        for (const EnglishReading& r : readings) got += (got.empty() ? "" : "; ") + reading_text(r);
        EXPECT_EQ(got, c.readings) << (c.question_word ? c.question_word : "") << " " << c.rest;
        free_words(words_of);
    }
}

}  // namespace

namespace {

TEST_F(NaturalTest, QuestionsFindTheFactAskedAboutWhateverTheFormOfTheVerb) {
    const AnnaTalk talks[] = {
        {"sara likes jazz . does sara like jazz ?", ">>>>sara    likes    jazz  \n>>"},
        {"sara likes jazz . tom likes rock . what does sara like ?",
         ">>>>>>sara    likes    jazz  \n>>"},
        {"i like jazz . who likes jazz ?", ">>>>anna    like    jazz  \n>>"},
        {"i like jazz . who liked jazz ?", ">>>>anna    like    jazz  \n>>"},
        {"leo sold his bike . what did leo sell ?", ">>>>leo    sold    his  bike  \n>>"},
        // "his" is put in as "leo 's" in the question, and meets the stored "his".
        {"leo sold his bike . did leo sell his bike ?", ">>>>leo    sold    his  bike  \n>>"},
        {"owls can see at night . can owls see at night ?",
         ">>>>owls    can  see    at  night  \n>>"},
        {"owls can see at night . what can owls do ?", ">>>>owls    can  see    at  night  \n>>"},
        {"the bakery is open . is the bakery open ?", ">>>>the  bakery    is    open  \n>>"},
        {"tom has a cold . has tom got a cold ?", ">>>>tom    has    a  cold  \n>>"},
        {"karen is cooking pasta . what is karen cooking ?",
         ">>>>karen    is  cooking    pasta  \n>>"},
        {"the shop opens at nine . when does the shop open ?",
         ">>>>the  shop    opens    at  nine  \n>>"},
        // An object asked for by some of its words.
        {"my neighbour walks his dog every morning . who walks the dog ?",
         ">>>>anna's  neighbour    walks    his  dog  every  morning  \n>>"},
        {"tom plays the piano every day . does tom play the piano ?",
         ">>>>tom    plays    the  piano  every  day  \n>>"},
    };
    expect_anna_talks(talks, std::size(talks));
}

TEST_F(NaturalTest, NothingIsPrintedThatDoesNotHoldWhatWasAsked) {
    const AnnaTalk talks[] = {
        {"sara likes jazz . does sara like rock ?", ">>>>I don't know\n>>"},
        {"sara likes jazz . who likes rock ?", ">>>>I don't know\n>>"},
        {"my uncle lives in porto . does my aunt live in porto ?", ">>>>I don't know\n>>"},
        {"owls can see at night . can owls play ?", ">>>>I don't know\n>>"},
        {"anna has three cats . how many dogs do i have ?", ">>>>I don't know\n>>"},
        // Words in another order are another object.
        {"tom plays the piano every day . does tom play every piano ?", ">>>>I don't know\n>>"},
        // A possessive pronoun meets a possessive, two names must be the same.
        {"tom likes sara's dog . does tom like leo's dog ?", ">>>>I don't know\n>>"},
        // "why" asks for reasons, which the links give.
        {"sara is happy . Why is sara happy ?", ">>>>I don't know\n>>"},
    };
    expect_anna_talks(talks, std::size(talks));
}

TEST_F(NaturalTest, TheBestFactsComeFirstAndTheKindAskedForIsKept) {
    const AnnaTalk talks[] = {
        // Verb for verb before the main verb alone; then tree order.
        {"tom will like jazz . tom likes jazz . does tom like jazz ?",
         ">>>>>>tom    likes    jazz  \ntom    will  like    jazz  \n>>"},
        // Where: the facts that say a place, when there are any.
        {"my uncle lives alone . my uncle lives in porto . where does my uncle live ?",
         ">>>>>>anna's  uncle    lives    in  porto  \n>>"},
        {"my uncle lives alone . where does my uncle live ?",
         ">>>>anna's  uncle    lives    alone  \n>>"},
        // How many cats: only the facts that hold "cats".
        {"anna has a garden . anna has three cats . how many cats do i have ?",
         ">>>>>>anna    has    three  cats  \n>>"},
        // Which bus: those that hold "bus" when any does.
        {"tom takes his lunch . tom takes the number five bus . which bus does tom take ?",
         ">>>>>>tom    takes    the  number  five  bus  \n>>"},
        {"tom likes jazz . tom likes cats . what does tom like ?",
         ">>>>>>tom    likes    jazz  \ntom    likes    cats  \n>>"},
    };
    expect_anna_talks(talks, std::size(talks));
}

// A verb node with more objects than a search walks is searched through the index:
// the object of the words asked first, the objects that hold them only when it is not
// stored, and only those of the subject asked.
TEST_F(NaturalTest, AVerbWithManyObjectsIsSearchedByTheObjectAsked) {
    std::string many;
    for (int i = 0; i < 100; ++i) many += "sara likes song" + std::to_string(i) + " . ";
    const AnnaTalk talks[] = {
        {"sara likes jazz . sara likes old jazz .", "sara    likes    jazz  \n"},
        {"sara likes old jazz .", "sara    likes    old  jazz  \n"},
        {"tom likes jazz .", "I don't know\n"},
    };
    for (const AnnaTalk& t : talks) {
        std::string typed = many + t.typed;
        size_t statements = 0;
        for (size_t at = typed.find(" ."); at != std::string::npos; at = typed.find(" .", at + 1))
            ++statements;
        std::string want = std::string(2 * (statements + 1), '>') + t.printed + ">>";
        std::string got = talk_as_anna(typed + " does sara like jazz ?");
        EXPECT_EQ(got, want) << t.typed << "\ngot:\n" << visible(got);
    }
}

TEST_F(NaturalTest, RecallGoesFirstAndTheLastFactPrintedBecomesCurrent) {
    const AnnaTalk talks[] = {
        // Recall answers, exactly as without --natural; nothing is added.
        {"john is happy . who is happy ?", ">>>>john    is    happy  \n>>"},
        {"sara likes jazz . tom likes rock . does tom like rock ? ! good . ^",
         ">>>>>>tom    likes    rock  \n>>number:0\nwhy_number:0\nwhy:\nso_number:0\nso:\n>>>>"
         "sara  \t(type:5 time:0) likes  \t(good:0) jazz   0 0 0 \n"
         "tom  \t(type:5 time:0) likes  \t(good:1) rock   0 0 0 \n>>"},
        // Facts learnt after a question are found by the next one.
        {"sara likes jazz . does sara like jazz ? my dog walks the cat every day . who walks the "
         "cat ?",
         ">>>>sara    likes    jazz  \n>>>>anna's  dog    walks    the  cat  every  day  \n>>"},
    };
    expect_anna_talks(talks, std::size(talks));
}

TEST_F(NaturalTest, WithoutTheOptionOrTheTableQuestionsAreAskedAsBefore) {
    natural_on = false;
    EXPECT_EQ(talk_as_anna("sara likes jazz . does sara like jazz ?"), ">>>>I don't know\n>>");
    natural_on = true;
    std::remove("forms.ia");
    // Exact forms only: "like" is no form of "likes" without the table.
    EXPECT_EQ(talk_as_anna("sara likes jazz . does sara like jazz ?"), ">>>>I don't know\n>>");
    EXPECT_EQ(talk_as_anna("sara likes jazz . what does sara likes ?"),
              ">>>>sara    likes    jazz  \n>>");
}

// The Words of a text, one after another in an array, as the reading hands them on.
struct WordArray {
    WordList list;
    const Word* word[8];
    int count = 0;
    explicit WordArray(const char* text) : list(words(text)) {
        for (const Word* w = list; w != nullptr; w = w->next) word[count++] = w;
    }
    ~WordArray() { free_words(list); }
};

TEST(NaturalVerbs, VerbPhrasesMeetByTheBaseFormsOfTheirVerbs) {
    ScratchDirectory directory;
    // "saw" is a form of "see" and its own base form too.
    write_file("forms.ia", kForms.substr(0, kForms.size() - E.size()) + " saw see saw saw " + E);
    free_verb_forms();
    load_verb_forms();
    struct Case {
        const char* stored;
        const char* asked;
        VerbMeeting want;
    };
    const Case cases[] = {
        {"likes", "like", VerbMeeting::whole},
        {"liked", "likes", VerbMeeting::whole},
        {"does like", "like", VerbMeeting::whole},  // do-support carries tense only
        {"has got", "has", VerbMeeting::whole},     // "has got" is "has"
        {"was born", "is born", VerbMeeting::whole},
        {"will like", "likes", VerbMeeting::main_verb},
        {"is cooking", "cooks", VerbMeeting::main_verb},
        {"can see", "could see", VerbMeeting::main_verb},  // modals are their own verbs
        {"was born may", "was born", VerbMeeting::whole},  // a modal last is no modal
        {"saw", "see", VerbMeeting::whole},
        {"saw", "saws", VerbMeeting::none},
        {"likes", "sold", VerbMeeting::none},
        {"does", "do", VerbMeeting::whole},  // do alone is the verb
        {"isn't", "is", VerbMeeting::none},  // a negative keeps its meaning
    };
    for (const Case& c : cases) {
        WordArray stored(c.stored), asked(c.asked);
        VerbShape stored_shape, asked_shape;
        shape_of_words(stored.word, stored.count, stored_shape);
        shape_of_words(asked.word, asked.count, asked_shape);
        EXPECT_EQ(compare_shapes(stored_shape, asked_shape), c.want)
            << c.stored << " | " << c.asked;
    }
    free_verb_forms();
}

TEST(NaturalPhrases, ObjectsHoldTheAskedWordsInOrderAndPossessivesMeet) {
    struct Case {
        const char* stored;
        const char* asked;
        bool holds;
        bool equal;
    };
    const Case cases[] = {
        {"the piano every day", "piano", true, false},
        {"the piano every day", "the piano", true, false},
        {"in the park", "park", true, true},  // filler words do not count
        {"piano every day", "every piano", false, false},
        {"his bike", "leo 's bike", true, true},
        {"his bike", "leo's bike", true, true},
        {"leo 's bike", "leo's bike", true, true},
        {"sara's dog", "leo's dog", false, false},
        {"sara's dog", "her dog", true, true},
        {"his", "leo", false, false},
        {"jazz", "", true, false},
        {"", "", true, true},
    };
    for (const Case& c : cases) {
        WordArray stored(c.stored), asked(c.asked);
        PhraseUnits stored_units, asked_units;
        units_of_words(stored.word, stored.count, stored_units);
        units_of_words(asked.word, asked.count, asked_units);
        EXPECT_EQ(units_contain(stored_units, asked_units), c.holds)
            << c.stored << " | " << c.asked;
        EXPECT_EQ(units_equal(stored_units, asked_units), c.equal) << c.stored << " | " << c.asked;
    }
}

}  // namespace
