// Pool: taking blocks from the system and giving them back.
#include "pool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

// A block's header; its `size` bytes of pieces follow it, 16-aligned.
struct PoolBlock {
    PoolBlock* next;  // the block made before this one
    size_t size;
};
static_assert(sizeof(PoolBlock) == 16, "the pieces stay 16-aligned");

namespace {
unsigned char* bytes_of(PoolBlock* block) {
    return reinterpret_cast<unsigned char*>(block + 1);
}

// A new block of `total` bytes with its header, from the system's allocator (so that
// a leak checker sees it); a large one aligned to its size and offered huge pages.
PoolBlock* allocate_block(size_t total) {
    void* memory = nullptr;
    if (total == kPoolLargeBlock) {
        memory = std::aligned_alloc(kPoolLargeBlock, kPoolLargeBlock);
#if defined(MADV_HUGEPAGE)
        if (memory != nullptr) madvise(memory, kPoolLargeBlock, MADV_HUGEPAGE);
#endif
    } else {
        memory = std::malloc(total);
    }
    if (memory == nullptr) std::abort();  // out of memory: nothing sensible is left to do
    PoolBlock* block = new (memory) PoolBlock;
    block->size = total - sizeof(PoolBlock);
    return block;
}
}  // namespace

void* pool_take_from_new_block(Pool& pool, size_t size) {
    size_t total =
        pool.block_bytes < kPoolLargeAfter ? kPoolBlockBytes + sizeof(PoolBlock) : kPoolLargeBlock;
    PoolBlock* block = allocate_block(total);
    pool.block_bytes += total;
    block->next = pool.blocks;
    pool.blocks = block;
    unsigned char* bytes = bytes_of(block);
    POOL_MARK_FREE(bytes, block->size);
    pool.unused = bytes + size;
    pool.end = bytes + block->size;
    POOL_MARK_USED(bytes, size);
    return bytes;
}

void pool_release(Pool& pool) {
    while (pool.blocks != nullptr) {
        PoolBlock* next = pool.blocks->next;
        // The system's allocator owns the bytes again, as it handed them out.
        POOL_MARK_USED(bytes_of(pool.blocks), pool.blocks->size);
        std::free(pool.blocks);
        pool.blocks = next;
    }
    pool = Pool{};
}

void pool_release_at_exit(Pool& pool) {
    if (pool.live == 0) {
        pool_release(pool);
    } else {
        pool = Pool{};
    }
}
