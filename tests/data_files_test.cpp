// Data files and inputs release what they hold on every path out of a scope: an
// unfinished temporary is removed, an input's own descriptor is closed, and a
// descriptor an input was only lent stays open.
#include "io/data_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace {

bool is_open(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

TEST(DataFiles, ATemporaryLeftUnfinishedIsClosedAndRemoved) {
    ScratchDirectory directory;
    write_file("memory.ia", "old");
    int fd = -1;
    {
        AtomicFile file;
        ASSERT_EQ(begin_atomic_file(file, "memory.ia"), 1);
        file.sink.append("new");
        fd = file.sink.fd;
        EXPECT_NE(temporaries(), "");
    }
    EXPECT_FALSE(is_open(fd));
    EXPECT_EQ(temporaries(), "");
    EXPECT_EQ(read_file("memory.ia"), "old");

    {
        AtomicFile file;
        ASSERT_EQ(begin_atomic_file(file, "memory.ia"), 1);
        file.sink.append("new");
        EXPECT_EQ(finish_atomic_file(file), 1);
    }
    EXPECT_EQ(temporaries(), "");
    EXPECT_EQ(read_file("memory.ia"), "new");  // a finished file is left in place
}

TEST(DataFiles, AnInputClosesTheDescriptorItOpenedAndOnlyThat) {
    ScratchDirectory directory;
    write_file("a.ia", "alpha");
    write_file("b.ia", "beta");
    char token[20];
    int first = -1, second = -1;
    {
        Input input;
        ASSERT_EQ(open_file_input(input, "a.ia"), 1);
        first = input.fd;
        EXPECT_EQ(read_token(input, token, sizeof token), 5);
        ASSERT_EQ(open_file_input(input, "b.ia"), 1);  // the first file is released
        second = input.fd;
        EXPECT_FALSE(is_open(first));
        EXPECT_EQ(read_token(input, token, sizeof token), 4);
        EXPECT_EQ(std::string(token), "beta");
        EXPECT_EQ(open_file_input(input, "missing.ia"), 0);  // left as it was
        EXPECT_EQ(input.fd, second);
    }
    EXPECT_FALSE(is_open(second));

    int lent = open("a.ia", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lent, 0);
    {
        Input input;
        open_fd_input(input, lent);
        EXPECT_EQ(read_token(input, token, sizeof token), 5);
    }
    EXPECT_TRUE(is_open(lent));
    close(lent);
}

// A name typed at a terminal may start with "~/", which stands for the home
// directory as in a shell; nothing else about the name changes.
TEST(DataFiles, AHomeAtTheStartOfANameIsExpanded) {
    const char* home = std::getenv("HOME");
    const std::string kept = home != nullptr ? home : "";
    ASSERT_EQ(setenv("HOME", "/home/anna", 1), 0);
    struct Case {
        const char* typed;
        const char* want;
    };
    const Case cases[] = {
        {"~/notes.txt", "/home/anna/notes.txt"},
        {"~/", "/home/anna/"},
        {"~", "~"},
        {"~anna/notes.txt", "~anna/notes.txt"},
        {"notes/~/a.txt", "notes/~/a.txt"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_home(c.typed), c.want) << c.typed;
    // Without HOME, the home that the password database gives.
    ASSERT_EQ(setenv("HOME", "", 1), 0);
    const struct passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(expand_home("~/a.txt"), std::string(user->pw_dir) + "/a.txt");
    if (home != nullptr) {
        setenv("HOME", kept.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

}  // namespace
