// Misuse and bad luck around the files the program writes, through the real
// executable: links planted in their places, a disk that fills up, and what killed
// runs leave behind. Each case checks what the run says on standard error, how it
// ends, and that no file outside its own is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "conversation/exit_status.h"
#include "support/test_support.h"

namespace {

const std::string kKept = "keep me\n";

bool is_regular_file(const std::string& name) {
    struct stat info;
    return lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A link in the place of every file the program writes is replaced by a file of its
// own; the file it names, or the place a dangling link names, is left alone.
TEST(Misuse, LinksInThePlaceOfWrittenFilesAreReplaced) {
    struct Case {
        const char* name;                 // where the link is planted
        const char* input;                // a run that writes that file
        std::string damaged_memory = "";  // memory.ia, when the case needs one
        std::string damaged_rules = "";   // commands.ia, when the case needs one
    };
    const std::string cut_memory = file_of("3 @o john @v 1 0 is @a 0 0 0 0 tall");
    const std::string cut_rules = file_of("@k show @s ls");
    const Case cases[] = {
        {"memory.ia", "anna\njohn is tall .\nbye .\n"},
        {"commands.ia", "anna\nbye .\n"},
        {"spdans.ia", "anna\nspecial answer . hi . hello .\nbye .\n"},
        {"trans.ia", "anna\nread a file . notes.txt\nbye .\n"},
        {"exe.bat", "anna\nspecial command . greet . echo hi .\ngreet .\nbye .\n"},
        {"memory.ia.bak", "anna\nbye .\n", cut_memory},
        {"commands.ia.bak", "anna\nbye .\n", "", cut_rules},
    };
    for (const Case& c : cases) {
        for (bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dangling ? ", a dangling link" : ", a link"));
            ScratchDirectory dir;
            write_file("verbs.ia", kTestVerbs);
            write_file("notes.txt", "mary is sad.");
            ASSERT_EQ(mkdir("elsewhere", 0755), 0);
            if (!c.damaged_memory.empty()) write_file("memory.ia", c.damaged_memory);
            if (!c.damaged_rules.empty()) write_file("commands.ia", c.damaged_rules);
            if (!dangling) write_file("elsewhere/target", kKept);
            ASSERT_EQ(symlink("elsewhere/target", c.name), 0);
            int status = -1;
            std::string err;
            run_program(c.input, &status, ProgramOutput::file, &err);
            EXPECT_EQ(status, kExitNormal);
            EXPECT_EQ(err, "");
            EXPECT_TRUE(is_regular_file(c.name));
            EXPECT_NE(read_file(c.name), kKept);
            if (dangling) {
                EXPECT_FALSE(file_exists("elsewhere/target"));
            } else {
                EXPECT_EQ(read_file("elsewhere/target"), kKept);
            }
            EXPECT_EQ(temporaries(), "");
        }
    }
}

// A small disk that fills up: a failed write says which file and why on standard
// error and leaves no part of the file behind, so the space is there for the saves.
TEST(Misuse, AFullDiskLosesNoFileAndLeavesNoPartOfOne) {
    const std::string old_memory = file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e");
    struct Case {
        const char* what;
        bool fill;  // the disk is full before the run
        const char* input;
        const char* err;
        int status;
        std::string memory;  // memory.ia afterwards
    };
    const Case cases[] = {
        {"a text file too large for the disk: nothing is learnt from it, and no part of "
         "trans.ia takes the room that the saves need",
         false, "anna\nbob is old .\nread a file . ../big.txt\nmary is sad .\nbye .\n",
         "factchat: could not write trans.ia: No space left on device; nothing was learnt from "
         "../big.txt\n",
         kExitNormal,
         file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @o bob @v 1 0 is @a 0 0 0 0 old @o mary "
                 "@v 1 0 is @a 0 0 0 0 sad @e")},
        {"a special command on a full disk: no part of the script is left, nothing is run", true,
         "anna\nspecial command . greet . echo hi > ran .\ngreet .\nbye .\n",
         "factchat: could not write exe.bat: No space left on device; the command was not run\n"
         "factchat: could not save memory.ia: No space left on device\n"
         "factchat: could not save commands.ia: No space left on device\n"
         "factchat: could not save spdans.ia: No space left on device\n",
         kExitSaveFailed, old_memory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        write_file("big.txt", std::string(1 << 20, 'x') + " is big.");
        SmallDisk disk(256);
        if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
        write_file("verbs.ia", kTestVerbs);
        write_file("memory.ia", old_memory);
        if (c.fill) disk.fill();
        int status = -1;
        std::string err;
        run_program(c.input, &status, ProgramOutput::file, &err);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(read_file("memory.ia"), c.memory);
        EXPECT_FALSE(file_exists("trans.ia"));
        EXPECT_FALSE(file_exists("exe.bat"));
        EXPECT_FALSE(file_exists("ran"));
        EXPECT_EQ(temporaries(), "");
    }
}

// What killed runs left: the temporaries of every file the program replaces, under
// the old fixed name and the unique ones, are removed at start-up; names that only
// look alike, directories, and what a link names stay.
TEST(Misuse, StaleTemporariesAreRemovedAtStartUp) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    write_file("elsewhere/target", kKept);
    for (const char* stale : {"memory.ia.tmp", "memory.ia.tmp.123.4", "spdans.ia.bak.tmp.9.9",
                              "commands.ia.tmp", ".factchat_history.tmp.3.30"}) {
        write_file(stale, "left by a killed run");
    }
    ASSERT_EQ(symlink("elsewhere/target", "commands.ia.tmp.1.2"), 0);
    for (const char* alike : {"memory.ia.tmp.1.x", "memory.ia.tmp.1", "notes.tmp.1.2",
                              "memory.ia.tmpx", "xmemory.ia.tmp"}) {
        write_file(alike, "someone else's");
    }
    ASSERT_EQ(mkdir("spdans.ia.tmp.5.5", 0755), 0);
    int status = -1;
    run_program("anna\nbye .\n", &status);
    EXPECT_EQ(status, kExitNormal);
    EXPECT_EQ(temporaries(),
              "memory.ia.tmp.1 memory.ia.tmp.1.x memory.ia.tmpx notes.tmp.1.2 spdans.ia.tmp.5.5 "
              "xmemory.ia.tmp ");
    EXPECT_EQ(read_file("elsewhere/target"), kKept);

    // A run that ends before the name reads and writes nothing, and removes nothing.
    write_file("memory.ia.tmp.7.7", "left by a killed run");
    run_program("", &status);
    EXPECT_TRUE(file_exists("memory.ia.tmp.7.7"));
}

}  // namespace
