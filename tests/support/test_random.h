// A small random generator for tests: the same numbers from the same seed on every
// machine and standard library, so that a failing case can be made again.
#pragma once

#include <cstdint>

struct TestRandom {
    uint32_t state;

    // The next number of the sequence, all 32 bits.
    uint32_t next() {
        state = state * 1103515245u + 12345u;
        return state;
    }
    // A number below `bound`, from bits that vary more than the lowest.
    uint32_t below(uint32_t bound) { return (next() >> 8) % bound; }
};
