// Faults of the disk, through the real executable with the fault shim preloaded
// (support/fault_shim.cpp): calls that fail on the files the program reads and
// writes. Each case checks what the run says on standard error, its exit status,
// and that no file that held something is lost or replaced by part of itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "conversation/exit_status.h"
#include "conversation/start_shut.h"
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

// `count` facts "sN is here" in a memory file of several of the reader's blocks.
std::string large_memory(int count) {
    std::string tokens = std::to_string(count + 1);
    for (int i = 0; i < count; ++i) {
        tokens +=
            " @o s" + std::to_string(i) + " @v 1 0 is @a 0 " + std::to_string(i + 1) + " 0 0 here";
    }
    return file_of(tokens + " @e");
}

const char kBanner[] =
    "factchat learns what you tell it. End every sentence with \".\", \",\" or \"?\" typed as "
    "a word of its own (john is happy .  who is happy ?); type \"bye .\" to save and quit.\n";

// A read that the system fails while a data file is loaded is no damage and no end
// of the file: the run says which file and why, and ends before the conversation
// with every file as it was (no .bak, no save of the part that was read). The next
// run, whose reads succeed, has the whole memory.
TEST(IoFaults, AFailedReadAtStartUpEndsTheRunAndChangesNoFile) {
    struct Case {
        const char* rule;
        const char* file;
    };
    const Case cases[] = {
        {"read:memory.ia:1:EIO", "memory.ia"},   // nothing read
        {"read:memory.ia:2:EIO", "memory.ia"},   // a block read, then the failure
        {"read:memory.ia:3+:EIO", "memory.ia"},  // further on, and every read after
        {"open:memory.ia:1:EIO", "memory.ia"},   // not even opened
        {"read:commands.ia:2:EIO", "commands.ia"}, {"read:spdans.ia:1:ENOMEM", "spdans.ia"},
        {"read:verbs.ia:2:EIO", "verbs.ia"},  // a part of a lexicon would split otherwise
    };
    const std::string shipped_verbs = read_file(FACTCHAT_SOURCE_DIR "/data/verbs.ia");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ScratchDirectory scratch;
        write_file("verbs.ia", shipped_verbs);  // of several blocks too
        write_file("memory.ia", large_memory(8000));
        write_file("commands.ia", file_of("@k show it @s ls @e"));
        write_file("spdans.ia", file_of("@k hello @s hi @e"));
        const auto before = directory_contents();
        ProgramRun run = run_with_faults(c.rule, "anna john is happy . bye .\n");
        EXPECT_NE(faults_made(), "");
        EXPECT_EQ(run.status, kExitSaveFailed);
        std::string reason = std::string(c.rule).find("ENOMEM") != std::string::npos
                                 ? "Cannot allocate memory"
                                 : "Input/output error";
        EXPECT_EQ(run.err, std::string("factchat: could not read ") + c.file + ": " + reason +
                               "; the run ends here, before the conversation, and no file is "
                               "changed\n");
        EXPECT_EQ(run.out, std::string(kBanner) + "\nYour name:\n");
        EXPECT_TRUE(directory_contents() == before);

        ProgramRun next = run_with_arguments(FACTCHAT_BINARY, {}, "anna who is here ? bye .\n");
        EXPECT_EQ(next.status, kExitNormal) << next.err;
        EXPECT_NE(next.out.find("s7999    is    here"), std::string::npos);
        EXPECT_EQ(read_file("memory.ia"), large_memory(8000));
        EXPECT_FALSE(file_exists("memory.ia.bak"));
    }
}

// A failed read of the table of verb forms leaves it out, says so in one line, and
// the run goes on: verbs then meet only in the forms typed. Without --natural, on
// pipes, the table is not read at all.
TEST(IoFaults, AFailedReadOfTheVerbFormsLeavesThemOut) {
    const std::string input = "anna sara likes jazz . does sara like jazz ? bye .\n";
    for (const char* rule :
         {"read:forms.ia:1:EIO", "read:forms.ia:2:EIO", "read:forms.ia:3+:EIO"}) {
        SCOPED_TRACE(rule);
        ScratchDirectory scratch;
        write_file("verbs.ia", kTestVerbs);
        write_file("forms.ia", read_file(FACTCHAT_SOURCE_DIR "/data/forms.ia"));  // many blocks
        write_file("tags.ia", read_file(FACTCHAT_SOURCE_DIR "/data/tags.ia"));
        ProgramRun run =
            run_with_arguments(FACTCHAT_BINARY, {"--natural"}, input, fault_environment(rule));
        EXPECT_NE(faults_made(), "");
        EXPECT_EQ(run.status, kExitNormal);
        EXPECT_EQ(run.err,
                  "factchat: could not read forms.ia: Input/output error; questions meet verbs "
                  "only in the forms typed\n");
        EXPECT_EQ(run.out, std::string(kGrammarBanner) + "\nYour name:\n>>>>I don't know\n>>");

        ProgramRun plain = run_with_arguments(FACTCHAT_BINARY, {}, input, fault_environment(rule));
        EXPECT_EQ(faults_made(), "");
        EXPECT_EQ(plain.status, kExitNormal);
        EXPECT_EQ(plain.err, "");
    }
}

