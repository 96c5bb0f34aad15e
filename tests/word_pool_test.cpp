// The Word pool: every Word taken goes back, released Words are handed out again,
// and the pool's blocks are given back once no Word is live.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "memory/fact_tree.h"
#include "support/test_support.h"
#include "system_memory/huge_blocks.h"
#include "system_memory/pool.h"
#include "words/word_list.h"

namespace {

// Builds `count` one-word appends, enough to span several of the pool's blocks.
WordList long_list(int count) {
    WordList list = nullptr;
    for (int i = 0; i < count; ++i) append_word(list, std::to_string(i).c_str());
    return list;
}

TEST(WordPool, CountsEveryWordTakenAndGivenBack) {
    const size_t before = live_word_count();
    WordList a = long_list(5000);
    WordList b = long_list(3);
    EXPECT_EQ(live_word_count(), before + 5003);
    remove_first_word(a);
    remove_first_word(b);
    EXPECT_EQ(live_word_count(), before + 5001);
    EXPECT_EQ(text_of(b), "1 2");
    free_words(a);
    EXPECT_EQ(live_word_count(), before + 2);
    free_words(b);
    EXPECT_EQ(live_word_count(), before);
}

TEST(WordPool, ReleasedWordsAreHandedOutAgain) {
    WordList list = long_list(5000);
    std::set<const Word*> released;
    for (const Word* word = list; word != nullptr; word = word->next) released.insert(word);
    const Word* last_released = list;
    remove_first_word(list);
    WordList single = nullptr;
    append_word(single, "again");
    EXPECT_EQ(single, last_released);  // the most recent release comes back first
    free_words(single);

    free_words(list);
    WordList again = long_list(5000);
    for (const Word* word = again; word != nullptr; word = word->next) {
        ASSERT_EQ(released.count(word), 1u) << "a new Word while released ones were free";
    }
    EXPECT_EQ(text_of(again).substr(0, 9), "0 1 2 3 4");
    free_words(again);
}

TEST(WordPool, AWholeConversationGivesEveryWordBack) {
    ScratchDirectory directory;
    write_file("verbs.ia", kTestVerbs);
    write_file("notes.txt", "john is tall. he is happy. you are kind. mary is sad.\n");
    ASSERT_EQ(live_word_count(), 0u);
    const std::string printed = converse(
        "anna\njohn is happy . mary is happy , so she is rich . who is happy ?\n"
        "why is mary rich ? what is john ? read a file .\nnotes.txt\n"
        "special answer please . hello . hi there . hello .\nbye .\n");
    EXPECT_NE(printed.find("john"), std::string::npos);
    EXPECT_EQ(live_word_count(), 0u);
    EXPECT_EQ(release_word_pool(), 1);

    // A live Word keeps the blocks; the pool works again after a release.
    WordList kept = nullptr;
    append_word(kept, "kept");
    EXPECT_EQ(release_word_pool(), 0);
    EXPECT_EQ(text_of(kept), "kept");
    free_words(kept);
    EXPECT_EQ(release_word_pool(), 1);
}

// The tree keeps its phrases in the phrase table, so insertion releases every Word it
// takes over. Shut-down drops the tree and the last Words at once: afterwards no Word
// is live, link lists are freed (LeakSanitizer) and the pool and tree work again.
TEST(WordPool, TheTreeKeepsNoWordsAndShutDownEmptiesThePool) {
    free_memory();
    ASSERT_EQ(live_word_count(), 0u);
    auto long_object = [](int n) {
        std::string text = "o" + std::to_string(n);
        for (int i = 0; i < 8; ++i) text += " w";
        return words(text.c_str());
    };
    FactRef fact;
    for (int i = 0; i < 3000; ++i) {  // phrases over several chunks
        WordList subject = words(("s" + std::to_string(i)).c_str()), verb = words("is"),
                 object = long_object(i);
        ASSERT_EQ(insert_fact(subject, verb, object, fact, 1, 0, 0), kNewSubject);
    }
    EXPECT_EQ(live_word_count(), 0u);
    number_fact(fact.object);
    add_link(fact.object, kLinkWhy, FactNumber{1});
    add_link(fact.object, kLinkSo, FactNumber{1});
    WordList typed = words("still being typed");  // a sentence still held at shut-down
    ASSERT_EQ(text_of(typed), "still being typed");
    ASSERT_EQ(live_word_count(), 3u);

    free_memory_and_all_words();  // `typed` is dropped with the pool's blocks
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(live_word_count(), 0u);
    EXPECT_EQ(release_word_pool(), 1);

    WordList subject = words("s7"), verb = words("is"), object = long_object(7);
    EXPECT_EQ(insert_fact(subject, verb, object, fact, 1, 0, 0), kNewSubject);
    subject = words("s7"), verb = words("is"), object = long_object(8);
    EXPECT_EQ(insert_fact(subject, verb, object, fact, 1, 0, 0), kNewObject);
    free_words(subject);
    free_words(verb);
    EXPECT_EQ(text_of(memory->verbs->objects->next->phrase), "o8 w w w w w w w w");
    EXPECT_EQ(live_word_count(), 0u);
    free_memory();
}

bool is_huge_block_aligned(const void* block) {
    return reinterpret_cast<uintptr_t>(block) % kHugeBlockBytes == 0;
}

// The reserve stays empty until blocks are taken, holds at most its few blocks, and
// hands out each block once, also while another thread fills it.
TEST(HugeBlocks, TheReserveFillsOnlyWhileBlocksAreTaken) {
    release_ready_huge_blocks();
    ready_huge_blocks();
    EXPECT_EQ(huge_blocks_ready(), 0u) << "nothing was taken: a small reading readies nothing";
    void* first = take_huge_block();
    ready_huge_blocks();
    EXPECT_EQ(huge_blocks_ready(), kHugeBlocksReady);
    ready_huge_blocks();
    EXPECT_EQ(huge_blocks_ready(), kHugeBlocksReady) << "never more than the few";
    void* second = take_huge_block();
    EXPECT_EQ(huge_blocks_ready(), kHugeBlocksReady - 1);
    for (void* block : {first, second}) {
        EXPECT_TRUE(is_huge_block_aligned(block));
        std::free(block);
    }
    release_ready_huge_blocks();
    EXPECT_EQ(huge_blocks_ready(), 0u);
}

TEST(HugeBlocks, EachBlockIsHandedOutOnceWhileAnotherThreadFillsTheReserve) {
    std::atomic<bool> done{false};
    std::thread filler([&done] {
        while (!done.load()) ready_huge_blocks();
    });
    std::vector<unsigned char*> taken;
    for (int i = 0; i < 64; ++i) {
        auto* block = static_cast<unsigned char*>(take_huge_block());
        ASSERT_TRUE(is_huge_block_aligned(block));
        block[0] = static_cast<unsigned char>(i);
        block[kHugeBlockBytes - 1] = static_cast<unsigned char>(i);
        taken.push_back(block);
    }
    done.store(true);
    filler.join();
    std::set<unsigned char*> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i][0], i);
        EXPECT_EQ(taken[i][kHugeBlockBytes - 1], i);
        std::free(taken[i]);
    }
    EXPECT_LE(huge_blocks_ready(), kHugeBlocksReady);
    release_ready_huge_blocks();
}

// The pool tells AddressSanitizer which of its bytes are free, so that the sanitizer
// build reports a Word or a node used after its release, as it would for malloc.
TEST(WordPoolDeathTest, AUseAfterReleaseIsReported) {
#if !defined(FACTCHAT_ASAN)
    GTEST_SKIP() << "only a build with AddressSanitizer checks the pools";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        void (*use_after_release)();
        const char* report;
    };
    const Case cases[] = {
        {"a Word after free_words",
         [] {
             WordList list = words("gone for good");
             const Word* second = list->next;
             free_words(list);
             std::printf("%s\n", second->text);
         },
         "use-after-poison"},
        {"a Word after remove_first_word",
         [] {
             WordList list = words("gone kept");
             const Word* first = list;
             remove_first_word(list);
             std::printf("%s %s\n", first->text, list->text);
         },
         "use-after-poison"},
        {"a node after free_memory",
         [] {
             FactRef fact;
             insert_words("john", "is", "happy", fact);
             free_memory();
             std::printf("%d\n", fact.object->good);
         },
         "heap-use-after-free"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(c.use_after_release(), c.report) << c.what;
    }
#endif
}

}  // namespace
