// Pool: taking blocks from the system and giving them back. A small pool takes
// blocks of 64 KiB; once it holds kSmallBlocks of them it takes huge blocks of 2 MiB
// (huge_blocks.h): a pool of hundreds of megabytes then costs the process hundreds
// of page faults, not tens of thousands.
#include "pool.h"

#include <cstdlib>

#include "system_memory/huge_blocks.h"
#include "system_memory/out_of_memory.h"

struct PoolBlock {
    PoolBlock* next;  // the block made before this one
    size_t bytes;     // bytes of pieces, which follow this header
};
static_assert(sizeof(PoolBlock) % 16 == 0, "pieces stay 16-aligned");

namespace {
constexpr size_t kSmallBlock = size_t{1} << 16;
constexpr size_t kSmallBlocks = 32;
static_assert(kPoolBlockBytes + sizeof(PoolBlock) <= kSmallBlock, "a piece fits any block");

unsigned char* pieces_of(PoolBlock* block) {
    return reinterpret_cast<unsigned char*>(block + 1);
}

PoolBlock* make_block(size_t blocks_made) {
    bool large = blocks_made >= kSmallBlocks;
    size_t size = large ? kHugeBlockBytes : kSmallBlock;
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
    MEMORY_MARK_FREE(pieces, block->bytes);
    pool.unused = pieces + size;
    pool.end = pieces + block->bytes;
    MEMORY_MARK_USED(pieces, size);
    return pieces;
}

void pool_release(Pool& pool) {
    while (pool.blocks != nullptr) {
        PoolBlock* next = pool.blocks->next;
        // The system's allocator owns the bytes again, as it handed them out.
        MEMORY_MARK_USED(pieces_of(pool.blocks), pool.blocks->bytes);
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
