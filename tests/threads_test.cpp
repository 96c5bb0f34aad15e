// Worker threads: they take no signal, so Ctrl-C reaches the thread that reads the
// console; the number worth starting.
#include "io/threads.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

// Starts a worker whose body reports its own signal mask through the pointer it is given, while
// the starting thread compares its SIGINT state before and after. A second test checks that the
// suggested number of threads stays between one and the limit passed in.
void* note_blocked_signals(void* result) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    *static_cast<bool*>(result) = sigismember(&mask, SIGINT) == 1 &&
                                  sigismember(&mask, SIGTERM) == 1 &&
                                  sigismember(&mask, SIGPIPE) == 1;
    return nullptr;
}

TEST(Threads, AWorkerTakesNoSignalAndTheStarterKeepsItsOwn) {
    sigset_t before, after;
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    bool blocked = false;
    pthread_t thread;
    ASSERT_TRUE(start_worker_thread(thread, note_blocked_signals, &blocked));
    // The join must come before blocked is read, because the worker writes it.
    pthread_join(thread, nullptr);
    EXPECT_TRUE(blocked);
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
}

TEST(Threads, ThreadsAreBetweenOneAndTheMostAsked) {
    for (int most : {1, 2, 8}) {
        int threads = worker_threads(most);
        EXPECT_GE(threads, 1);
        EXPECT_LE(threads, most);
    }
}

}  // namespace
