// Pool: small pieces of memory carved one after another from large blocks, for what
// the program makes by the million (Words, the phrase table's records), so that a
// piece costs its own bytes and no allocator header. A piece goes back singly onto
// the pool's list of given-back pieces, which pool_take hands out first, or together
// with every other piece when the blocks are released. A pool is one thread's at a
// time: its user checks which (io/thread_ownership.h).
//
// Under AddressSanitizer the pool tells the sanitizer which bytes are free
// (asan_marks.h): every byte of a block that is not handed out is poisoned.
#pragma once

#include <cstddef>

#include "system_memory/asan_marks.h"

struct PoolBlock;  // a block's header; the bytes of its pieces follow it

// Invariants: pieces lie in `blocks`; the bytes of the newest block from `unused` to
// `end` were never handed out; `given_back` chains pieces through their first 8 bytes.
struct Pool {
    PoolBlock* blocks = nullptr;      // every block, newest first
    unsigned char* unused = nullptr;  // the newest block's first byte never handed out
    unsigned char* end = nullptr;     // the end of the newest block
    void* given_back = nullptr;       // pieces given back, most recent first
    size_t live = 0;                  // pieces handed out and not given back
    size_t blocks_made = 0;           // blocks taken since the pool was last empty
};

// The largest piece a pool hands out.
constexpr size_t kPoolBlockBytes = (size_t{1} << 16) - 32;

// Starts a new block and takes `size` bytes from it; pool_take's slow path.
void* pool_take_from_new_block(Pool& pool, size_t size);

// A piece of `size` bytes, 8-aligned, whose bytes are unspecified. `size` must be a
// multiple of 8 and at most kPoolBlockBytes. The piece given back most recently comes
// first, so a pool whose pieces are given back must hand out pieces of one size only.
// When the system has no memory left, it spends a reading's reserve or ends the run
// (out_of_memory.h).
inline void* pool_take(Pool& pool, size_t size) {
    ++pool.live;
    void* piece = pool.given_back;
    if (piece != nullptr) {
        MEMORY_MARK_USED(piece, size);
        pool.given_back = *static_cast<void**>(piece);
        return piece;
    }
    if (static_cast<size_t>(pool.end - pool.unused) < size) {
        return pool_take_from_new_block(pool, size);
    }
    piece = pool.unused;
    pool.unused += size;
    MEMORY_MARK_USED(piece, size);
    return piece;
}

// Gives back a piece of `size` bytes taken from this pool, for a later pool_take; the
// piece may not be read or written any more.
inline void pool_give_back(Pool& pool, void* piece, size_t size) {
    --pool.live;
    *static_cast<void**>(piece) = pool.given_back;
    pool.given_back = piece;
    MEMORY_MARK_FREE(piece, size);
}

// Gives every block back to the system, with every piece still handed out: those
// dangle afterwards. The pool is empty and works again.
void pool_release(Pool& pool);

// At the end of the process: releases the blocks when no piece is live; otherwise
// forgets them without releasing them, so that a leak checker reports the blocks of
// pieces that nothing points at any more.
void pool_release_at_exit(Pool& pool);
