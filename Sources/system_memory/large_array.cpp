// Large arrays: small ones from the allocator, large ones in whole huge blocks.
#include "large_array.h"

#include <cstdlib>

#include "system_memory/huge_blocks.h"
#include "system_memory/out_of_memory.h"

void* large_alloc(size_t bytes, size_t alignment, const char* what, bool may_fail) {
    if (bytes < kHugeBlockBytes) {
        if (alignment < alignof(std::max_align_t)) alignment = alignof(std::max_align_t);
        size_t rounded = (bytes + alignment - 1) & ~(alignment - 1);
        if (rounded == 0) rounded = alignment;
        return may_fail ? try_allocate_aligned(alignment, rounded, what)
                        : allocate_aligned_or_end(alignment, rounded, what);
    }
    return huge_page_memory((bytes + kHugeBlockBytes - 1) & ~(kHugeBlockBytes - 1), what, may_fail);
}

void large_free(void* memory, size_t) {
    std::free(memory);
}
