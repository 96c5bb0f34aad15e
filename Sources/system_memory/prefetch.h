// Prefetching: starting to fetch memory that is about to be read, so that several
// reads wait for memory together rather than one after another. Every fetch ahead of
// the program goes through here.
#pragma once

// Starts fetching the cache line that holds `address`, for reading. Changes nothing,
// and an address that is not mapped (or null) is no fault. Always inlined: GCC takes
// a function that does nothing but fetch for one without effects, and drops its calls.
[[gnu::always_inline]] inline void prefetch(const void* address) {
    __builtin_prefetch(address);
}
