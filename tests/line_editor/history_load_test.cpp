// What of the history file is loaded at start: only a regular file, never through a
// link or by waiting on a pipe, and only its end, in whole lines, however large the
// file or its lines are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "io/line_editor.h"

namespace {

const std::string kMark = "_HiStOrY_V2_\n";

// `count` lines "line N", numbered from `first`.
std::string numbered_lines(int first, int count) {
    std::string lines;
    for (int number = first; number < first + count; ++number) {
        lines += "line\\040" + std::to_string(number) + "\n";
    }
    return lines;
}

void write_bytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// A line that exactly fills the bytes read from the end, and the mark beside it.
const size_t kBound = kHistoryBytes;
const std::string kLastLines = std::string(kBound - 6, 'y') + "\nlast\n";  // kBound bytes

TEST(HistoryLoad, KeepsOnlyTheEndOfARegularFileInWholeLines) {
    struct Case {
        const char* what;
        void (*make)();    // makes "history" in a fresh directory
        std::string want;  // what is loaded
    };
    const Case cases[] = {
        {"no file", [] {}, ""},
        {"a short history", [] { write_bytes("history", kMark + "anna\nbye .\n"); },
         kMark + "anna\nbye .\n"},
        {"the last line without its line end",
         [] { write_bytes("history", kMark + "anna\nbye ."); }, kMark + "anna\nbye ."},
        {"no mark of the format", [] { write_bytes("history", "anna\nbye .\n"); }, ""},
        {"more lines than are kept: the latest",
         [] { write_bytes("history", kMark + numbered_lines(0, kHistoryLines + 500)); },
         kMark + numbered_lines(500, kHistoryLines)},
        {"the bound falls at a line's start: that line is kept",
         [] { write_bytes("history", kMark + "old\n" + kLastLines); }, kMark + kLastLines},
        {"the bound cuts a line: it is left out whole",
         [] { write_bytes("history", kMark + "old\nz" + kLastLines); }, kMark + "last\n"},
        {"one line of 3 MB, then a short one",
         [] { write_bytes("history", kMark + std::string(3 * kBound, 'x') + "\nlast\n"); },
         kMark + "last\n"},
        {"a link to a history",
         [] {
             write_bytes("real", kMark + "anna\n");
             ASSERT_EQ(symlink("real", "history"), 0);
         },
         ""},
        {"a link to /dev/zero", [] { ASSERT_EQ(symlink("/dev/zero", "history"), 0); }, ""},
        {"a named pipe without a writer", [] { ASSERT_EQ(mkfifo("history", 0644), 0); }, ""},
        {"a directory", [] { ASSERT_EQ(mkdir("history", 0755), 0); }, ""},
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char name[] = "/tmp/factchat-history-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        std::filesystem::current_path(name);
        c.make();
        std::string loaded = history_to_load("history");
        EXPECT_EQ(loaded.size(), c.want.size());
        EXPECT_TRUE(loaded == c.want) << loaded.substr(0, 200);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(name);
    }
}

}  // namespace
