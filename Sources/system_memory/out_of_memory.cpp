// Out of memory: the reserve of a reading, the space set aside for the saves, the
// helpers that spend the reserve or end the run, and the end itself, which takes no
// memory.
#include "out_of_memory.h"

#include <errno.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {
// Enough for the step that a reading's threads have at hand when memory runs out
// (a batch's phrases and nodes, and a few of the blocks they are carved from), and
// for the buffers of the saves.
constexpr size_t kReserveBytes = size_t{16} << 20;

std::atomic<void*> reserve{nullptr};
std::atomic<bool> short_of_memory{false};
std::atomic<bool> ever_short{false};
std::atomic<const char*> short_for{nullptr};
void* for_saving = nullptr;  // touched by the conversation's thread only

void (*flush_console)() = nullptr;
pthread_t conversation_thread;

// Address space of kReserveBytes of which no page is ever touched: it counts against
// a limit of the process's address space, which is where allocations fail, and
// costs no memory. Null when not even that can be had.
void* untouched_space() {
    void* memory =
        mmap(nullptr, kReserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

// Notes that memory ran short, for `what` unless it ran short for something before.
void note_short(const char* what) {
    const char* none = nullptr;
    short_for.compare_exchange_strong(none, what);
    short_of_memory = true;
    ever_short = true;
}

// Gives the reserve back to the system and notes that memory ran short, for `what`;
// false when there was no reserve to spend.
bool spend_reserve(const char* what) {
    void* memory = reserve.exchange(nullptr);
    if (memory == nullptr) return false;
    munmap(memory, kReserveBytes);
    note_short(what);
    return true;
}

// Takes memory with `take` until it gives some, spending the reserve once, else ends
// the run.
template <typename Take>
void* take_or_end(Take take, const char* what) {
    for (;;) {
        if (void* memory = take()) return memory;
        if (!spend_reserve(what)) end_out_of_memory(what);
    }
}

// The temporaries being written. A few at most: the saves run one after another.
constexpr int kTemporarySlots = 4;
char temporaries[kTemporarySlots][kTemporaryNameMax + 1];
std::mutex temporaries_mutex;

void write_text(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t wrote = write(2, text, left);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        text += wrote;
        left -= static_cast<size_t>(wrote);
    }
}
}  // namespace

void handle_out_of_memory(void (*flush)()) {
    flush_console = flush;
    conversation_thread = pthread_self();
    std::set_new_handler([] {
        if (!spend_reserve("the program's lists")) end_out_of_memory("the program's lists");
    });
}

void* allocate_or_end(size_t bytes, const char* what) {
    if (bytes == 0) bytes = 1;
    return take_or_end([bytes] { return std::malloc(bytes); }, what);
}

void* allocate_zeroed_or_end(size_t count, size_t size, const char* what) {
    if (count == 0 || size == 0) count = size = 1;
    return take_or_end([count, size] { return std::calloc(count, size); }, what);
}

void* allocate_aligned_or_end(size_t alignment, size_t bytes, const char* what) {
    if (bytes == 0) bytes = alignment;
    return take_or_end([alignment, bytes] { return std::aligned_alloc(alignment, bytes); }, what);
}

void* reallocate_or_end(void* memory, size_t bytes, const char* what) {
    if (bytes == 0) bytes = 1;
    return take_or_end([memory, bytes] { return std::realloc(memory, bytes); }, what);
}

void* try_allocate_aligned(size_t alignment, size_t bytes, const char* what) {
    void* memory = std::aligned_alloc(alignment, bytes == 0 ? alignment : bytes);
    if (memory == nullptr) note_short(what);
    return memory;
}

bool take_memory_reserve() {
    short_of_memory = false;
    short_for = nullptr;
    if (reserve.load() != nullptr) return true;
    void* memory = untouched_space();
    if (memory == nullptr) return false;
    reserve = memory;
    return true;
}

void give_back_memory_reserve() {
    if (void* memory = reserve.exchange(nullptr)) munmap(memory, kReserveBytes);
}

void set_memory_aside_for_saving() {
    if (for_saving == nullptr) for_saving = untouched_space();
}

void reserve_memory_aside_for_saving() {
    if (for_saving == nullptr) return;
    void* none = nullptr;
    if (!reserve.compare_exchange_strong(none, for_saving)) munmap(for_saving, kReserveBytes);
    for_saving = nullptr;
}

void give_memory_aside_for_saving() {
    if (for_saving != nullptr) munmap(for_saving, kReserveBytes);
    for_saving = nullptr;
}

bool memory_short() {
    return short_of_memory;
}

bool memory_was_short() {
    return ever_short;
}

const char* memory_short_for() {
    const char* what = short_for;
    return what != nullptr ? what : "memory";
}

void end_out_of_memory(const char* what) {
    // One line, written once even when several threads run out together.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) pause();  // the first one ends the process
    }
    // The removals need no lock: nothing is saved any more.
    for (const char* name : temporaries) {
        if (name[0] != '\0') unlink(name);
    }
    // Another thread may be printing: what it printed is left unwritten then.
    if (flush_console != nullptr && pthread_equal(pthread_self(), conversation_thread)) {
        flush_console();
    }
    write_text(program_invocation_short_name);
    write_text(": out of memory for ");
    write_text(what);
    write_text("; the run ends here, and nothing more is saved\n");
    _exit(kOutOfMemoryExit);
}

void note_temporary(const char* name) {
    if (std::strlen(name) > kTemporaryNameMax) return;
    std::lock_guard<std::mutex> lock(temporaries_mutex);
    for (char* slot : temporaries) {
        if (slot[0] == '\0') {
            std::strcpy(slot, name);
            return;
        }
    }
}

void forget_temporary(const char* name) {
    std::lock_guard<std::mutex> lock(temporaries_mutex);
    for (char* slot : temporaries) {
        if (std::strcmp(slot, name) == 0) {
            slot[0] = '\0';
            return;
        }
    }
}
