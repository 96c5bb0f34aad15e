// Huge blocks: memory in blocks of kHugeBlockBytes aligned to their size, which the
// system is asked to back with one huge page each, so that a structure of hundreds
// of megabytes costs hundreds of page faults and seldom misses the address cache.
// Every block of the program aligned to its size comes from here: the pools' large
// blocks, the node store's blocks of chunks, the large arrays. A block is the system
// allocator's, given back with std::free.
//
// Page-fault warming: take_huge_block gives a block of a small reserve when one is
// ready, and otherwise one made now, whose pages fault as they are first touched.
// ready_huge_blocks fills the reserve, from any thread: a thread with time to spare
// takes the page faults (and the zeroing of the pages) of the blocks that a busier
// one will take, as a reading's phrase-storing thread does for the thread that
// stores its facts. The reserve holds at most kHugeBlocksReady blocks, and is filled
// only while blocks are being taken.
#pragma once

#include <cstddef>

constexpr size_t kHugeBlockBytes = size_t{1} << 21;
constexpr size_t kHugeBlocksReady = 2;

// A block of the reserve, or one made now. When the system has no memory left it
// spends a reading's reserve or ends the run (out_of_memory.h).
void* take_huge_block();
// A block aligned as a huge block but left to small pages: for the first block of a
// structure that takes huge blocks after it, so that a small one costs small pages.
// `what` names it when memory runs out, as for take_huge_block.
void* take_small_page_block(const char* what);

// Fills the reserve while blocks are being taken; readies fewer, or none, when the
// system has no memory for them or a reading ran short of it (memory_short).
void ready_huge_blocks();
// Gives the blocks of the reserve back to the system: for the end of the work that
// had them readied.
void release_ready_huge_blocks();
// How many blocks the reserve holds.
size_t huge_blocks_ready();

// `bytes` (a multiple of kHugeBlockBytes) aligned to kHugeBlockBytes, with huge
// pages; for the large arrays (large_array.h). When the system has no memory left it
// gives null if `may_fail` (see try_allocate_aligned), and otherwise spends a
// reading's reserve or ends the run.
void* huge_page_memory(size_t bytes, const char* what, bool may_fail);
