// Pool: taking blocks from the system and giving them back. A small pool takes
// blocks of 64 KiB; once it holds kSmallBlocks of them it takes blocks of 2 MiB,
// aligned so that the system can back each with one huge page: a pool of hundreds
// of megabytes then costs the process hundreds of page faults, not tens of
// thousands.
#include "pool.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "io/out_of_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

struct PoolBlock {
    PoolBlock* next;  // the block made before this one
    size_t bytes;     // bytes of pieces, which follow this header
};
static_assert(sizeof(PoolBlock) % 16 == 0, "pieces stay 16-aligned");

namespace {
constexpr size_t kSmallBlock = size_t{1} << 16;
constexpr size_t kLargeBlock = kHugeBlockBytes;
constexpr size_t kSmallBlocks = 32;
static_assert(kPoolBlockBytes + sizeof(PoolBlock) <= kSmallBlock, "a piece fits any block");

unsigned char* pieces_of(PoolBlock* block) {
    return reinterpret_cast<unsigned char*>(block + 1);
}

PoolBlock* make_block(size_t blocks_made) {
    bool large = blocks_made >= kSmallBlocks;
    size_t size = large ? kLargeBlock : kSmallBlock;
    void* memory = large ? take_huge_block() : allocate_or_end(size, "words and phrases");
    PoolBlock* block = static_cast<PoolBlock*>(memory);
    block->bytes = size - sizeof(PoolBlock);
    return block;
}
}  // namespace

void* pool_take_from_new_block(Pool& pool, size_t size) {
    PoolBlock* block = make_block(pool.blocks_made++);
    block->next = pool.blocks;
    pool.blocks = block;
    unsigned char* pieces = pieces_of(block);
    POOL_MARK_FREE(pieces, block->bytes);
    pool.unused = pieces + size;
    pool.end = pieces + block->bytes;
    POOL_MARK_USED(pieces, size);
    return pieces;
}

void pool_release(Pool& pool) {
    check_owner(*pool.owner, "pool_release");
    while (pool.blocks != nullptr) {
        PoolBlock* next = pool.blocks->next;
        // The system's allocator owns the bytes again, as it handed them out.
        POOL_MARK_USED(pieces_of(pool.blocks), pool.blocks->bytes);
        std::free(pool.blocks);
        pool.blocks = next;
    }
    pool = Pool{pool.owner};
}

void pool_release_at_exit(Pool& pool) {
    if (pool.live == 0) {
        pool_release(pool);
    } else {
        pool = Pool{pool.owner};
    }
}

namespace {
// Asks the system to back `bytes` at `memory` (aligned to kLargeBlock) with huge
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

// `bytes` (a multiple of kLargeBlock) aligned to kLargeBlock, with huge pages; null
// when `may_fail` and the system has none (see try_allocate_aligned).
void* huge_page_memory(size_t bytes, const char* what, bool may_fail) {
    void* memory = may_fail ? try_allocate_aligned(kLargeBlock, bytes, what)
                            : allocate_aligned_or_end(kLargeBlock, bytes, what);
    return with_huge_pages(memory, bytes);
}
}  // namespace

void* large_alloc(size_t bytes, size_t alignment, const char* what, bool may_fail) {
    if (bytes < kLargeBlock) {
        if (alignment < alignof(std::max_align_t)) alignment = alignof(std::max_align_t);
        size_t rounded = (bytes + alignment - 1) & ~(alignment - 1);
        if (rounded == 0) rounded = alignment;
        return may_fail ? try_allocate_aligned(alignment, rounded, what)
                        : allocate_aligned_or_end(alignment, rounded, what);
    }
    return huge_page_memory((bytes + kLargeBlock - 1) & ~(kLargeBlock - 1), what, may_fail);
}

void large_free(void* memory, size_t) {
    std::free(memory);
}

namespace {
// The reserve: blocks whose pages were all touched, and how many blocks were taken
// since it was last filled.
std::mutex reserve_mutex;
std::vector<void*> ready_blocks;
size_t taken_since_filled = 0;

void* make_huge_block() {
    return huge_page_memory(kHugeBlockBytes, "the fact tree", false);
}
}  // namespace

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
    return make_huge_block();
}

void ready_huge_blocks() {
    for (;;) {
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
            with_huge_pages(std::aligned_alloc(kLargeBlock, kHugeBlockBytes), kHugeBlockBytes);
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
