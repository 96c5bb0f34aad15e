// Ordered writing: one thread walks the records and hands them out in numbered
// runs, the others make them. The oldest run not yet written is written straight
// to the sink by the thread making it; a later run is made in a buffer of the
// window, up to kOrderedHeldBytes, and then waits to be the oldest. A run finished
// while an older one is being made waits in its buffer; whichever thread finishes
// the oldest run writes the finished runs behind it.
#include "ordered_writer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "io/byte_sink.h"
#include "io/threads.h"

namespace {
struct Run {
    ByteSink bytes;     // the run's bytes while it is not the oldest
    bool made = false;  // its bytes are whole and wait to be written
};

// A run handed out: its number, its first record and the group after its last.
struct PendingRun {
    uint64_t run;
    RecordPlace first;
    const void* stop;
};

struct Writing {
    OrderedRecords records;
    ByteSink* out = nullptr;
    // The oldest run not written whole: only the thread that makes it, or writes it
    // once it was made, appends to `out`. Changed under `mutex`, read without it.
    std::atomic<uint64_t> next_to_write{0};
    std::mutex mutex;                    // guards everything below
    std::condition_variable written;     // `next_to_write` moved on
    std::condition_variable handed_out;  // a run went into `pending`, or the last one did
    std::deque<PendingRun> pending;      // runs cut off the records, not yet taken
    bool all_handed_out = false;
    uint64_t runs_handed_out = 0;
    std::vector<Run> window;  // run r in window[r % size] from hand-out to its write
    // Bytes per group of the run made last, for the size of the runs cut next; 0
    // before the first.
    std::atomic<size_t> recent_group_bytes{0};
};

// How many groups the next run takes: about kOrderedRunBytes by the run made last,
// and one while none was made.
size_t next_run_groups(const Writing& writing) {
    size_t per_group = writing.recent_group_bytes.load(std::memory_order_relaxed);
    if (per_group == 0) return 1;
    size_t groups = kOrderedRunBytes / per_group;
    if (groups < 1) return 1;
    return groups < kOrderedRunGroupsMost ? groups : kOrderedRunGroupsMost;
}

bool is_oldest(const Writing& writing, uint64_t run) {
    return writing.next_to_write.load(std::memory_order_acquire) == run;
}

// Walks the groups from `first` on and hands them out in runs, each once the
// window has room for it. The walk is the one part that cannot be shared out, so it
// runs apart, while other threads make the runs handed out before.
void hand_out_runs(Writing& writing, RecordPlace first) {
    RecordPlace place = first;
    while (place.outer != nullptr) {
        PendingRun pending{0, place, nullptr};
        size_t groups = next_run_groups(writing);
        for (size_t i = 0; i < groups && place.outer != nullptr; ++i) {
            place = writing.records.next_group(place);
        }
        pending.stop = place.outer;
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

// Waits until `run` is the oldest, then writes what it holds: from then on the
// run is written straight to the sink.
void become_oldest(Writing& writing, uint64_t run, ByteSink& held) {
    if (!is_oldest(writing, run)) {
        std::unique_lock<std::mutex> lock(writing.mutex);
        writing.written.wait(lock, [&] { return is_oldest(writing, run); });
    }
    writing.out->append(held.contents().data(), held.used);
    held.clear();
}

// Ends `run`: when it was written whole, the turn passes to the runs behind it, and
// those already made are written here; otherwise it waits, made, for its turn.
void finish_run(Writing& writing, uint64_t run, bool written_whole) {
    std::unique_lock<std::mutex> lock(writing.mutex);
    if (!written_whole) {
        Run& own = writing.window[run % writing.window.size()];
        if (!is_oldest(writing, run)) {
            own.made = true;  // the thread that writes the run before it writes this one
            return;
        }
        lock.unlock();
        writing.out->append(own.bytes.contents().data(), own.bytes.used);
        own.bytes.clear();
        lock.lock();
    }
    for (;;) {
        writing.next_to_write.store(++run, std::memory_order_release);
        writing.written.notify_all();
        Run& next = writing.window[run % writing.window.size()];
        if (run >= writing.runs_handed_out || !next.made) return;
        next.made = false;
        lock.unlock();
        writing.out->append(next.bytes.contents().data(), next.bytes.used);
        next.bytes.clear();
        lock.lock();
    }
}

// One thread's part: runs until none is left.
void write_runs(Writing& writing) {
    PendingRun taken;
    while (take_run(writing, taken)) {
        // Until the run is made, its buffer is this thread's alone.
        ByteSink& held = writing.window[taken.run % writing.window.size()].bytes;
        // Room for what a run holds at most and a record more, made once: a buffer
        // grown by doubling would leave the smaller ones it outgrew behind.
        if (held.buffer.size() < kOrderedHeldBytes + kSinkChunk) {
            held.buffer.resize(kOrderedHeldBytes + kSinkChunk);
        }
        bool oldest = false;
        size_t groups = 0;
        const void* group = nullptr;
        for (RecordPlace place = taken.first; place.outer != taken.stop;
             place = writing.records.next(place)) {
            if (place.outer != group) {
                group = place.outer;
                ++groups;
            }
            if (!oldest && (held.used >= kOrderedHeldBytes || is_oldest(writing, taken.run))) {
                become_oldest(writing, taken.run, held);
                oldest = true;
            }
            writing.records.write(place, oldest ? *writing.out : held);
        }
        // A run made whole in its buffer tells the size of those after it.
        if (!oldest) {
            writing.recent_group_bytes.store(held.used / groups + 1, std::memory_order_relaxed);
        }
        finish_run(writing, taken.run, oldest);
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
    for (size_t i = 0; i < kOrderedFewGroups && place.outer != nullptr; ++i) {
        place = records.next_group(place);
    }
    std::vector<pthread_t> started;
    Writing writing;
    if (threads > 1 && place.outer != nullptr) {
        writing.records = records;
        writing.out = &out;
        writing.window.resize(static_cast<size_t>(threads) * kOrderedRunsPerThread);
        for (int i = 1; i < threads; ++i) {
            pthread_t thread;
            if (!start_worker_thread(thread, write_runs_thread, &writing)) break;
            started.push_back(thread);
        }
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
