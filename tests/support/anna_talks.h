// Short in-process conversations of anna's checked against what they print: the
// lines typed after the name, "bye ." added, and what is printed after the name
// prompt. Each starts without the memory.ia an earlier one saved.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "support/test_support.h"

struct AnnaTalk {
    const char* typed;
    const char* printed;
};

// What a conversation of anna's prints after the name prompt for `typed`.
inline std::string talk_as_anna(const std::string& typed) {
    std::remove("memory.ia");
    std::string printed = converse("anna\n" + typed + "\nbye .\n");
    const std::string start = "\nYour name:\n";
    return printed.rfind(start, 0) == 0 ? printed.substr(start.size()) : printed;
}

inline void expect_anna_talks(const AnnaTalk* talks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        std::string got = talk_as_anna(talks[i].typed);
        EXPECT_EQ(got, talks[i].printed) << talks[i].typed << "\ngot:\n" << visible(got);
    }
}
