// Misuse and bad luck around the files the program writes, through the real
// executable: links planted in their places, a disk that fills up, and what killed
// runs leave behind. Each case checks what the run says on standard error, how it
// ends, and that no file outside its own is touched.
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "conversation/exit_status.h"
#include "support/test_support.h"

namespace {

// About how many times longer each run of the program takes in this build.
#if defined(FACTCHAT_UNDER_VALGRIND)
constexpr int kSlowdown = 30;
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 6;
#else
constexpr int kSlowdown = 1;
#endif

const std::string kKept = "keep me\n";

bool is_regular_file(const std::string& name) {
    struct stat info;
    return lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// While one run talks in a directory, a second one says so in one line on standard
// error and ends with a status of its own at once, printing and writing nothing;
// the first goes on unharmed, and once it has ended, or was killed, the next run
// talks as usual.
TEST(Misuse, ASecondRunInTheDirectoryOnlySaysThatItIsBusy) {
    struct Case {
        const char* what;
        const char* first_typed;  // what the first run has been given
        const char* first_shows;  // what it has printed by then
        bool killed;              // the first run is then killed instead of ending
        std::string saved;        // memory.ia after the first run
    };
    const std::string old_memory = file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e");
    const Case cases[] = {
        {"at the name prompt", "", "\nYour name:", false, old_memory},
        {"in the conversation", "anna\nmary is sad .\n", ">>>>", false,
         file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @o mary @v 1 0 is @a 0 0 0 0 sad @e")},
        {"at the file name prompt", "anna\nread a file .\n", "\nFile name:", false, old_memory},
        {"killed in the conversation", "anna\nmary is sad .\n", ">>>>", true, old_memory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        write_file("memory.ia", old_memory);
        LiveRun first;
        ASSERT_TRUE(first.started());
        first.type(c.first_typed);
        ASSERT_TRUE(first.wait_for_ending(c.first_shows)) << visible(first.seen());

        const auto before = directory_contents();
        int status = -1;
        std::string err;
        std::string printed =
            run_program("anna\nbob is here .\nbye .\n", &status, ProgramOutput::file, &err);
        EXPECT_EQ(status, kExitDirectoryBusy);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(err, "factchat: another factchat is talking in " + dir.path() +
                           "; try again when it has ended\n");
        EXPECT_EQ(directory_contents(), before);

        if (c.killed) {
            first.signal(SIGKILL);
        } else {
            first.close_input();
        }
        int first_status = first.wait_end();
        EXPECT_EQ(WIFEXITED(first_status) ? WEXITSTATUS(first_status) : -1,
                  c.killed ? -1 : kExitNormal);
        EXPECT_EQ(read_file("memory.ia"), c.saved);

        run_program("anna\nbob is here .\nbye .\n", &status);
        EXPECT_EQ(status, kExitNormal);
        EXPECT_NE(read_file("memory.ia").find("bob"), std::string::npos);
    }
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
            // A rule file that a link names is read, and "keep me" is no rule.
            bool rules_read = !dangling && (std::string(c.name) == "commands.ia" ||
                                            std::string(c.name) == "spdans.ia");
            EXPECT_EQ(err, rules_read ? std::string("factchat: ") + c.name +
                                            ": the file does not start with a rule's marker; "
                                            "the 2 words before the first rule were left out\n"
                                      : "");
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

// The mode of a file the program writes: a file it replaces keeps its own; anything
// else (nothing, or a link, whatever the mode of what the link names) gives the
// ordinary mode, 0666 less the umask.
TEST(Misuse, AFileThatReplacesALinkGetsTheOrdinaryMode) {
    struct Case {
        const char* what;
        const char* name;    // the file written
        const char* before;  // what is at `name` first: "none", "file" or a link's target
        mode_t before_mode;  // the mode of that file or target
        mode_t umask_bits;
        mode_t want;
    };
    const Case cases[] = {
        {"a link to /dev/null", "memory.ia", "/dev/null", 0, 022, 0644},
        {"a link to /dev/null, umask 077", "memory.ia", "/dev/null", 0, 077, 0600},
        {"a link to a file of mode 0755", "memory.ia", "elsewhere/target", 0755, 022, 0644},
        {"a link to /dev/null at a rule file", "spdans.ia", "/dev/null", 0, 022, 0644},
        {"a link to /dev/null at the work file", "trans.ia", "/dev/null", 0, 022, 0644},
        {"a link to /dev/null at the script", "exe.bat", "/dev/null", 0, 022, 0644},
        {"nothing, umask 002", "memory.ia", "none", 0, 002, 0664},
        {"nothing at the work file, umask 002", "trans.ia", "none", 0, 002, 0664},
        {"a file of mode 0600 keeps it", "memory.ia", "file", 0600, 022, 0600},
        {"a file of mode 0640 keeps it", "spdans.ia", "file", 0640, 002, 0640},
    };
    const std::string input =
        "anna\njohn is tall .\nread a file . notes.txt\n"
        "special command . greet . echo hi .\ngreet .\nbye .\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        write_file("notes.txt", "mary is sad.");
        ASSERT_EQ(mkdir("elsewhere", 0755), 0);
        const std::string before = c.before;
        if (before == "file") {
            write_file(c.name,
                       c.name == std::string("memory.ia") ? file_of("0 @e") : file_of("@e"));
            ASSERT_EQ(chmod(c.name, c.before_mode), 0);
        } else if (before != "none") {
            if (before == "elsewhere/target") {
                write_file(before, kKept);
                ASSERT_EQ(chmod(before.c_str(), c.before_mode), 0);
            }
            ASSERT_EQ(symlink(before.c_str(), c.name), 0);
        }
        mode_t previous = umask(c.umask_bits);
        int status = -1;
        run_program(input, &status);
        umask(previous);
        EXPECT_EQ(status, kExitNormal);
        struct stat info;
        ASSERT_EQ(lstat(c.name, &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.want) << std::oct << (info.st_mode & 07777);
        if (before == "elsewhere/target") {
            ASSERT_EQ(stat(before.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.before_mode);
            EXPECT_EQ(read_file(before), kKept);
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
// the old fixed name and the unique ones, are removed at start-up by a run that holds
// the directory's lock; names that only look alike, directories, and what a link
// names stay.
TEST(Misuse, StaleTemporariesAreRemovedAtStartUp) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    write_file("elsewhere/target", kKept);
    for (const char* stale :
         {"memory.ia.tmp", "memory.ia.tmp.123.4", "spdans.ia.bak.tmp.9.9", "commands.ia.tmp",
          ".factchat_history.tmp.3.30", "trans.ia.tmp.77.1"}) {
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

// Runs killed at random moments of start-up and shut-down, over a memory large
// enough that its save takes a while: memory.ia is always the old file or the new
// one whole, and what killed runs leave is removed by the next run that talks.
TEST(Misuse, ARunKilledWhileSavingLeavesTheOldOrTheNewFileWhole) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    std::string tokens = "0";
    for (int i = 0; i < 60000; ++i)
        tokens += " @o subject" + std::to_string(i) + " @v 1 0 is @a 0 0 0 0 here";
    std::string memory = file_of(tokens + " @e");
    write_file("memory.ia", memory);
    const std::string end_line = file_of("@e");
    uint32_t random = 2463534242u;
    int whole_new = 0;
    const int runs = kSlowdown > 10 ? 6 : 40;
    for (int run = 0; run < runs; ++run) {
        std::string subject = "killed" + std::to_string(run);
        std::string grown = memory.substr(0, memory.size() - end_line.size()) +
                            file_of("@o " + subject + " @v 1 0 is @a 0 0 0 0 here @e");
        LiveRun live;
        ASSERT_TRUE(live.started());
        live.type("anna\n" + subject + " is here .\nbye .\n");
        live.close_input();
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        std::this_thread::sleep_for(std::chrono::microseconds(random % (120000 * kSlowdown)));
        live.signal(SIGKILL);
        ASSERT_NE(live.wait_end(), -1);
        std::string now = read_file("memory.ia");
        ASSERT_TRUE(now == memory || now == grown)
            << "run " << run << ": " << now.size() << " bytes, neither old nor new";
        if (now == grown) ++whole_new;
        memory = now;
    }
    int status = -1;
    run_program("anna\nbye .\n", &status);
    EXPECT_EQ(status, kExitNormal);
    EXPECT_EQ(read_file("memory.ia"), memory);
    EXPECT_EQ(temporaries(), "");
    RecordProperty("runs_killed_after_their_save", whole_new);
}

// Ways for a run to find its directory unlockable.
enum class Unlockable {
    flock_fails,  // locks fail there (ENOLCK, as on a file system without locks)
    unreadable,   // the run is nobody, who may write and search the directory, not read it
};

// Runs the real program in the working directory, unable to lock it, with `input` on
// its standard input; gives its exit status (-1 after a signal) and its standard
// error in `err`. Its standard streams are unlinked files outside the directory.
int run_unlocked(Unlockable how, const std::string& input, std::string* err) {
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    FILE* errors = std::tmpfile();
    if (in == nullptr || out == nullptr || errors == nullptr) std::abort();
    std::fputs(input.c_str(), in);
    std::fflush(in);
    std::rewind(in);
    pid_t child = fork();
    if (child == 0) {
        dup2(fileno(in), 0);
        dup2(fileno(out), 1);
        dup2(fileno(errors), 2);
        if (how == Unlockable::unreadable &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(120);
        }
        if (how == Unlockable::flock_fails) {
            // Every flock of the program and what it starts fails with ENOLCK.
            sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                               filter};
            if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
                _exit(121);
            }
        }
        char binary[] = FACTCHAT_BINARY;
        char* arguments[] = {binary, nullptr};
        execv(binary, arguments);
        _exit(122);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    std::rewind(errors);
    err->clear();
    for (int byte; (byte = std::fgetc(errors)) != EOF;) *err += static_cast<char>(byte);
    std::fclose(in);
    std::fclose(out);
    std::fclose(errors);
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

// A run that cannot lock its directory may share it with another run that saves at
// that moment: it leaves every temporary alone, since any may be the other run's,
// and still saves its own files through temporaries of its own.
TEST(Misuse, ARunWithoutTheLockLeavesTheTemporariesAlone) {
    const char* const others[] = {"memory.ia.tmp.99999.1", "commands.ia.tmp.99999.2",
                                  "trans.ia.tmp.99999.3", "memory.ia.tmp"};
    struct Case {
        const char* what;
        Unlockable how;
    };
    const Case cases[] = {
        {"locks fail on the directory", Unlockable::flock_fails},
        {"the directory is not readable to the run", Unlockable::unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        for (const char* name : others) write_file(name, "another run's");
        ASSERT_EQ(chmod(".", c.how == Unlockable::unreadable ? 0333 : 0755), 0);
        std::string err;
        EXPECT_EQ(run_unlocked(c.how, "anna\njohn is happy .\nbye .\n", &err), kExitNormal);
        EXPECT_EQ(err, "");
        EXPECT_EQ(read_file("memory.ia"), file_of("0 @o john @v 1 0 is @a 0 0 0 0 happy @e"));
        for (const char* name : others) EXPECT_EQ(read_file(name), "another run's") << name;
        EXPECT_EQ(temporaries(),
                  "commands.ia.tmp.99999.2 memory.ia.tmp memory.ia.tmp.99999.1 "
                  "trans.ia.tmp.99999.3 ");
        ASSERT_EQ(chmod(".", 0755), 0);
    }
}

// Runs killed at random moments while they copy a large text: trans.ia is never left
// cut short (it is missing, or the whole copy with its end marker), and the
// temporaries of killed runs are removed by the next run that talks.
TEST(Misuse, ARunKilledWhileCopyingATextLeavesNoWorkFileCutShort) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    const std::string piece = "john is happy. mary likes bob, and so on. ";
    std::string text;
    while (text.size() < (24u << 20)) text += piece;
    write_file("big.txt", text);
    std::string whole;
    for (char byte : text) whole += byte == '.' ? std::string("\n.\n") : std::string(1, byte);
    whole += "\n.\n" + marker('e');
    std::string().swap(text);
    uint32_t random = 88172645u;
    int cut_while_copying = 0;  // kills that left a temporary of trans.ia behind
    const int runs = kSlowdown > 10 ? 6 : 30;
    for (int run = 0; run < runs; ++run) {
        LiveRun live;
        ASSERT_TRUE(live.started());
        live.type("anna\nread a file .\n");
        ASSERT_TRUE(live.wait_for_ending("\nFile name:")) << visible(live.seen());
        live.type("big.txt\n");
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        std::this_thread::sleep_for(std::chrono::microseconds(random % (40000 * kSlowdown)));
        live.signal(SIGKILL);
        ASSERT_NE(live.wait_end(), -1);
        if (temporaries().find("trans.ia.tmp.") != std::string::npos) ++cut_while_copying;
        if (file_exists("trans.ia")) {
            std::string work = read_file("trans.ia");
            ASSERT_EQ(work.size(), whole.size()) << "run " << run << ": trans.ia cut short";
            ASSERT_TRUE(work == whole) << "run " << run;
        }
    }
    int status = -1;
    run_program("anna\nbye .\n", &status);
    EXPECT_EQ(status, kExitNormal);
    EXPECT_EQ(temporaries(), "");
    RecordProperty("runs_killed_while_copying", cut_while_copying);
}

// Fact numbers stay unique whatever the counter a whole memory.ia holds: behind its
// own facts, or at the largest number, where numbering wraps and passes over the
// numbers in use. "why ?" then reaches the fact that was linked, not an older one.
TEST(Misuse, FactNumbersStayUniqueAfterAnyLoadAndOnWrap) {
    struct Case {
        const char* what;
        const char* file;  // memory.ia before the run
        const char* want;  // after "bob is old . so bob is wise ."
    };
    const Case cases[] = {
        {"a counter behind its facts", "2 @o john @v 1 0 is @a 0 5 0 0 tall @a 0 7 0 0 sad @e",
         "10 @o john @v 1 0 is @a 0 5 0 0 tall @a 0 7 0 0 sad @o bob @v 1 0 is @a 0 8 0 1 9 old "
         "@a 0 9 1 8 0 wise @e"},
        {"a counter of 0 beside numbered facts", "0 @o john @v 1 0 is @a 0 1 0 0 tall @e",
         "4 @o john @v 1 0 is @a 0 1 0 0 tall @o bob @v 1 0 is @a 0 2 0 1 3 old @a 0 3 1 2 0 "
         "wise @e"},
        {"the largest number in use: numbering wraps and passes over 1",
         "4294967295 @o john @v 1 0 is @a 0 4294967295 0 0 tall @a 0 1 0 0 sad @e",
         "4 @o john @v 1 0 is @a 0 4294967295 0 0 tall @a 0 1 0 0 sad @o bob @v 1 0 is @a 0 2 0 "
         "1 3 old @a 0 3 1 2 0 wise @e"},
        {"the largest number free: it is handed out, then numbering wraps past 1",
         "4294967295 @o john @v 1 0 is @a 0 1 0 0 tall @e",
         "3 @o john @v 1 0 is @a 0 1 0 0 tall @o bob @v 1 0 is @a 0 4294967295 0 1 2 old @a 0 2 1 "
         "4294967295 0 wise @e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        write_file("memory.ia", file_of(c.file));
        int status = -1;
        std::string printed =
            run_program("anna\nbob is old .\nso bob is wise .\nwhy ?\nbye .\n", &status);
        EXPECT_EQ(status, kExitNormal);
        const std::string tail = ">>>>>>bob    is    old  \n>>";
        EXPECT_EQ(visible(printed.substr(printed.size() - std::min(printed.size(), tail.size()))),
                  visible(tail));
        EXPECT_EQ(read_file("memory.ia"), file_of(c.want));
        EXPECT_FALSE(file_exists("memory.ia.bak"));
    }
}

// A memory.ia in which two facts bear one number is damaged: the later of them in
// tree order (which a repeated subject record makes other than file order) gets a
// fresh number, links still reach the first, standard error says so and the old
// file is kept as memory.ia.bak; the file saved then loads as whole and unchanged.
TEST(Misuse, SharedFactNumbersAreMadeUniqueAndTheOldFileKept) {
    struct Case {
        const char* what;
        const char* file;   // memory.ia before the run
        const char* typed;  // after the name
        const char* shown;  // the end of what the run prints
        const char* want;   // memory.ia after it
        int renumbered;
    };
    const Case cases[] = {
        {"mary is sad bears john's number 1, which bob's why names",
         "3 @o john @v 1 0 is @a 0 1 0 1 2 happy @o mary @v 1 0 is @a 0 1 0 0 sad @o bob @v 1 0 "
         "is @a 0 2 1 1 0 rich @e",
         "who is sad ? so tom is glad . why ? bye .",
         ">>mary    is    sad  \n>>>>mary    is    sad  \n>>",
         "5 @o john @v 1 0 is @a 0 1 0 1 2 happy @o mary @v 1 0 is @a 0 3 0 1 4 sad @o bob @v 1 0 "
         "is @a 0 2 1 1 0 rich @o tom @v 1 0 is @a 0 4 1 3 0 glad @e",
         1},
        {"john is tall, read last, stands before mary is sad in tree order",
         "2 @o john @v 1 0 is @a 0 0 0 0 happy @o mary @v 1 0 is @a 0 1 0 0 sad @o john @v 1 0 is "
         "@a 0 1 0 0 tall @a 0 1 0 0 old @e",
         "bye .", ">>",
         "4 @o john @v 1 0 is @a 0 0 0 0 happy @a 0 1 0 0 tall @a 0 2 0 0 old @o mary @v 1 0 is "
         "@a 0 3 0 0 sad @e",
         2},
        {"beside the largest number in use, numbering goes on from the file's counter",
         "3 @o john @v 1 0 is @a 0 1 0 0 tall @a 0 1 0 0 sad @a 0 4294967295 0 0 old @e", "bye .",
         ">>", "4 @o john @v 1 0 is @a 0 1 0 0 tall @a 0 3 0 0 sad @a 0 4294967295 0 0 old @e", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        write_file("memory.ia", file_of(c.file));
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, {}, std::string("anna ") + c.typed);
        EXPECT_EQ(run.status, kExitNormal);
        std::string count = std::to_string(c.renumbered);
        EXPECT_EQ(run.err,
                  "factchat: memory.ia: " + count +
                      (c.renumbered == 1 ? " fact bore the number of an earlier fact and was"
                                         : " facts bore the number of an earlier fact and "
                                           "were") +
                      " numbered anew; the old file is kept as memory.ia.bak when the "
                      "memory is saved\n");
        const std::string tail = c.shown;
        EXPECT_EQ(visible(run.out.substr(run.out.size() - std::min(run.out.size(), tail.size()))),
                  visible(tail));
        EXPECT_EQ(read_file("memory.ia"), file_of(c.want));
        EXPECT_EQ(read_file("memory.ia.bak"), file_of(c.file));
        // The repaired file is whole: the next run loads it and saves it unchanged.
        ProgramRun again = run_with_arguments(FACTCHAT_BINARY, {}, "anna bye .");
        EXPECT_EQ(again.status, kExitNormal);
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(read_file("memory.ia"), file_of(c.want));
    }
}

}  // namespace
