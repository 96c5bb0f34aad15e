// Word lists and phrase matching.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "io/byte_sink.h"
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
    // Releasing takes the list by reference and leaves it null, so the same variable can start a
    // new list in the next append.
    EXPECT_EQ(list, nullptr);
    append_word(list, "again");
    EXPECT_EQ(text_of(list), "again");
    free_words(list);
}

// The letters a to s are nineteen bytes, so the text field must hold them all plus the terminating
// zero.
TEST(WordList, KeepsNineteenBytesWhole) {
    WordList list = nullptr;
    append_word(list, "abcdefghijklmnopqrs");
    EXPECT_STREQ(list->text, "abcdefghijklmnopqrs");
    free_words(list);
}

// make_word and make_word_from_field are the text reader's way to a Word: they must
// give the very Word that append_word gives, every byte of the field and the hash,
// at every length, over pool pieces that held longer words before, whatever follows
// the word in the field it comes from.
TEST(WordList, MadeWordsEqualAppendedOnesAtEveryLength) {
    // A fixed seed makes each run draw the same bytes, so a failure can be repeated.
    std::mt19937 random(3);
    const size_t live_before = live_word_count();
    for (int round = 0; round < 2000; ++round) {
        // Lengths cycle from 0, the empty word, up to kWordMax, then start over at 0.
        size_t length = round % (kWordMax + 1);
        // Bytes are drawn from 1 to 255: a zero would end the C string early for append_word and
        // hash_word_text, which get no length.
        std::string text;
        while (text.size() < length) text.push_back(static_cast<char>(1 + random() % 255));
        // The field behind a token: the word, then whatever an earlier token left.
        char field[kWordMax + 1];
        for (char& byte : field) byte = static_cast<char>(random() % 3 == 0 ? 0 : random());
        // No terminator is copied, so field[length] keeps its random byte and make_word_from_field
        // has to rely on the length alone.
        std::memcpy(field, text.data(), length);
        WordList appended = nullptr;
        append_word(appended, text.c_str());
        Word* made = make_word(text.data(), length);
        Word* from_field = make_word_from_field(field, length);
        SCOPED_TRACE("length " + std::to_string(length));
        for (const Word* word : {made, from_field}) {
            // memcmp covers the whole text array, including the bytes behind the terminator, where
            // a string comparison would stop and miss leftovers.
            EXPECT_EQ(std::memcmp(word->text, appended->text, sizeof word->text), 0);
            EXPECT_EQ(word->hash, appended->hash);
            EXPECT_EQ(word->hash, hash_word_text(text.c_str()));
            EXPECT_EQ(word->next, nullptr);
            EXPECT_EQ(words_equal(word, appended), 1);
        }
        // Releasing in every round lets later rounds reuse these pieces; when the length wraps
        // from kWordMax to 0, short words land where long ones were.
        free_words(appended);
        free_words(made);
        free_words(from_field);
    }
    EXPECT_EQ(live_word_count(), live_before);
}

TEST(WordList, EqualityIsExactAndLengthAware) {
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    // The prefix pair appears in both orders, so each side is once the list that ends first.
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
    // The last word gets its two spaces too, and the null list adds nothing.
    EXPECT_EQ(console.printed, "john  is  happy  ");
    ByteSink sink;
    write_words(list, sink);
    write_words(nullptr, sink);
    EXPECT_EQ(sink.contents(), "john\nis\nhappy\n");
    free_words(list);
}

TEST(WordList, LongListsAppendAndReleaseWithoutRecursion) {
    WordList list = nullptr;
    // At this length a release that recursed per word could exhaust the stack, and appends that
    // walked from the head would take about 20 billion steps in total.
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
        // By now b holds three words; dropping one moves its head, and the two remaining rounds
        // bring it to four.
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
    // A loose match ignores small words such as "the" and "of" but keeps the order of the rest:
    // "the cat over since the mat" comes down to "cat mat". Capitals count, so "The" is not
    // ignored.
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
        // Swapping the arguments must not change the result, so each pair is listed once.
        EXPECT_EQ(compare_phrases(b, a), c.want) << c.b << " | " << c.a;
        free_words(a);
        free_words(b);
    }
}

}  // namespace
