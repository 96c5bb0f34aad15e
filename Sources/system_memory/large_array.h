// Large arrays: memory for an array that may grow to many megabytes (a hash table's
// slots, say). From 2 MiB on, it is huge-block memory (huge_blocks.h), so that random
// reads across it seldom miss the address cache; smaller ones come from the
// allocator, aligned to their items.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// `bytes` aligned to `alignment` (a power of two). When the system has no memory
// left it gives null if `may_fail` (see try_allocate_aligned, out_of_memory.h), and
// otherwise spends a reading's reserve or ends the run; `what` names what the memory
// is for. The bytes are unspecified; give them back with large_free and the same size.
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
