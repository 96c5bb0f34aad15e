// Running out of memory, for real: the real executable under a limit of its
// address space (RLIMIT_AS), where the system's allocator gives null as it does when
// the memory is gone. A reading that runs out stops, keeping what it learnt, and the
// run goes on and saves; anywhere else the run ends at once with one line on
// standard error and a status of its own, leaving memory.ia as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "conversation/exit_status.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMB = size_t{1} << 20;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    defined(FACTCHAT_UNDER_VALGRIND)
// The sanitizer's shadow memory, and valgrind's own, do not fit an address-space
// limit.
constexpr bool kLimitsFit = false;
#else
constexpr bool kLimitsFit = true;
#endif

// The facts of a memory file, one line each as factchat-export writes them in JSON,
// without their judgement: a reading that stopped early missed the judgements of
// later sentences.
std::set<std::string> facts_of(const std::string& memory_file) {
    ProgramRun run =
        run_with_arguments(FACTCHAT_EXPORT_BINARY, {"--format", "json", memory_file}, "");
    EXPECT_EQ(run.status, 0) << run.err;
    std::set<std::string> facts;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == ',') line.pop_back();  // every fact but the last
        size_t good = line.find(", \"good\": ");
        if (good == std::string::npos) continue;
        size_t end = line.find(',', good + 2);
        facts.insert(line.substr(0, good) + line.substr(end));
    }
    return facts;
}

// A directory with the shipped lexicon, a text of 40 MB from tools/make_text.py, and
// the memory file that reading the whole of it saves, shared by the cases below.
class OutOfMemory : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!kLimitsFit) return;
        char pattern[] = "/tmp/factchat-memory-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        shared_ = made;
        std::string command =
            "python3 '" FACTCHAT_SOURCE_DIR "/tools/make_text.py' 40 > '" + shared_ + "/text.txt'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::copy_file(FACTCHAT_SOURCE_DIR "/data/verbs.ia", shared_ + "/verbs.ia");
        ScratchDirectory scratch;
        fs::copy_file(shared_ + "/verbs.ia", "verbs.ia");
        fs::create_symlink(shared_ + "/text.txt", "text.txt");
        ProgramRun whole = run_with_arguments(
            FACTCHAT_BINARY, {}, "anna\njohn is happy .\nread a file . text.txt\nbye .\n");
        ASSERT_EQ(whole.status, kExitNormal) << whole.err;
        fs::copy_file("memory.ia", shared_ + "/memory.ia");
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!shared_.empty()) fs::remove_all(shared_, ignored);
    }
    void SetUp() override {
        if (!kLimitsFit) {
            GTEST_SKIP() << "the sanitizer's shadow memory, or valgrind's own, does not fit an "
                            "address-space limit";
        }
        fs::copy_file(shared_ + "/verbs.ia", "verbs.ia");
        fs::create_symlink(shared_ + "/text.txt", "text.txt");
    }
    static std::string shared_;
    ScratchDirectory scratch_;
};
std::string OutOfMemory::shared_;

// Under 250 MB the 40 MB text does not fit: the reading stops, keeping what it
// learnt, one line says so, the conversation goes on, and bye . saves the facts
// typed before and after it with those learnt. The run ends with the status of its
// own; the memory saved loads whole.
TEST_F(OutOfMemory, AReadingThatRunsOutStopsAndTheRunSaves) {
    ProgramRun run = run_with_arguments(
        FACTCHAT_BINARY, {},
        "anna\njohn is happy .\nread a file . text.txt\nmary is sad .\nbye .\n", {}, 250 * kMB);
    EXPECT_EQ(run.status, kExitOutOfMemory);
    const std::string prefix = "factchat: out of memory for ";
    const std::string suffix =
        " while reading text.txt; the reading stopped, keeping what was learnt\n";
    EXPECT_EQ(run.err.compare(0, prefix.size(), prefix), 0) << run.err;
    ASSERT_GT(run.err.size(), suffix.size());
    EXPECT_EQ(run.err.substr(run.err.size() - suffix.size()), suffix) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(temporaries(), "");
    EXPECT_FALSE(file_exists("memory.ia.bak"));

    const std::set<std::string> kept = facts_of("memory.ia");
    const std::set<std::string> whole = facts_of(shared_ + "/memory.ia");
    EXPECT_GT(kept.size(), 10000u);
    EXPECT_LT(kept.size(), whole.size());
    size_t typed = 0, foreign = 0;
    for (const std::string& fact : kept) {
        if (fact.find("\"subject\": [\"mary\"], \"verb\": [\"is\"], \"object\": [\"sad\"]") !=
            std::string::npos) {
            ++typed;
        } else if (whole.count(fact) == 0) {
            ++foreign;
        }
    }
    EXPECT_EQ(typed, 1u) << "the fact typed after the reading";
    EXPECT_EQ(foreign, 0u) << "every other fact is one that the whole reading learns";
    EXPECT_NE(read_file("memory.ia").find("\njohn\n"), std::string::npos);

    const std::string saved = read_file("memory.ia");
    ProgramRun next = run_with_arguments(FACTCHAT_BINARY, {}, "anna\nbye .\n");
    EXPECT_EQ(next.status, kExitNormal) << next.err;
    EXPECT_EQ(read_file("memory.ia"), saved);
}

