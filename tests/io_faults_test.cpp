// Faults of the disk, through the real executable with the fault shim preloaded
// (support/fault_shim.cpp): calls that fail on the files the program reads and
// writes. Each case checks what the run says on standard error, its exit status,
// and that no file that held something is lost or replaced by part of itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation/exit_status.h"
#include "support/test_support.h"

namespace {

const char kMemory[] = "3 @o john @v 1 0 is @a 0 0 0 0 happy @e";

// A run of the real program with the shim making the faults of `rules`.
ProgramRun run_with_faults(const std::string& rules, const std::string& input) {
    return run_with_arguments(FACTCHAT_BINARY, {}, input, fault_environment(rules));
}

// A save that fails at any of its steps keeps the old file byte for byte, leaves no
// temporary, names the file and the reason on standard error, and saves the other
// files all the same.
TEST(IoFaults, AFailedStepOfASaveKeepsTheOldFile) {
    struct Case {
        const char* rule;
        const char* reason;
    };
    const Case cases[] = {
        {"write:memory.ia.tmp.*:1:EIO", "Input/output error"},
        {"write:memory.ia.tmp.*:1:ENOSPC", "No space left on device"},
        {"fsync:memory.ia.tmp.*:1:EIO", "Input/output error"},
        {"close:memory.ia.tmp.*:1:EIO", "Input/output error"},
        {"rename:memory.ia:1:EXDEV", "Invalid cross-device link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ScratchDirectory scratch;
        write_file("verbs.ia", kTestVerbs);
        write_file("memory.ia", file_of(kMemory));
        ProgramRun run = run_with_faults(c.rule, "anna mary is sad . bye .\n");
        EXPECT_NE(faults_made(), "");
        EXPECT_EQ(run.status, kExitSaveFailed);
        EXPECT_EQ(run.err, std::string("factchat: could not save memory.ia: ") + c.reason + "\n");
        EXPECT_EQ(read_file("memory.ia"), file_of(kMemory));
        EXPECT_EQ(read_file("spdans.ia"), file_of("@e"));
        EXPECT_EQ(temporaries(), "");
    }
}

// Short writes and interrupted calls are no failure: the file is saved whole.
TEST(IoFaults, ShortAndInterruptedWritesSaveTheWholeFile) {
    for (const char* rule : {"write:memory.ia.tmp.*:1+:short", "write:memory.ia.tmp.*:1:EINTR"}) {
        SCOPED_TRACE(rule);
        ScratchDirectory scratch;
        write_file("verbs.ia", kTestVerbs);
        write_file("memory.ia", file_of(kMemory));
        ProgramRun run = run_with_faults(rule, "anna mary is sad . bye .\n");
        EXPECT_NE(faults_made(), "");
        EXPECT_EQ(run.status, kExitNormal) << run.err;
        EXPECT_EQ(read_file("memory.ia"),
                  file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @o mary @v 1 0 is @a 0 0 0 0 sad "
                          "@e"));
    }
}

}  // namespace
