// Thread ownership: the owners of the shared structures, and the check and its report.
#include "thread_ownership.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

ThreadOwner console_owner{"the console"};
ThreadOwner word_pool_owner{"the Word pool"};
ThreadOwner phrase_table_owner{"the phrase table"};
ThreadOwner fact_tree_owner{"the fact tree"};

void take_ownership(ThreadOwner& owner) {
    owner.thread.store(pthread_self(), std::memory_order_relaxed);
}

void give_back_ownership(ThreadOwner& owner) {
    owner.thread.store(0, std::memory_order_relaxed);
}

#if defined(FACTCHAT_OWNER_CHECKS)
namespace {
// Static initialisation runs on the main thread. Before it has run (0), every
// thread passes.
const pthread_t main_thread = pthread_self();

// Writes the pieces to standard error as they are: no allocation, on a thread that
// may hold any lock.
void write_error(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t wrote = write(2, text, length);
        if (wrote <= 0) return;
        text += wrote;
        length -= static_cast<size_t>(wrote);
    }
}
}  // namespace

void check_owner(const ThreadOwner& owner, const char* operation) {
    pthread_t thread = owner.thread.load(std::memory_order_relaxed);
    if (thread == 0) thread = main_thread;
    if (thread == 0 || pthread_equal(thread, pthread_self())) return;
    write_error("factchat: ");
    write_error(operation);
    write_error(" ran on a thread that does not own ");
    write_error(owner.what);
    write_error("\n");
    std::abort();
}
#endif
