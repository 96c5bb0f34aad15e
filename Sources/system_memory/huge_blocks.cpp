// Huge blocks: aligned memory with the system's hint for huge pages, and the reserve
// of blocks whose pages were touched ahead.
#include "huge_blocks.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "system_memory/out_of_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
// Asks the system to back `bytes` at `memory` (aligned to kHugeBlockBytes) with huge
// pages; gives `memory`, which may be null.
void* with_huge_pages(void* memory, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (memory != nullptr)
        madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: refused, small pages serve
#else
    (void)bytes;
#endif
    return memory;
}

// The reserve: blocks whose pages were all touched, and how many blocks were taken
// since it was last filled.
std::mutex reserve_mutex;
std::vector<void*> ready_blocks;
size_t taken_since_filled = 0;
}  // namespace

void* huge_page_memory(size_t bytes, const char* what, bool may_fail) {
    void* memory = may_fail ? try_allocate_aligned(kHugeBlockBytes, bytes, what)
                            : allocate_aligned_or_end(kHugeBlockBytes, bytes, what);
    return with_huge_pages(memory, bytes);
}

void* take_huge_block() {
    {
        std::lock_guard<std::mutex> lock(reserve_mutex);
        ++taken_since_filled;
        if (!ready_blocks.empty()) {
            void* block = ready_blocks.back();
            ready_blocks.pop_back();
            return block;
        }
    }
    return huge_page_memory(kHugeBlockBytes, "the fact tree", false);
}

void* take_small_page_block(const char* what) {
    return allocate_aligned_or_end(kHugeBlockBytes, kHugeBlockBytes, what);
}

void ready_huge_blocks() {
    for (;;) {
        if (memory_short()) return;  // the reading stops: its memory is not wanted
        {
            std::lock_guard<std::mutex> lock(reserve_mutex);
            // Only while blocks are being taken: a small reading readies none.
            size_t wanted = taken_since_filled == 0 ? 0 : kHugeBlocksReady;
            if (ready_blocks.size() >= wanted) {
                taken_since_filled = 0;
                return;
            }
        }
        // Made and touched outside the lock, so that a taker never waits for it. A
        // block that cannot be had is taken later, when it is needed, if it can be.
        void* made =
            with_huge_pages(std::aligned_alloc(kHugeBlockBytes, kHugeBlockBytes), kHugeBlockBytes);
        if (made == nullptr) return;
        auto* block = static_cast<volatile unsigned char*>(made);
        for (size_t at = 0; at < kHugeBlockBytes; at += 4096) block[at] = 0;
        std::lock_guard<std::mutex> lock(reserve_mutex);
        ready_blocks.push_back(const_cast<unsigned char*>(block));
    }
}

void release_ready_huge_blocks() {
    std::lock_guard<std::mutex> lock(reserve_mutex);
    for (void* block : ready_blocks) std::free(block);
    std::vector<void*>().swap(ready_blocks);
    taken_since_filled = 0;
}

size_t huge_blocks_ready() {
    std::lock_guard<std::mutex> lock(reserve_mutex);
    return ready_blocks.size();
}