// The same with the text cut by grammar, whose second stage runs on the thread that
// stores the phrases: the reading stops, keeping only facts that the whole reading
// by grammar learns.
TEST_F(OutOfMemory, AReadingByGrammarThatRunsOutStopsAndTheRunSaves) {
    for (const char* name : {"forms.ia", "tags.ia"})
        fs::copy_file(std::string(FACTCHAT_SOURCE_DIR "/data/") + name, name);
    const std::string typed = "anna\njohn is happy .\nread a file . text.txt\nbye .\n";
    ProgramRun whole = run_with_arguments(FACTCHAT_BINARY, {"--natural"}, typed);
    ASSERT_EQ(whole.status, kExitNormal) << whole.err;
    fs::rename("memory.ia", "whole.ia");
    ProgramRun run = run_with_arguments(FACTCHAT_BINARY, {"--natural"}, typed, {}, 250 * kMB);
    EXPECT_EQ(run.status, kExitOutOfMemory);
    const std::string suffix =
        " while reading text.txt; the reading stopped, keeping what was learnt\n";
    ASSERT_GT(run.err.size(), suffix.size());
    EXPECT_EQ(run.err.substr(run.err.size() - suffix.size()), suffix) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(temporaries(), "");
    const std::set<std::string> kept = facts_of("memory.ia");
    const std::set<std::string> all = facts_of("whole.ia");
    EXPECT_GT(kept.size(), 10000u);
    EXPECT_LT(kept.size(), all.size());
    size_t foreign = 0;
    for (const std::string& fact : kept) foreign += all.count(fact) == 0;
    EXPECT_EQ(foreign, 0u) << "every fact is one that the whole reading learns";
    const std::string saved = read_file("memory.ia");
    ProgramRun next = run_with_arguments(FACTCHAT_BINARY, {}, "anna\nbye .\n");
    EXPECT_EQ(next.status, kExitNormal) << next.err;
    EXPECT_EQ(read_file("memory.ia"), saved);
}

// Out of memory anywhere else ends the run at once: a memory.ia that does not fit
// is named by no line but the one that says what ran out, it stays byte for byte
// with no .bak and no temporary, and nothing after the name is printed.
TEST_F(OutOfMemory, RunningOutOutsideAReadingEndsTheRunAndChangesNoFile) {
    fs::copy_file(shared_ + "/memory.ia", "memory.ia");
    ProgramRun run =
        run_with_arguments(FACTCHAT_BINARY, {}, "anna\nmary is sad .\nbye .\n", {}, 120 * kMB);
    EXPECT_EQ(run.status, kExitOutOfMemory);
    const std::string prefix = "factchat: out of memory for ";
    const std::string suffix = "; the run ends here, and nothing more is saved\n";
    EXPECT_EQ(run.err.compare(0, prefix.size(), prefix), 0) << run.err;
    ASSERT_GT(run.err.size(), suffix.size());
    EXPECT_EQ(run.err.substr(run.err.size() - suffix.size()), suffix) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out.substr(run.out.size() - std::min<size_t>(run.out.size(), 12)),
              "\nYour name:\n");
    EXPECT_TRUE(read_file("memory.ia") == read_file(shared_ + "/memory.ia"));
    EXPECT_FALSE(file_exists("memory.ia.bak"));
    EXPECT_EQ(temporaries(), "");
}

}  // namespace
