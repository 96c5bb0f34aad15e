// The table of verb forms: loading forms.ia (damaged ones too), finding it here or
// installed, and the base forms it gives, in the shipped data/forms.ia as well.
#include "analysis/verb_forms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

// The base forms of a word, joined by spaces.
std::string bases(const char* word) {
    BaseForms found = base_forms_of(word);
    std::string out;
    for (int i = 0; i < found.count; ++i) out += (i ? " " : "") + std::string(found.text[i]);
    return out;
}

class VerbForms : public ::testing::Test {
  protected:
    void SetUp() override { free_verb_forms(); }
    void TearDown() override {
        installed_forms_file.clear();
        free_verb_forms();
    }
    void load(const std::string& file) {
        write_file("forms.ia", file);
        free_verb_forms();
        EXPECT_EQ(load_verb_forms(), 1);
    }
    ScratchDirectory directory_;
};

TEST_F(VerbForms, GivesTheListedBasesAndAWordNotListedAsAFormItself) {
    // Tokens spread over lines as they come, a record repeated, bases out of order.
    load("likes like\nsaw see\r\nsaw\tsaw found find found found\n\nsold sell likes like " +
         marker('e') + " went go\n");
    struct Case {
        const char* word;
        const char* bases;
        bool known;  // listed as a form or as a base form
    };
    const Case cases[] = {
        {"likes", "like", true}, {"saw", "see saw", true}, {"found", "find found", true},
        {"sold", "sell", true},  {"like", "like", true},  // a base form is its own
        {"sell", "sell", true},  {"jazz", "jazz", false},  {"Likes", "Likes", false},
        {"went", "went", false},  // after the end marker
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bases(c.word), c.bases) << c.word;
        EXPECT_EQ(is_known_verb_form(c.word), c.known) << c.word;
    }
    EXPECT_EQ(verb_form_count(), 8u);  // likes like saw see found find sold sell
}

TEST_F(VerbForms, DamagedOrMissingTablesLoadWhatIsWhole) {
    load(marker('e') + "\n");
    EXPECT_EQ(verb_form_count(), 0u);
    EXPECT_EQ(bases("likes"), "likes");

    load("likes like sold");  // no end marker, the last record cut short
    EXPECT_EQ(bases("likes"), "like");
    EXPECT_FALSE(is_known_verb_form("sold"));

    load("likes like sold " + marker('e') + " sell");  // the marker where a base stands
    EXPECT_EQ(bases("likes"), "like");
    EXPECT_FALSE(is_known_verb_form("sold"));

    // Words are cut at 19 bytes, as every word typed is; a form's bases past the
    // fourth are dropped.
    load("abcdefghijklmnopqrstuvwxyz base x a x b x c x d x e " + marker('e'));
    EXPECT_EQ(bases("abcdefghijklmnopqrs"), "base");
    EXPECT_EQ(bases("x"), "a b c d");

    free_verb_forms();
    std::remove("forms.ia");
    EXPECT_EQ(load_verb_forms(), 0);
    EXPECT_EQ(verb_form_count(), 0u);
    EXPECT_EQ(bases("likes"), "likes");
}

TEST_F(VerbForms, TheInstalledTableStandsInOnlyWhenNothingHereIsNamedFormsIa) {
    std::filesystem::create_directory("installed");
    write_file("installed/forms.ia", "has have " + marker('e'));
    enum class Here { table, nothing, directory };
    struct Case {
        Here here;
        const char* installed;
        const char* reads;  // "" for none
        const char* has;    // the bases of "has" afterwards
    };
    const Case cases[] = {
        {Here::table, "installed/forms.ia", "forms.ia", "has"},
        {Here::nothing, "installed/forms.ia", "installed/forms.ia", "have"},
        {Here::nothing, "installed/missing.ia", "", "has"},
        {Here::nothing, "", "", "has"},
        {Here::directory, "installed/forms.ia", "", "has"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("forms.ia");
        if (c.here == Here::table) write_file("forms.ia", "is be " + marker('e'));
        if (c.here == Here::directory) std::filesystem::create_directory("forms.ia");
        installed_forms_file = c.installed;
        const char* reads = forms_file_to_read();
        free_verb_forms();
        EXPECT_EQ(load_verb_forms(), *c.reads != '\0' ? 1 : 0) << c.installed;
        EXPECT_EQ(reads ? reads : "", std::string(c.reads)) << c.installed;
        EXPECT_EQ(bases("has"), c.has) << c.installed;
    }
}

TEST_F(VerbForms, TheShippedTableLoadsWholeAndQuickly) {
    const std::string shipped = read_file(FACTCHAT_SOURCE_DIR "/data/forms.ia");
    write_file("forms.ia", shipped);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(load_verb_forms(), 1);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ measured ] load_verb_forms of data/forms.ia: %.2f ms\n", ms);
    struct Case {
        const char* word;
        const char* bases;
    };
    const Case cases[] = {
        {"likes", "like"}, {"liked", "like"}, {"sold", "sell"},  {"went", "go"},
        {"is", "be"},      {"were", "be"},    {"has", "have"},   {"did", "do"},
        {"does", "do"},    {"born", "bear"},  {"can", "can"},    {"isn't", "isn't"},
        {"open", "open"},  {"opens", "open"}, {"left", "leave"}, {"found", "find found"},
    };
    for (const Case& c : cases) EXPECT_EQ(bases(c.word), c.bases) << c.word;
    EXPECT_TRUE(is_known_verb_form("open"));
    EXPECT_FALSE(is_known_verb_form("the"));
}

}  // namespace
