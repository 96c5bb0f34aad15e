// Ordered writing: one thread walks the records and hands them out in numbered runs;
// each of the others makes a run's bytes in a buffer of the window, and whichever
// thread finds the oldest unwritten run made writes it, and every run made after
// it, to the sink. The walk waits when the window is full, that is when runs made
// stand behind one still being made.
#include "ordered_writer.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "io/byte_sink.h"

namespace {
struct Run {
    ByteSink bytes;
    bool made = false;  // its bytes are whole and wait to be written
};

// A run handed out: its number, its first record and how many records it has.
struct PendingRun {
    uint64_t run;
    RecordPlace first;
    size_t count;
};

struct Writing {
    OrderedRecords records;
    ByteSink* out = nullptr;
    std::mutex mutex;                    // guards everything below
    std::condition_variable written;     // `next_to_write` moved on
    std::condition_variable handed_out;  // a run went into `pending`, or the last one did
    std::deque<PendingRun> pending;      // runs cut off the records, not yet taken
    bool all_handed_out = false;
    uint64_t runs_handed_out = 0;
    uint64_t next_to_write = 0;  // the oldest run whose bytes are not written yet
    bool writer_busy = false;    // a thread is writing runs to `out`
    std::vector<Run> window;     // run r in window[r % size] from hand-out to its write
};

// Walks the records from `first` on and hands them out in runs, each once the
// window has room for it. The walk is the one part that cannot be shared out, so it
// runs apart, while other threads make the runs handed out before.
void hand_out_runs(Writing& writing, RecordPlace first) {
    RecordPlace place = first;
    while (place.outer != nullptr) {
        PendingRun pending{0, place, 0};
        for (; pending.count < kOrderedRunRecords && place.outer != nullptr; ++pending.count) {
            place = writing.records.next(place);
        }
        {
            std::unique_lock<std::mutex> lock(writing.mutex);
            writing.written.wait(lock, [&] {
                return writing.runs_handed_out < writing.next_to_write + writing.window.size();
            });
            pending.run = writing.runs_handed_out++;
            writing.pending.push_back(pending);
        }
        writing.handed_out.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(writing.mutex);
        writing.all_handed_out = true;
    }
    writing.handed_out.notify_all();
}

// Takes the oldest run handed out, waiting for one; false once none is left.
bool take_run(Writing& writing, PendingRun& taken) {
    std::unique_lock<std::mutex> lock(writing.mutex);
    writing.handed_out.wait(lock,
                            [&] { return !writing.pending.empty() || writing.all_handed_out; });
    if (writing.pending.empty()) return false;
    taken = writing.pending.front();
    writing.pending.pop_front();
    return true;
}

// Marks `run` made, then writes runs in order for as long as the oldest unwritten
// one is made, unless another thread is writing them already.
void hand_in_run(Writing& writing, uint64_t run) {
    std::unique_lock<std::mutex> lock(writing.mutex);
    writing.window[run % writing.window.size()].made = true;
    if (writing.writer_busy) return;
    writing.writer_busy = true;
    for (;;) {
        Run& oldest = writing.window[writing.next_to_write % writing.window.size()];
        if (writing.next_to_write >= writing.runs_handed_out || !oldest.made) break;
        lock.unlock();
        writing.out->append(oldest.bytes.contents().data(), oldest.bytes.used);
        oldest.bytes.clear();
        lock.lock();
        oldest.made = false;
        ++writing.next_to_write;
        writing.written.notify_all();
    }
    writing.writer_busy = false;
}

// One thread's part: runs until none is left.
void write_runs(Writing& writing) {
    PendingRun taken;
    while (take_run(writing, taken)) {
        // Until it is handed in, the run's buffer is this thread's alone.
        ByteSink& bytes = writing.window[taken.run % writing.window.size()].bytes;
        RecordPlace place = taken.first;
        for (size_t i = 0; i < taken.count; ++i, place = writing.records.next(place)) {
            writing.records.write(place, bytes);
        }
        hand_in_run(writing, taken.run);
    }
}

void* write_runs_thread(void* writing) {
    write_runs(*static_cast<Writing*>(writing));
    return nullptr;
}
}  // namespace

void write_records_in_order(RecordPlace first, OrderedRecords records, ByteSink& out, int threads) {
    // A few records are written here and now: threads would cost more than they save.
    RecordPlace place = first;
    for (size_t i = 0; i < 2 * kOrderedRunRecords && place.outer != nullptr; ++i) {
        place = records.next(place);
    }
    if (threads <= 1 || place.outer == nullptr) {
        for (place = first; place.outer != nullptr; place = records.next(place)) {
            records.write(place, out);
        }
        return;
    }
    Writing writing;
    writing.records = records;
    writing.out = &out;
    writing.window.resize(static_cast<size_t>(threads) * kOrderedRunsPerThread);
    std::vector<pthread_t> started;
    for (int i = 1; i < threads; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, write_runs_thread, &writing) != 0) break;
        started.push_back(thread);
    }
    if (started.empty()) {
        for (place = first; place.outer != nullptr; place = records.next(place)) {
            records.write(place, out);
        }
        return;
    }
    // This thread walks the records, then makes runs as the others do.
    hand_out_runs(writing, first);
    write_runs(writing);
    for (pthread_t thread : started) pthread_join(thread, nullptr);
}

int worker_threads(int most) {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
    if (cores < 1) cores = 1;
    return cores < most ? static_cast<int>(cores) : most;
}
