// Worker threads: started with every signal blocked, so that a signal (Ctrl-C above
// all) is taken by the thread that reads the console, as when there was no other;
// how many are worth starting; and the signal handling a child process starts with.
#pragma once

#include <pthread.h>
#include <spawn.h>

// Starts `run(argument)` on a new thread that takes no signals; the caller joins it.
// Gives false, having started nothing, when the system gives no thread.
bool start_worker_thread(pthread_t& thread, void* (*run)(void*), void* argument);

// For tests of the paths taken without threads: after `more` further starts,
// start_worker_thread gives false as a system out of threads would; a negative
// `more` (as at start) lifts the limit. Not for use from several threads at once.
void limit_worker_threads(int more);

// The threads worth starting for work that the processor's cores can share: one per
// core this process may run on, at most `most`; one once memory ran short in the run
// (system_memory/out_of_memory.h).
int worker_threads(int most);

// Sets initialised spawn attributes so that a child started with them takes every
// signal with its default handling, whatever this process ignores for itself (as a
// shell gives a command it starts).
void give_default_signal_handling(posix_spawnattr_t& attributes);
