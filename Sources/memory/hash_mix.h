// Hash mixing: the one thorough 64-bit mix that the phrase table's hashes end with
// and the fact index's keys are made with. Private to memory/.
#pragma once

#include <cstdint>

// Every bit of `x` moves every bit of the result (the finaliser of MurmurHash3).
constexpr uint64_t mix_bits(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