// A failed read of the part-of-speech data leaves all of it out, says so in one line,
// and the run goes on cutting statements as without --natural: a lone comma ends the
// first sentence, and "match", a verb of the lexicon, ends its subject.
TEST(IoFaults, AFailedReadOfThePartOfSpeechDataCutsAsWithoutNatural) {
    const std::string input = "anna the match starts at noon , and so on . bye .\n";
    for (const char* rule : {"read:tags.ia:1:EIO", "read:tags.ia:5:EIO", "read:tags.ia:20+:EIO"}) {
        SCOPED_TRACE(rule);
        ScratchDirectory scratch;
        for (const char* name : {"verbs.ia", "forms.ia", "tags.ia"})
            write_file(name, read_file(std::string(FACTCHAT_SOURCE_DIR "/data/") + name));
        ProgramRun run =
            run_with_arguments(FACTCHAT_BINARY, {"--natural"}, input, fault_environment(rule));
        EXPECT_NE(faults_made(), "");
        EXPECT_EQ(run.status, kExitNormal);
        EXPECT_EQ(run.err,
                  "factchat: could not read tags.ia: Input/output error; statements are cut at "
                  "their first listed verb, as without --natural\n");
        EXPECT_EQ(run.out, std::string(kGrammarBanner) + "\nYour name:\n>>\n>>>>");
        EXPECT_NE(read_file("memory.ia").find("\nthe\n" + marker('v') + "\n5\n0\nmatch\nstarts\n"),
                  std::string::npos)
            << visible(read_file("memory.ia"));
    }
}

// The memory file of the facts "john is happy" and then "tN is here" for N below
// `read`.
std::string memory_with_text(int read) {
    std::string tokens = "0 @o john @v 1 0 is @a 0 0 0 0 happy";
    for (int i = 0; i < read; ++i)
        tokens += " @o t" + std::to_string(i) + " @v 1 0 is @a 0 0 0 0 here";
    return file_of(tokens + " @e");
}

// A read that the system fails while a text is read stops the reading as Ctrl-C
// does: what was learnt from it stays (nothing, when the failure came while the text
// was copied into trans.ia), standard error names the file and the reason, the
// conversation goes on, and the run ends with a file status.
TEST(IoFaults, AFailedReadOfATextStopsTheReading) {
    struct Case {
        const char* rule;
        const char* complaint;
        bool learns_part;  // some facts of the text are learnt, but not all
    };
    const Case cases[] = {
        {"read:notes.txt:2:EIO",
         "could not read notes.txt: Input/output error; the reading stopped, and nothing was "
         "learnt from it",
         false},
        {"read:notes.txt:1:EIO",
         "could not read notes.txt: Input/output error; the reading stopped, and nothing was "
         "learnt from it",
         false},
        {"read:trans.ia:2:EIO",
         "could not read trans.ia: Input/output error; the reading of notes.txt stopped, "
         "keeping what was learnt",
         true},
    };
    constexpr int kSentences = 20000;
    std::string text;
    for (int i = 0; i < kSentences; ++i) text += "t" + std::to_string(i) + " is here. ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ScratchDirectory scratch;
        write_file("verbs.ia", kTestVerbs);
        write_file("notes.txt", text);
        ProgramRun run = run_with_faults(
            c.rule, "anna john is happy . read a file . notes.txt who is happy ? bye .\n");
        EXPECT_NE(faults_made(), "");
        EXPECT_EQ(run.status, kExitSaveFailed);
        EXPECT_EQ(run.err, std::string("factchat: ") + c.complaint + "\n");
        EXPECT_NE(run.out.find(">>\nFile name:\n>>john    is    happy  \n>>"), std::string::npos)
            << visible(run.out);
        const std::string saved = read_file("memory.ia");
        size_t subjects = 0;
        for (size_t at = saved.find(marker('o')); at != std::string::npos;
             at = saved.find(marker('o'), at + 1)) {
            ++subjects;
        }
        int learnt = static_cast<int>(subjects) - 1;
        if (c.learns_part) {
            EXPECT_GT(learnt, 0);
            EXPECT_LT(learnt, kSentences);
        } else {
            EXPECT_EQ(learnt, 0);
        }
        EXPECT_EQ(saved, memory_with_text(learnt));
    }
}

// The exporter gives no picture of a memory it could not read whole.
TEST(IoFaults, TheExporterRefusesAMemoryItCouldNotReadWhole) {
    ScratchDirectory scratch;
    write_file("memory.ia", large_memory(8000));
    ProgramRun run = run_with_arguments(FACTCHAT_EXPORT_BINARY, {"--format", "csv"}, "",
                                        fault_environment("read:memory.ia:2:EIO"));
    EXPECT_NE(faults_made(), "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "factchat-export: cannot read memory.ia: Input/output error\n");
    EXPECT_EQ(run.out, "");
}

}  // namespace
