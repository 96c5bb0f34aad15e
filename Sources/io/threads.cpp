// Worker threads: a new thread takes the signal mask of the one that starts it, so
// every signal is blocked for the moment of the start.
#include "threads.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include "system_memory/out_of_memory.h"

namespace {
int starts_left = -1;  // before start_worker_thread refuses; negative: no limit
}  // namespace

void limit_worker_threads(int more) {
    starts_left = more;
}

bool start_worker_thread(pthread_t& thread, void* (*run)(void*), void* argument) {
    if (starts_left == 0) return false;
    if (starts_left > 0) --starts_left;
    sigset_t every, kept;
    sigfillset(&every);
    pthread_sigmask(SIG_SETMASK, &every, &kept);
    bool started = pthread_create(&thread, nullptr, run, argument) == 0;
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    return started;
}

int worker_threads(int most) {
    // A thread's stack and buffers are memory that a run which ran short has not.
    if (memory_was_short()) return 1;
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
    if (cores < 1) cores = 1;
    return cores < most ? static_cast<int>(cores) : most;
}

void give_default_signal_handling(posix_spawnattr_t& attributes) {
    sigset_t every;
    sigfillset(&every);
    posix_spawnattr_setsigdefault(&attributes, &every);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
}
