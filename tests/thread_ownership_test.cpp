// Thread ownership: in a checked build, an operation that changes a shared structure
// on a thread that does not own it is named on standard error and ends the process;
// a structure handed to another thread is that thread's until it is given back.
#include "io/thread_ownership.h"

#include <gtest/gtest.h>

#include <thread>

#include "io/console.h"
#include "memory/fact_tree.h"
#include "memory/phrase_table.h"
#include "support/test_support.h"
#include "support/tree_fixture.h"
#include "words/word_list.h"

namespace {

// Runs `work` on a thread of its own and waits for it.
template <typename Work>
void on_another_thread(Work work) {
    std::thread thread(work);
    thread.join();
}

class ThreadOwnership : public EmptyTreeTest {
  protected:
    void SetUp() override {
#if !defined(FACTCHAT_OWNER_CHECKS)
        GTEST_SKIP() << "only a build with owner checks checks the owners";
#endif
        EmptyTreeTest::SetUp();
    }
};

using ThreadOwnershipDeathTest = ThreadOwnership;

TEST_F(ThreadOwnershipDeathTest, AChangeOnAThreadThatIsNoOwnerIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Whatever the operation needs is made on the main thread first, so that only
    // the operation named runs on the other one.
    struct Case {
        void (*wrong_thread)();
        const char* report;
    };
    const Case cases[] = {
        {[] {
             WordList list = words("the cat");
             on_another_thread([list] { intern_phrase(list); });
         },
         "intern_phrase ran on a thread that does not own the phrase table"},
        {[] {
             // What the cutting thread must never do while phrases are being stored.
             WordList list = words("the cat");
             on_another_thread([list] { find_phrase(list); });
         },
         "find_phrase ran on a thread that does not own the phrase table"},
        {[] {
             WordList subject = words("john"), verb = words("is"), object = words("happy");
             FactPhrases phrases{intern_phrase(subject), intern_phrase(verb),
                                 intern_phrase(object)};
             on_another_thread([&phrases] {
                 FactRef fact;
                 insert_phrases(phrases, FactCodes{1, 0, 0}, FactRef{}, fact);
             });
         },
         "insert_phrases ran on a thread that does not own the fact tree"},
        {[] {
             FactRef fact;
             insert_words("john", "is", "happy", fact);
             on_another_thread([&fact] { number_fact(fact.object); });
         },
         "number_fact ran on a thread that does not own the fact tree"},
        {[] {
             on_another_thread([] {
                 WordList list = nullptr;
                 append_word(list, "word");
             });
         },
         "take_word ran on a thread that does not own the Word pool"},
        {[] {
             WordList list = words("word");
             on_another_thread([&list] { free_words(list); });
         },
         "give_back_word ran on a thread that does not own the Word pool"},
        {[] { on_another_thread([] { console_print("hello"); }); },
         "console_write ran on a thread that does not own the console"},
    };
    for (const Case& c : cases) EXPECT_DEATH(c.wrong_thread(), c.report) << c.report;
}

TEST_F(ThreadOwnershipDeathTest, AStructureHandedOverIsItsNewOwnersUntilGivenBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WordList list = words("the cat");
    Phrase stored;
    on_another_thread([&] {
        take_ownership(phrase_table_owner);
        stored = intern_phrase(list);
    });
    EXPECT_DEATH(find_phrase(list),
                 "find_phrase ran on a thread that does not own the phrase table");
    give_back_ownership(phrase_table_owner);
    EXPECT_EQ(find_phrase(list), stored);
    free_words(list);
}

}  // namespace
