// Pool: taking blocks from the system and giving them back.
#include "pool.h"

#include <cstdlib>

struct PoolBlock {
    PoolBlock* next;  // the block made before this one
    uint64_t spare;   // keeps the pieces 16-aligned
    alignas(16) unsigned char bytes[kPoolBlockBytes];
};

void* pool_take_from_new_block(Pool& pool, size_t size) {
    PoolBlock* block = static_cast<PoolBlock*>(std::malloc(sizeof(PoolBlock)));
    if (block == nullptr) std::abort();  // out of memory: nothing sensible is left to do
    block->next = pool.blocks;
    pool.blocks = block;
    POOL_MARK_FREE(block->bytes, sizeof block->bytes);
    pool.unused = block->bytes + size;
    pool.end = block->bytes + sizeof block->bytes;
    POOL_MARK_USED(block->bytes, size);
    return block->bytes;
}

void pool_release(Pool& pool) {
    while (pool.blocks != nullptr) {
        PoolBlock* next = pool.blocks->next;
        // The system's allocator owns the bytes again, as it handed them out.
        POOL_MARK_USED(pool.blocks->bytes, sizeof pool.blocks->bytes);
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
