// AddressSanitizer marks: telling the sanitizer which bytes of the memory that the
// program carves up itself (the pools, the node store) are free, so that a read or
// write of a piece after it was given back, or past its end, is reported as it would
// be for malloc. Other builds compile the marks away and need no sanitizer header.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define FACTCHAT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FACTCHAT_ASAN 1
#endif
#endif

#if defined(FACTCHAT_ASAN)
#include <sanitizer/asan_interface.h>
#define MEMORY_MARK_FREE(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define MEMORY_MARK_USED(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define MEMORY_MARK_FREE(address, size) ((void)(address), (void)(size))
#define MEMORY_MARK_USED(address, size) ((void)(address), (void)(size))
#endif
