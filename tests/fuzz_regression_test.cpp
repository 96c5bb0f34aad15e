// Inputs that the fuzz targets found to break an invariant, replayed as whole runs.
// Each fixture is placed as the data file its target fuzzes; a run that loads it
// and says bye must end with status 1, and the files it saves must be taken as
// whole by the next run and come out of it byte for byte the same.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/test_support.h"

namespace {

std::string fixture(const char* name) {
    return read_file(std::string(FACTCHAT_SOURCE_DIR) + "/tests/data/fuzz/" + name);
}

struct Finding {
    const char* fixture;  // under tests/data/fuzz/
    const char* placed_as;
    const char* session;  // the console input of the first run
    const char* why;      // what went wrong before the fix
};

const Finding kFindings[] = {
    {"load_memory/nul_word", "memory.ia", "anna bye .\n",
     "a word starting with NUL was saved as an empty line and lost on the next load"},
    {"load_memory/largest_number_shared", "memory.ia", "anna bye .\n",
     "beside a fact at the largest number the counter moved on each load after a renumbering"},
    {"load_memory/number_met_twice", "memory.ia", "anna bye .\n",
     "a number that a fact met twice had given up still counted as the highest"},
    {"load_rules/nul_keys", "spdans.ia", "anna bye .\n",
     "keys made of NUL bytes were saved as empty lines and lost on the next load"},
    {"text_reader/nul_subject", "notes.txt", "anna read a file . notes.txt bye .\n",
     "a NUL byte read from a text file became an empty subject word"},
};

TEST(FuzzRegression, SavedFilesSurviveTheNextRunUnchanged) {
    const char* const kDataFiles[] = {"memory.ia", "commands.ia", "spdans.ia"};
    for (const Finding& finding : kFindings) {
        SCOPED_TRACE(finding.fixture);
        ScratchDirectory scratch;
        std::string bytes = fixture(finding.fixture);
        ASSERT_FALSE(bytes.empty());
        write_file("verbs.ia", kTestVerbs);
        write_file(finding.placed_as, bytes);

        int status = 0;
        converse(finding.session, &status);
        EXPECT_EQ(status, 1);
        std::string saved[3];
        for (int i = 0; i < 3; ++i) {
            saved[i] = read_file(kDataFiles[i]);
            std::remove((std::string(kDataFiles[i]) + ".bak").c_str());
        }

        converse("anna bye .\n", &status);
        EXPECT_EQ(status, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read_file(kDataFiles[i]), saved[i])
                << kDataFiles[i] << ": " << finding.why << "\n"
                << visible(saved[i]);
            EXPECT_FALSE(file_exists(std::string(kDataFiles[i]) + ".bak"))
                << kDataFiles[i] << " was taken as damaged: " << finding.why;
        }
    }
}

// Runs the real program on `input` in a child that is stopped after 30 seconds and,
// outside the sanitizer build (whose shadow memory needs the address space), may
// not map more than 2 GB. Gives the exit status, or minus the signal that ended it.
int run_bounded(const std::string& input) {
    write_file(".stdin", input);
    pid_t child = fork();
    if (child == 0) {
        if (!freopen(".stdin", "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(120);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        struct rlimit limit = {rlim_t{2} << 30, rlim_t{2} << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
        alarm(30);
        char program[] = FACTCHAT_BINARY;
        char* arguments[] = {program, nullptr};
        execv(program, arguments);
        _exit(121);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::remove(".stdin");
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// Two pronouns in a sentence's subject copied the subject twice, so it doubled from
// sentence to sentence: a page of input asked for more memory than any machine has.
TEST(FuzzRegression, PronounsCannotDoubleTheSubject) {
    struct Case {
        const char* fixture;
        const char* placed_as;  // null: the fixture is the console input
        const char* session;
    };
    const Case cases[] = {
        {"dialogue/pronoun_doubling", nullptr, nullptr},
        {"text_reader/pronoun_doubling", "notes.txt", "anna read a file . notes.txt bye .\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDirectory scratch;
        write_file("verbs.ia", kTestVerbs);
        std::string bytes = fixture(c.fixture);
        ASSERT_FALSE(bytes.empty());
        if (c.placed_as != nullptr) write_file(c.placed_as, bytes);
        EXPECT_EQ(run_bounded(c.placed_as != nullptr ? c.session : bytes), 1);
        // What is learnt stays in proportion to the input.
        EXPECT_LT(read_file("memory.ia").size(), 200 * bytes.size());
    }
}

}  // namespace
