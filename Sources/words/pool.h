// Pool: small pieces of memory carved one after another from large blocks, for what
// the program makes by the million (Words, the fact tree's nodes), so that a piece
// costs its own bytes and no allocator header. A piece goes back singly onto the
// pool's list of given-back pieces, which pool_take hands out first, or together
// with every other piece when the blocks are released.
//
// Under AddressSanitizer the pool tells the sanitizer which bytes are free: every
// byte of a block that is not handed out is poisoned, so a read or write of a piece
// after it was given back, or past its end, is reported as it would be for malloc.
// Other builds compile the telling away and need no sanitizer header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "io/thread_ownership.h"

#if defined(__SANITIZE_ADDRESS__)
#define FACTCHAT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FACTCHAT_ASAN 1
#endif
#endif

#if defined(FACTCHAT_ASAN)
#include <sanitizer/asan_interface.h>
#define POOL_MARK_FREE(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define POOL_MARK_USED(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POOL_MARK_FREE(address, size) ((void)(address), (void)(size))
#define POOL_MARK_USED(address, size) ((void)(address), (void)(size))
#endif

struct PoolBlock;  // a block's header; the bytes of its pieces follow it

// Invariants: pieces lie in `blocks`; the bytes of the newest block from `unused` to
// `end` were never handed out; `given_back` chains pieces through their first 8 bytes.
// Only the thread of `owner` takes, gives back and releases (io/thread_ownership.h).
struct Pool {
    ThreadOwner* owner;               // the owner of what the pool's pieces make up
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
// (io/out_of_memory.h).
inline void* pool_take(Pool& pool, size_t size) {
    check_owner(*pool.owner, "pool_take");
    ++pool.live;
    void* piece = pool.given_back;
    if (piece != nullptr) {
        POOL_MARK_USED(piece, size);
        pool.given_back = *static_cast<void**>(piece);
        return piece;
    }
    if (static_cast<size_t>(pool.end - pool.unused) < size) {
        return pool_take_from_new_block(pool, size);
    }
    piece = pool.unused;
    pool.unused += size;
    POOL_MARK_USED(piece, size);
    return piece;
}

// Gives back a piece of `size` bytes taken from this pool, for a later pool_take; the
// piece may not be read or written any more.
inline void pool_give_back(Pool& pool, void* piece, size_t size) {
    check_owner(*pool.owner, "pool_give_back");
    --pool.live;
    *static_cast<void**>(piece) = pool.given_back;
    pool.given_back = piece;
    POOL_MARK_FREE(piece, size);
}

// Gives every block back to the system, with every piece still handed out: those
// dangle afterwards. The pool is empty and works again.
void pool_release(Pool& pool);

// At the end of the process: releases the blocks when no piece is live; otherwise
// forgets them without releasing them, so that a leak checker reports the blocks of
// pieces that nothing points at any more.
void pool_release_at_exit(Pool& pool);

// Huge blocks: kHugeBlockBytes aligned to their size, which the system is asked to
// back with one huge page each. take_huge_block gives a block of the reserve when
// one is ready, and otherwise one made now, whose pages fault as they are first
// touched. The reserve is filled by ready_huge_blocks, from any thread: a thread
// with time to spare takes the page faults (and the zeroing of the pages) of the
// blocks that a busier one will take, as a reading's phrase-storing thread does for
// the thread that stores its facts. The reserve is small, never more than
// kHugeBlocksReady blocks, and filled only once blocks are being taken. A block is
// the system allocator's, given back with std::free. When the system has no memory
// left, take_huge_block spends a reading's reserve or ends the run
// (io/out_of_memory.h), and ready_huge_blocks readies fewer.
constexpr size_t kHugeBlockBytes = size_t{1} << 21;
constexpr size_t kHugeBlocksReady = 2;
void* take_huge_block();
void ready_huge_blocks();
// Gives the blocks of the reserve back to the system.
void release_ready_huge_blocks();
// How many blocks the reserve holds.
size_t huge_blocks_ready();

// Large arrays: memory for an array that may grow to many megabytes (a hash table's
// slots, say). From 2 MiB on, it is aligned to 2 MiB and the system is asked to back
// it with huge pages, so that random reads across it seldom miss the address cache;
// smaller ones from the allocator, aligned to `alignment` (a power of two). When the
// system has no memory left it gives null if `may_fail` (see try_allocate_aligned),
// and otherwise spends a reading's reserve or ends the run (io/out_of_memory.h);
// `what` names what the memory is for. The bytes are unspecified; give them back
// with large_free and the same size.
void* large_alloc(size_t bytes, size_t alignment, const char* what, bool may_fail);
void large_free(void* memory, size_t bytes);

// An array of large_alloc's memory that is made anew whole, never grown in place:
// for the tables that are made larger by making a new one. Owns its items; the
// items are plain bytes (trivially copyable), so nothing runs when they go.
template <typename T>
struct LargeArray {
    static_assert(std::is_trivially_copyable_v<T>, "items are plain bytes");
    T* items = nullptr;
    size_t count = 0;

    LargeArray() = default;
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;
    ~LargeArray() { release(); }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](size_t i) { return items[i]; }
    const T& operator[](size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    void release() {
        if (items != nullptr) large_free(items, count * sizeof(T));
        items = nullptr;
        count = 0;
    }
    void swap(LargeArray& other) {
        std::swap(items, other.items);
        std::swap(count, other.count);
    }
    // Releases what it held and holds `n` copies of `value`. When the system has no
    // memory left, try_make gives false and holds nothing; make spends the reserve or
    // ends the run.
    bool try_make(size_t n, const T& value, const char* what) { return fill(n, value, what, true); }
    void make(size_t n, const T& value, const char* what) { fill(n, value, what, false); }

  private:
    bool fill(size_t n, const T& value, const char* what, bool may_fail) {
        release();
        void* taken = large_alloc(n * sizeof(T), alignof(T), what, may_fail);
        if (taken == nullptr) return false;
        items = static_cast<T*>(taken);
        count = n;
        for (size_t i = 0; i < n; ++i) std::memcpy(&items[i], &value, sizeof(T));
        return true;
    }
};
