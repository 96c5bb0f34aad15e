// Word lists and phrase matching.
#include <gtest/gtest.h>

#include <string>

#include "io/console.h"
#include "support/test_support.h"
#include "words/phrase_match.h"
#include "words/word_list.h"

namespace {

TEST(WordList, AppendKeepsOrderAndCopiesText) {
    WordList list = nullptr;
    char text[] = "john";
    append_word(list, text);
    text[0] = 'J';  // the list holds its own copy
    append_word(list, "is");
    append_word(list, "happy");
    EXPECT_EQ(text_of(list), "john is happy");
    EXPECT_EQ(count_words(list), 3);
    free_words(list);
    EXPECT_EQ(list, nullptr);
    append_word(list, "again");
    EXPECT_EQ(text_of(list), "again");
    free_words(list);
}

TEST(WordList, KeepsNineteenBytesWhole) {
    WordList list = nullptr;
    append_word(list, "abcdefghijklmnopqrs");
    EXPECT_STREQ(list->text, "abcdefghijklmnopqrs");
    free_words(list);
}

TEST(WordList, EqualityIsExactAndLengthAware) {
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    const Case cases[] = {
        {"", "", 1},         {"", "john", 0},     {"John", "john", 0},
        {"a b", "a b c", 0}, {"a b c", "a b", 0}, {"john is happy", "john is happy", 1},
    };
    for (const Case& c : cases) {
        WordList a = words(c.a), b = words(c.b);
        EXPECT_EQ(words_equal(a, b), c.want) << c.a << " | " << c.b;
        free_words(a);
        free_words(b);
    }
}

TEST(WordList, PrintsTwoSpacesAfterEveryWordAndWritesOnePerLine) {
    CapturedConsole console;
    WordList list = words("john is happy");
    print_words(list);
    print_words(nullptr);
    EXPECT_EQ(console.printed, "john  is  happy  ");
    ByteSink sink;
    write_words(list, sink);
    write_words(nullptr, sink);
    EXPECT_EQ(sink.contents(), "john\nis\nhappy\n");
    free_words(list);
}

TEST(WordList, LongListsAppendAndReleaseWithoutRecursion) {
    WordList list = nullptr;
    for (int i = 0; i < 200000; ++i) append_word(list, "w");
    EXPECT_EQ(count_words(list), 200000);
    free_words(list);
    EXPECT_EQ(list, nullptr);
}

TEST(WordList, InterleavedAppendsToSeveralListsStayCorrect) {
    WordList a = nullptr, b = nullptr, c = nullptr;
    for (int i = 0; i < 5; ++i) {
        append_word(a, "a");
        append_word(b, "b");
        append_word(c, "c");
        if (i == 2) remove_first_word(b);
    }
    EXPECT_EQ(text_of(a), "a a a a a");
    EXPECT_EQ(text_of(b), "b b b b");
    EXPECT_EQ(text_of(c), "c c c c c");
    free_words(a);
    free_words(b);
    free_words(c);
}

TEST(PhraseMatch, ExactLooseAndNone) {
    struct Case {
        const char* a;
        const char* b;
        PhraseMatch want;
    };
    const Case cases[] = {
        {"", "", kMatchExact},
        {"the", "", kMatchLoose},
        {"of the", "", kMatchLoose},
        {"a", "to the", kMatchLoose},
        {"the cat", "cat", kMatchLoose},
        {"in the house", "house", kMatchLoose},
        {"cat of", "of cat", kMatchLoose},
        {"a cat", "an cat", kMatchLoose},
        {"The cat", "cat", kMatchNone},
        {"cats", "cat", kMatchNone},
        {"big red", "red big", kMatchNone},
        {"john is happy", "john is happy", kMatchExact},
        {"the cat over since the mat", "cat mat", kMatchLoose},
        {"cat", "", kMatchNone},
    };
    for (const Case& c : cases) {
        WordList a = words(c.a), b = words(c.b);
        EXPECT_EQ(compare_phrases(a, b), c.want) << c.a << " | " << c.b;
        EXPECT_EQ(compare_phrases(b, a), c.want) << c.b << " | " << c.a;
        free_words(a);
        free_words(b);
    }
}

}  // namespace
