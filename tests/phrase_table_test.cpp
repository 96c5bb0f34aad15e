// Phrase table: each distinct phrase stored once, loose forms that compare as the
// phrases do, and every phrase found again, with its words, after the table has
// grown past chunks of every kind.
#include "memory/phrase_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/byte_sink.h"
#include "support/test_support.h"
#include "support/tree_fixture.h"

namespace {

class PhraseTable : public EmptyTreeTest {
  protected:
    Phrase intern(const char* text) {
        WordList list = words(text);
        Phrase phrase = intern_phrase(list);
        free_words(list);
        return phrase;
    }
};

TEST_F(PhraseTable, LooseFormsAreEqualExactlyWhenThePhrasesCompare) {
    struct Case {
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {"the cat", "cat"},   {"the cat", "a cat"},          {"cat", "Cat"},
        {"the", ""},          {"of the big dog", "big dog"}, {"big dog", "dog big"},
        {"in the", "over a"}, {"the the cat", "cat the"},    {"john", "john"},
        {"a b c", "a b c d"},
    };
    for (const Case& c : cases) {
        WordList a = words(c.a), b = words(c.b);
        bool compare = compare_phrases(a, b) != kMatchNone;
        Phrase pa = intern(c.a), pb = intern(c.b);
        EXPECT_EQ(loose_form(pa) == loose_form(pb), compare) << c.a << " | " << c.b;
        EXPECT_EQ(pa == pb, words_equal(a, b) == 1) << c.a << " | " << c.b;
        // An asked phrase compares with a stored one as the words do.
        AskedPhrase asked = ask_phrase(b);
        EXPECT_EQ(compare_phrase(pa, asked), compare_phrases(b, a)) << c.a << " | " << c.b;
        free_words(a);
        free_words(b);
    }
}

// Phrases of one word up to more words than a chunk holds, many more than the first
// table has room for: each is stored once and found again with its own words, and
// written as the memory file lays phrases out.
TEST_F(PhraseTable, EveryPhraseIsFoundAgainAfterTheTableGrows) {
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string text = "w" + std::to_string(i);
        int extra = i % 499 == 0 ? 25000 + i : i % 7;  // now and then past 64 KiB
        for (int k = 0; k < extra; ++k) text += " x" + std::to_string(k % 10);
        texts.push_back(text);
    }
    std::vector<Phrase> phrases;
    for (const std::string& text : texts) phrases.push_back(intern(text.c_str()));
    const uint32_t stored = phrase_count();
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(intern(texts[i].c_str()), phrases[i]) << i;
        WordList list = words(texts[i].c_str());
        EXPECT_EQ(find_phrase(list), phrases[i]) << i;
        free_words(list);
        ASSERT_EQ(text_of(phrases[i]), texts[i]) << i;
    }
    EXPECT_EQ(phrase_count(), stored);  // nothing stored twice

    ByteSink out;
    write_phrase(phrases[499], out);
    std::string want = texts[499] + "\n";
    for (char& c : want) c = c == ' ' ? '\n' : c;
    EXPECT_EQ(std::string(out.contents()), want);
}

}  // namespace
