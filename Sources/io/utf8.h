// UTF-8: recognising one well-formed character, for cutting tokens without
// splitting a character and for showing or exporting bytes that are not UTF-8.
#pragma once

#include <cstddef>

// Length of the UTF-8 sequence at the start of `bytes`, of which `size` (at least
// 1) are available: 1 for an ASCII byte, 2 to 4 for a well-formed multi-byte
// sequence, 0 when none starts there (a stray continuation byte, an over-long form,
// a surrogate, a code point past U+10FFFF, or a sequence cut short by `size`).
// `code` receives the code point when the result is not 0 and `code` is not null.
size_t utf8_sequence_length(const unsigned char* bytes, size_t size, unsigned* code = nullptr);
