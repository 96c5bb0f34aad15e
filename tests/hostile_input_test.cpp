// Hostile input: bytes and files that a careless or malicious user can hand the
// program. Every case runs the real executable in a scratch directory and checks
// what the run keeps: it ends with status 1 (3 when a data file could not be saved,
// which standard error names), within a time and a peak memory that do not grow
// with what it may drop, and no data file that held something is lost.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "conversation/exit_status.h"
#include "conversation/start_shut.h"
#include "support/test_support.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Either sanitizer: AddressSanitizer, or ThreadSanitizer, whose shadow of a large
// memory is larger still.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#if defined(__SANITIZE_THREAD__)
// A ThreadSanitizer build sets both kSanitized and kThreadSanitized, so a limit that differs
// between the two sanitizers has to ask for this one first.
constexpr bool kThreadSanitized = true;
#else
constexpr bool kThreadSanitized = false;
#endif

#if defined(FACTCHAT_UNDER_VALGRIND)
// The program runs under valgrind, whose own time and memory are no measure of it.
constexpr bool kUnderValgrind = true;
#else
constexpr bool kUnderValgrind = false;
#endif

// A binary megabyte of 1048576 bytes, so a token of 10 * kMB is 10485760 bytes long, the figure
// that the refusal of the long file name quotes.
constexpr size_t kMB = size_t{1} << 20;
// Under the sanitizer every byte costs about ten times as much, and under valgrind
// some fifty times: the cases whose size only makes them slow use an eighth or a
// sixty-fourth of it there, with the same checks.
constexpr size_t scaled(size_t bytes) {
    // The division rounds down, and the sanitizer's share wins if both flags are set. scaled(100 *
    // kMB) is 104857600 bytes in a plain build, 13107200 under a sanitizer and 1638400 under
    // valgrind. Expected file sizes must go through the same call, or they match in the plain
    // build alone.
    return kSanitized ? bytes / 8 : kUnderValgrind ? bytes / 64 : bytes;
}
// Peak memory of a run that must not hold its input whole (the sanitizer's own
// shadow and bookkeeping take more).
constexpr long kSmallKB = kSanitized ? 64 * 1024 : 16 * 1024;

// Serves as both user and group id, in run_real and in the chown of the case that hands its
// directory over.
constexpr uid_t kNobody = 65534;

// Two processes fill this in: status and peak_kb are parsed from the launcher's report, while
// seconds is timed by the test process. If no report arrives, status keeps its -1, which no case
// expects.
struct ProgramRun {
    int status = -1;  // exit status, or minus the signal that ended it
    std::string out;
    std::string err;  // what it wrote on standard error
    double seconds = 0;
    long peak_kb = 0;  // peak resident memory of the program
};

// A forked child counts the pages it shares with its parent, and keeps that count
// as its peak when it starts another program. So the test binary starts itself
// again as a launcher: before main, while its memory is still small, it forks the
// program, waits for it and writes "peak_kb status" to the descriptor named here.
const char kLauncherVariable[] = "FACTCHAT_HOSTILE_LAUNCHER_FD";
// Set when the program is to be started with --natural.
const char kNaturalVariable[] = "FACTCHAT_HOSTILE_NATURAL";

// The initialiser runs before main, and in an ordinary test process it finds no variable and gives
// false. In a launcher it never returns, as each path ends in _exit. Objects of one source file
// are initialised in the order they stand, so this must stay above the strings and the case table,
// which would otherwise be built first and add to the memory that the fork passes on.
[[maybe_unused]] const bool kIsLauncher = [] {
    const char* report = std::getenv(kLauncherVariable);
    if (report == nullptr) return false;
    int report_fd = std::atoi(report);
    // Both variables are removed before the fork, so the program does not inherit them in its
    // environment.
    unsetenv(kLauncherVariable);
    bool natural = std::getenv(kNaturalVariable) != nullptr;
    unsetenv(kNaturalVariable);
    pid_t child = fork();
    if (child == 0) {
        // The program must not inherit the report's descriptor; the launcher alone writes there,
        // after the program has ended.
        close(report_fd);
        char program[] = FACTCHAT_BINARY;
        char option[] = "--natural";
        // Without the option the first null already ends the list, so the program sees its own
        // name and nothing else.
        char* arguments[] = {program, natural ? option : nullptr, nullptr};
        execv(program, arguments);
        // Reached only when execv fails. The launcher then reports 121 as the program's status,
        // which differs from the statuses the cases expect.
        _exit(121);
    }
    int wait_status = 0;
    struct rusage usage {};
    // wait4 gives the resource usage of this one child, which keeps the launcher's own memory out
    // of the figure. On failure nothing is written to the report, so run_real sees an empty one
    // and prints the wait status, here 122 * 256 = 31232.
    if (child < 0 || wait4(child, &wait_status, 0, &usage) != child) _exit(122);
    // A signal becomes a negative number and cannot be mistaken for an exit status: a program
    // ended by signal 11 gives -11, one that exits with 3 gives 3.
    int status = WIFSIGNALED(wait_status) ? -WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
    // On Linux ru_maxrss is in kilobytes, the unit of peak_kb and max_kb. A run that peaked at 9
    // MB and ended normally reports "9216 1".
    dprintf(report_fd, "%ld %d\n", usage.ru_maxrss, status);
    // Ending here keeps main from running, so the launcher never starts the tests a second time.
    _exit(0);
}();

// Runs the real program in the working directory with `input` as its console, as
// root or as nobody, and measures it. Its standard input and output are unlinked
// files elsewhere, so the directory holds only what the program leaves there.
ProgramRun run_real(std::string input, bool as_nobody, bool natural = false) {
    // Files rather than pipes let the whole console text be written before the program starts, and
    // let its output grow without a reader. A pipe would block the writer once it was full.
    int in = anonymous_file();
    int out = anonymous_file();
    int err = anonymous_file();
    int report = anonymous_file();
    // write may take fewer bytes than it was offered, so the loop goes on from where the last call
    // stopped. Empty input skips it and leaves an empty console.
    for (size_t done = 0; done < input.size();) {
        ssize_t wrote = write(in, input.data() + done, input.size() - done);
        if (wrote <= 0) std::abort();
        done += static_cast<size_t>(wrote);
    }
    // Swapping with an empty string gives the buffer back, which clear() need not do, so many
    // megabytes of console text are not held while the program runs.
    std::string().swap(input);
    // The descriptor that dup2 makes shares this file offset. Without the rewind the program would
    // start at the end of its input and read nothing.
    lseek(in, 0, SEEK_SET);
    // The link names the running test binary by its full path, so the launcher can be started from
    // whatever directory the test is working in.
    std::string launcher = fs::read_symlink("/proc/self/exe").string();
    // A steady clock is not moved by changes of the system time. The span also covers starting the
    // launcher, so seconds is slightly more than the program's own time.
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The step needs the tests to run as root; if it fails, the launcher is not
        // started and the empty report makes the case fail.
        if (as_nobody &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(120);
        }
        // Set in the child only, so the test process keeps a clean environment for the next run.
        // The descriptor keeps its number across execv, which is why the number alone is enough to
        // find it again.
        setenv(kLauncherVariable, std::to_string(report).c_str(), 1);
        if (natural) setenv(kNaturalVariable, "1", 1);
        if (kSanitized) {
            // Freed memory held back for use-after-free checks would hide the
            // program's own peak.
            const char* options = std::getenv("ASAN_OPTIONS");
            // A null pointer cannot be put into a string, hence the fallback to an empty one. The
            // new option goes last so that it overrides an earlier value of the same option.
            std::string joined = options != nullptr ? options : "";
            setenv("ASAN_OPTIONS", (joined + ":quarantine_size_mb=8").c_str(), 1);
        }
        char* arguments[] = {launcher.data(), nullptr};
        execv(launcher.c_str(), arguments);
        _exit(121);
    }
    ProgramRun run;
    int wait_status = 0;
    // The launcher ends only after the program has, so from here on the captured files are
    // complete. The time limit of a case is compared after this wait and does not cut a run short.
    waitpid(child, &wait_status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A launcher that ended early leaves the report empty, and sscanf then gives fewer than two
    // values. The failure is recorded but the function goes on, so that what was captured is still
    // returned.
    if (std::sscanf(read_from_start(report).c_str(), "%ld %d", &run.peak_kb, &run.status) != 2) {
        ADD_FAILURE() << "the launcher reported nothing; its status " << wait_status;
    }
    run.out = read_from_start(out);
    run.err = read_from_start(err);
    close(in);
    close(out);
    close(err);
    close(report);
    return run;
}

// The size is known beforehand, so one reservation avoids copying a long text again and again as
// it grows. Zero times gives an empty string.
std::string repeat(const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Writes `head`, then `size` copies of `fill`, then `tail`, one block at a time.
void write_big_file(const char* name, const std::string& head, char fill, size_t size,
                    const std::string& tail) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The ASSERT macros return from the function on failure, which is why it has to be void. The
    // caller goes on after such a return.
    ASSERT_GE(fd, 0);
    // This one block is all that is held of the fill, so writing a file of 1 GB costs the test
    // process about 1 MB.
    std::string block(kMB, fill);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    for (size_t done = 0; done < size; done += block.size()) {
        // The last part may be shorter than a block: a size of 2.5 MB is written as 1, 1 and 0.5
        // MB. With a size of 0 the loop is skipped and the file is the head followed by the tail.
        size_t part = std::min(block.size(), size - done);
        ASSERT_EQ(write(fd, block.data(), part), static_cast<ssize_t>(part));
    }
    ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    close(fd);
}

// The names in the working directory, sorted, with "/" after a directory.
std::string listing() {
    std::vector<std::string> names;
    // The iterator leaves out "." and ".." and gives the entries in no fixed order, hence the sort
    // below.
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        // is_directory follows a symbolic link, so a link to a directory has to be excluded to be
        // listed without the slash.
        names.push_back(entry.path().filename().string() +
                        (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    std::string text;
    // A space follows the last name too, so an expected listing has to end in one.
    for (const std::string& name : names) text += name + " ";
    return text;
}

// Gives -1 when the file cannot be examined, which fails a comparison with a real size instead of
// passing as an empty file. stat follows symbolic links.
long file_size(const char* name) {
    struct stat info;
    return stat(name, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// The next run takes the saved files as whole: it keeps no backup and saves them again
// unchanged.
void expect_next_run_keeps_files() {
    const char* const names[] = {"memory.ia", "commands.ia", "spdans.ia"};
    std::string before[3];
    // The bytes have to be taken before the second run, because that run writes the same three
    // files again.
    for (int i = 0; i < 3; ++i) before[i] = read_file(names[i]);
    // The session gives a name and leaves, so it teaches nothing, and a difference afterwards
    // comes from loading and saving alone.
    ProgramRun again = run_real("anna bye .\n", false);
    EXPECT_EQ(again.status, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_file(names[i]), before[i]) << names[i];
        EXPECT_FALSE(file_exists(std::string(names[i]) + ".bak")) << names[i];
    }
}

// The table fills these fields by position, so a case that sets a late field has to spell out the
// ones before it, and a new field belongs at the end. prepare runs in the empty scratch directory
// before the program starts; check runs in the same directory after it has ended.
struct Case {
    // Becomes part of the name of a GoogleTest test, so it must be unique in the table and made of
    // letters and digits.
    const char* name;   // test name
    const char* what;   // the hostile input
    const char* keeps;  // what the run must keep
    // Prepares the working directory and gives the console input.
    std::function<std::string()> prepare;
    // May start the program again, since the scratch directory still stands and the first run's
    // results are held in the argument.
    std::function<void(const ProgramRun&)> check;
    bool as_nobody = false;
    // Both limits are exclusive and are not applied under valgrind.
    double max_seconds = 10;
    long max_kb = kSmallKB;
    // The exit status, and the lines on standard error, each cut before its reason
    // ("could not save memory.ia").
    int status = kExitNormal;
    // Compared in order and in full. The empty default therefore demands that nothing at all was
    // written on standard error.
    std::vector<std::string> complaints = {};
    bool natural = false;  // started with --natural
};

// Built before main in the order they stand. kWords below reads one of them during that time, so
// it must stay after them.
const std::string E = marker('e'), K = marker('k'), S = marker('s'), O = marker('o');
// The verb lexicon that ships with the program, for the cases that bound its memory.
const char kShippedVerbs[] = FACTCHAT_SOURCE_DIR "/data/verbs.ia";
// The numbers beside each verb reappear in the saved facts: "is 1 0" is the source of "@v 1 0 is",
// and "likes 2 0" of "@v 2 0 likes". Changing a number here changes the expected memory of many
// cases.
const std::string kWords = "is 1 0\nlikes 2 0\n" + E + "\n";
// A memory file around a word of 1 GB: "big <word>" is a subject, two facts follow.
const std::string kGigabyteHead = file_of("5 @o big");
// The leading newline ends the long word, which the fill writes directly after the head.
const std::string kGigabyteTail =
    "\n" + file_of("@v 1 0 is @a 0 0 0 0 happy @o mary @v 1 0 is @a 0 0 0 0 sad @e");

// The large inputs are built inside the lambdas and not in the table itself, so each exists only
// while its own case runs.
const Case kCases[] = {
    {"ControlBytes", "NUL, CR, VT, FF, ESC, DEL and other control bytes typed and in verbs.ia",
     "NUL separates words like white space (and CR, VT, FF do); every other control byte is a "
     "byte of its word, stored, saved and read back unchanged",
     [] {
         // The s suffix keeps the NUL bytes, at the first of which a plain literal would be cut.
         // The literal is split after "\x00" because a hex escape takes every hex digit that
         // follows, and the 2 would be read as part of it.
         write_file("verbs.ia",
                    "is\r\n1\r\n0\v\flikes\x00"
                    "2\x00"
                    "0\r\n"s +
                        E + "\r\n");
         return "anna\0john\0is\0happy .\nmary is \x01\x1b[1mred\x7f .\rbob likes \x02 .\nbye .\n"s;
     },
     [](const ProgramRun&) {
         // The NULs between the typed words are gone: "anna" was taken as the name, and "john",
         // "is" and "happy" as three words of a statement. The bytes 01, 1B, 7F and 02 are still
         // inside their words.
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("0 @o john @v 1 0 is @a 0 0 0 0 happy @o mary @v 1 0 is @a 0 0 0 0 "
                           "\x01\x1b[1mred\x7f @o bob @v 2 0 likes @a 0 0 0 0 \x02 @e"));
         expect_next_run_keeps_files();
     }},

    {"TypedMarkers", "marker tokens typed in a statement and in teaching",
     "the run ends as usual and writes the markers unchanged; the next run reads the memory up "
     "to the typed end marker, keeping the facts before it, and keeps the bytes of both the "
     "memory file and the re-cut rule file as memory.ia.bak and spdans.ia.bak",
     [] {
         write_file("verbs.ia", kWords);
         // The marker stands where the object of the first statement would be, so the saved fact
         // ends in a word that looks like the end of the file.
         return "anna john is " + E + " . mary is sad . special answer . " + S + " hi . hello " +
                K + " there . bye .\n";
     },
     [](const ProgramRun&) {
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("0 @o john @v 1 0 is @a 0 0 0 0 @e @o mary @v 1 0 is @a 0 0 0 0 sad "
                           "@e"));
         const std::string rules = read_file("spdans.ia");
         // The first @k opens the rule and its key is the two typed words "@s hi". The second @s,
         // written by the program, starts the reply "hello @k there". Read back, the typed markers
         // cannot be told from the written ones.
         EXPECT_EQ(rules, file_of("@k @s hi @s hello @k there @e"));
         // Kept from before the second run, which rewrites memory.ia; the backup is compared with
         // these bytes.
         const std::string memory = read_file("memory.ia");
         ProgramRun again = run_real("anna who is john ? bye .\n", false);
         EXPECT_EQ(again.status, 1);
         EXPECT_NE(again.out.find("john    is"), std::string::npos) << visible(again.out);
         // rfind with position 0 tests for a prefix. What follows the fact about john is left open
         // here.
         EXPECT_EQ(read_file("memory.ia").rfind(file_of("0 @o john @v 1 0 is @a 0 0 0 0"), 0), 0u);
         EXPECT_EQ(read_file("spdans.ia.bak"), rules);
         EXPECT_EQ(read_file("memory.ia.bak"), memory);  // "mary is sad" is not lost
     }},

    {"MarkersInATextFile", "marker tokens in a text file that is read",
     "a subject marker is an ordinary word of its sentence; an end marker ends the reading, and "
     "the words since the last sentence end stay for the conversation to finish",
     [] {
         write_file("verbs.ia", kWords);
         // The end marker stands in the middle of the last sentence, so "bob is" is left over and
         // "paul is rich" is not read. The "happy ." typed after the file name completes it to the
         // fact "bob is happy".
         write_file("notes.txt", "john is tall. " + O + " is big. mary likes john. bob is " + E +
                                     " paul is rich.");
         return "anna read a file . notes.txt happy . bye .\n"s;
     },
     [](const ProgramRun&) {
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("0 @o john @v 1 0 is @a 0 0 0 0 tall @o @o @v 1 0 is @a 0 0 0 0 big "
                           "@o mary @v 2 0 likes @a 0 0 0 0 john @o bob @v 1 0 is @a 0 0 0 0 "
                           "happy @e"));
     }},

    {"TenMegabyteTokens",
     "single tokens of 10 MB as the name, a word, a file name, keys, and in "
     "verbs.ia and spdans.ia",
     "each token is cut to what its field holds (name 17 bytes, word 19), never inside a UTF-8 "
     "sequence, and the file name is refused; the conversation goes on; the rule file with the "
     "long word is kept as spdans.ia.bak",
     [] {
         std::string huge(10 * kMB, 'x');
         write_file("verbs.ia", "is 1 0 " + std::string(10 * kMB, 'v') + " 2 0 " + E);
         write_file("spdans.ia", file_of("@k " + std::string(10 * kMB, 'w') + " @s hi @e"));
         // The second word is 5 * kMB copies of a character of two bytes, also 10 MB in all. The
         // fixed 19 bytes of a word fall in the middle of its tenth character.
         return huge + " " + repeat("\xC3\xA9", 5 * kMB) + " is tall . i am " + huge +
                " . read a file . " + std::string(10 * kMB, 'y') + " special answer . " +
                std::string(10 * kMB, 'z') + " . ok . bye .\n";
     },
     [](const ProgramRun& run) {
         const std::string name(17, 'x'), word(19, 'x');
         // Nine characters of two bytes make 18 bytes and a tenth would need 20, so the cut falls
         // at 18 and not at 19. In the second fact the same token shows both limits: 17 bytes as
         // the name that "i" stands for, 19 as an ordinary word.
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("0 @o " + repeat("\xC3\xA9", 9) + " @v 1 0 is @a 0 0 0 0 tall @o " +
                           name + " @v 1 0 is @a 0 0 0 0 " + word + " @e"));
         EXPECT_EQ(read_file("spdans.ia"), file_of("@k " + std::string(19, 'z') + " @s ok @k " +
                                                   std::string(19, 'w') + " @s hi @e"));
         // The pattern holds one w, which is taken off before the 10 MB of the real key are added.
         // The sum is the size of the original file, so the backup was not cut.
         EXPECT_EQ(file_size("spdans.ia.bak"),
                   static_cast<long>(file_of("@k w @s hi @e").size() - 1 + 10 * kMB));
         EXPECT_NE(run.out.find("\nFile name:\n"), std::string::npos);
     },
     false,
     10,
     kSmallKB,
     kExitNormal,
     {"a file name of 10485760 bytes is longer than the 199 bytes a name can hold; nothing was "
      "read"}},

    {"FileNamesPastTheirField",
     "file names of 200 bytes whose first 199 or 198 name a file",
     "a name longer than the 199 bytes its field holds is refused with a line on standard "
     "error, so no other file is read in its place; a name of 199 bytes is read",
     [] {
         write_file("verbs.ia", kWords);
         write_file(std::string(199, 'n'), "mary is sad.");
         write_file(std::string(198, 'n'), "mary is sad.");
         // 198 letters and a character of two bytes make 200. Cut to 199 bytes without splitting
         // that character, the name would be the 198 letters of an existing file, and the question
         // after it would find mary.
         return "anna read a file . " + std::string(200, 'n') + " read a file . " +
                std::string(198, 'n') + "\xC3\xA9 who is sad ? read a file . " +
                std::string(199, 'n') + " who is sad ? bye .\n";
     },
     [](const ProgramRun& run) {
         const std::string reading = "\nFile name:\n>>";
         EXPECT_EQ(
             visible(run.out.substr(run.out.find(reading))),
             visible(reading + reading + "I don't know\n>>" + reading + "mary    is    sad  \n>>"));
     },
     false,
     10,
     kSmallKB,
     kExitNormal,
     {"a file name of 200 bytes is longer than the 199 bytes a name can hold; nothing was read",
      "a file name of 200 bytes is longer than the 199 bytes a name can hold; nothing was "
      "read"}},

    {"MillionWordSentence",
     "a statement, a question and taught keys of a million words each, the most a sentence "
     "may hold",
     "the statement is one fact of 999998 object words, saved one per line; the question and "
     "the taught answer work on it; the time grows linearly with the sentence",
     [] {
         write_file("verbs.ia", read_file(kShippedVerbs));
         std::string sentence;
         // With "john is" or "who is" in front, 999998 words make exactly one million, the largest
         // sentence that is still accepted.
         for (int i = 0; i < 999998; ++i) sentence += "w" + std::to_string(i % 1000) + " ";
         return "anna john is " + sentence + ". who is " + sentence + "? special answer . " +
                sentence + ". fine . " + sentence + ". bye .\n";
     },
     [](const ProgramRun& run) {
         std::string saved = read_file("memory.ia");
         // The other 13 lines are the counter, @o, john, @v, two numbers, the verb, @a, four
         // numbers and @e.
         EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 999998 + 13);
         // The key is typed once more after it was taught, and the reply shows that all of its
         // words were matched.
         EXPECT_NE(run.out.find(">>fine  \n>>"), std::string::npos);
     },
     false, 30, kSanitized ? 512 * 1024 : 300 * 1024},  // the sentence and its copies are held

    {"MillionWordSentencesByGrammar",
     "with --natural, a statement, a question and a sentence of a text file of a million "
     "words each, of words that make runs of participles, quotes, commas, relative words and "
     "joined clauses, and statements whose clauses share a subject of 300,000 words",
     "the grammar cuts each in a time that grows linearly with the sentence and in bounded "
     "memory; what is learnt saves and loads whole",
     [] {
         // A run with --natural is given the shipped forms and tags beside the verbs, as the small
         // kWords lexicon would not do for the grammar.
         for (const char* name : {"verbs.ia", "forms.ia", "tags.ia"})
             write_file(name, read_file(std::string(FACTCHAT_SOURCE_DIR "/data/") + name));
         const char* const kMix[] = {"the",   "eaten", "\"",   ",",   "who", "and",  "dog",
                                     "is",    "so",    "that", "ran", "up",  "when", "anna's",
                                     "which", "not",   "to",   "go",  "big", "said"};
         // Half the sentence mixes the words, the other half repeats five of them in
         // runs of 100,000, where a cut that looked far ahead or behind at every word
         // would take hours.
         const char* const kRuns[] = {"eaten", "\"", "who", ",", "and"};
         std::string sentence;
         for (int i = 0; i < 999998; ++i) {
             // As 7 and 20 share no factor, steps of 7 visit all twenty words, and i / 13 shifts
             // the pattern so that it does not simply repeat every twenty. In the second half the
             // index runs from 0 at i = 500000 to 4 at i = 999997, the last of the five repeated
             // words.
             sentence += i < 500000 ? kMix[(i * 7 + i / 13) % 20] : kRuns[(i - 500000) / 100000];
             sentence += ' ';
         }
         write_file("notes.txt", "john " + sentence + ".");
         // Clauses that share one long subject, or describe one long noun, each of
         // which would otherwise repeat it.
         const std::string shared =
             "the " + repeat("big ", 300000) + "dog ran" + repeat(" and ran", 150000) + " .";
         // This sentence has 600004 words and the one above 600003, so both stay below the limit
         // of a million and are cut by the grammar, not dropped.
         const std::string described =
             "the " + repeat("big ", 300000) + "dog" + repeat(" , who ran", 100000) + " is happy .";
         return "anna john " + sentence + ". who " + sentence + "? " + shared + " " + described +
                " read a file . notes.txt bye .\n";
     },
     [](const ProgramRun& run) {
         // The banner has to be the very first output, which shows that the option reached the
         // program through the launcher.
         EXPECT_EQ(run.out.rfind(kGrammarBanner, 0), 0u) << "started with --natural";
         expect_next_run_keeps_files();
     },
     false,
     30,
     // ThreadSanitizer's shadow of the cut's room is several times that room
     kThreadSanitized ? 2048 * 1024
     : kSanitized     ? 1024 * 1024
                      : 600 * 1024,
     kExitNormal,
     {},
     true},

    {"SentencesPastAMillionWords",
     "a statement, a question, taught keys and a taught command line of a million and one "
     "words each, and a text file of 20 million words with no period",
     "each is dropped whole when it ends, with one line on standard error; the sentences after "
     "them are learnt as usual, and memory stays bounded",
     [] {
         write_file("verbs.ia", read_file(kShippedVerbs));
         // The size of 0 makes this a plain checked write of the tail. The lower bound matters
         // under valgrind, where 20000000 / 64 is 312500 and the text would no longer pass the
         // limit.
         write_big_file("notes.txt", "", ' ', 0,
                        repeat("w ", std::max(scaled(20000000), size_t{1000001})));
         // One word more than a sentence may hold, so the bound itself is tested and not just some
         // size far above it.
         const std::string big = repeat("w ", 1000001);
         return "anna john is " + big + ". who is " + big + "? special answer . " + big +
                ". hi . special command . greet . " + big +
                ". read a file . notes.txt mary is sad . bye .\n";
     },
     [](const ProgramRun&) {
         // The shipped lexicon decides the numbers of the verb, so only the beginning and the end
         // of the saved text are compared and the part between them is left open.
         const std::string saved = read_file("memory.ia");
         EXPECT_EQ(saved.rfind(file_of("0 @o mary @v"), 0), 0u) << visible(saved);
         EXPECT_EQ(saved.size() - saved.rfind(file_of("is @a 0 0 0 0 sad @e")),
                   file_of("is @a 0 0 0 0 sad @e").size())
             << visible(saved);
         // An end marker alone: neither the answer nor the command was taught, although "hi" and
         // "greet", the other halves of the two lessons, were short enough.
         EXPECT_EQ(read_file("spdans.ia"), file_of("@e"));
         EXPECT_EQ(read_file("commands.ia"), file_of("@e"));
     },
     false,
     30,
     kSanitized ? 512 * 1024 : 300 * 1024,
     kExitNormal,
     {"a sentence of more than 1000000 words was dropped",
      "a sentence of more than 1000000 words was dropped",
      "a sentence of more than 1000000 words was dropped, and nothing was taught",
      "a sentence of more than 1000000 words was dropped, and nothing was taught",
      "a sentence of more than 1000000 words was dropped"}},

    {"HundredMegabyteToken", "a text file of a single line: one 100 MB token",
     "the token is skipped as too long to be a word; nothing is learnt; memory stays small",
     [] {
         write_file("verbs.ia", kWords);
         write_big_file("notes.txt", "", 'x', scaled(100 * kMB), "");
         return "anna read a file . notes.txt john is tall . bye .\n"s;
     },
     [](const ProgramRun&) {
         EXPECT_EQ(read_file("memory.ia"), file_of("0 @o john @v 1 0 is @a 0 0 0 0 tall @e"));
         EXPECT_EQ(file_size("trans.ia"), static_cast<long>(scaled(100 * kMB) + 3 + 7));
     }},

    {"HundredMegabyteLineOfSentences", "a text file of a single 100 MB line of sentences",
     "every sentence is learnt, each fact once; memory stays small and the time linear",
     [] {
         write_file("verbs.ia", kWords);
         const std::string piece = "john is tall. his dog likes mary. ";
         // The piece has 34 bytes, so a plain build writes 3084047 copies, about six million
         // sentences. Whole copies only, so the file does not stop inside a sentence.
         write_file("notes.txt", repeat(piece, scaled(100 * kMB) / piece.size()));
         return "anna read a file . notes.txt bye .\n"s;
     },
     [](const ProgramRun&) {
         // "his" was resolved to john, and the repeats left two facts with empty link lists.
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("0 @o john @v 1 0 is @a 0 0 0 0 tall @o john 's dog @v 2 0 likes @a 0 "
                           "0 0 0 mary @e"));
     },
     false, 30, kSmallKB},

    {"InvalidUtf8", "invalid UTF-8 typed: stray, cut, surrogate and over-long sequences",
     "the bytes are words as they are, saved and read back unchanged; a word is cut before a "
     "whole sequence that does not fit, but a stray byte counts as one byte",
     [] {
         write_file("verbs.ia", kWords);
         // Two words with 18 plain bytes in front show the difference. C3 A9 is a whole sequence
         // and would end at byte 20, so it is left out entirely. C3 28 is not a sequence, so C3
         // counts alone as byte 19 and is kept, and only the 28 falls away.
         return "anna \xFF\xFE is \xC3 . \xED\xA0\x80 is \xC0\xAF . " + std::string(18, 'a') +
                "\xC3\xA9 is " + std::string(18, 'b') + "\xC3\x28 . bye .\n";
     },
     [](const ProgramRun&) {
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("0 @o \xFF\xFE @v 1 0 is @a 0 0 0 0 \xC3 @o \xED\xA0\x80 @v 1 0 is @a 0 "
                           "0 0 0 \xC0\xAF @o " +
                           std::string(18, 'a') + " @v 1 0 is @a 0 0 0 0 " + std::string(18, 'b') +
                           "\xC3 @e"));
         expect_next_run_keeps_files();
     }},

    {"AbsurdCounts", "memory.ia whose link counts claim four thousand million entries",
     "the facts that are whole are kept, the damaged file is kept as memory.ia.bak, and no "
     "memory is taken for entries that are not there",
     [] {
         write_file("verbs.ia", kWords);
         // The first object claims 4294967295 links but gives three before the next marker, and
         // the second claims 4000000000 and gives none. The third is whole, and the verb and
         // subject above it are still good.
         write_file("memory.ia", file_of("3 @o john @v 1 0 is @a 0 0 4294967295 1 2 3 @a 0 0 0 "
                                         "4000000000 @a 0 0 0 0 sad @e"));
         return "anna bye .\n"s;
     },
     [](const ProgramRun&) {
         // The counter 3 at the top is kept as it was read, although two of the objects are gone.
         EXPECT_EQ(read_file("memory.ia"), file_of("3 @o john @v 1 0 is @a 0 0 0 0 sad @e"));
         EXPECT_NE(read_file("memory.ia.bak").find("4294967295"), std::string::npos);
     }},

    {"GigabyteWord", "memory.ia holding a word of 1 GB",
     "the word is cut to 19 bytes and its fact kept with the next ones; the old file is kept "
     "whole as memory.ia.bak, copied block by block, so memory stays small",
     [] {
         write_file("verbs.ia", kWords);
         write_big_file("memory.ia", kGigabyteHead, 'x', scaled(1024 * kMB), kGigabyteTail);
         return "anna bye .\n"s;
     },
     [](const ProgramRun&) {
         // "big" is a word of its own and stays whole; the cut affects the word after it and
         // leaves the facts that follow in place.
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("5 @o big " + std::string(19, 'x') +
                           " @v 1 0 is @a 0 0 0 0 happy @o mary @v 1 0 is @a 0 0 0 0 sad @e"));
         EXPECT_EQ(
             file_size("memory.ia.bak"),
             static_cast<long>(kGigabyteHead.size() + scaled(1024 * kMB) + kGigabyteTail.size()));
     },
     false, 30, kSmallKB},

    {"PhrasesPastAMillionWords",
     "memory.ia with a subject and an object phrase of ten million words, spdans.ia with keys "
     "of as many",
     "the phrases and the rule, which no save writes, are dropped with the facts under them; "
     "the rest is kept, the old files are kept as .bak, and loading takes no more memory than "
     "a sentence's worth",
     [] {
         write_file("verbs.ia", kWords);
         // Past the bound in every build, and far past it where runs are fast.
         const std::string huge = repeat("w\n", kSanitized || kUnderValgrind ? 1100000 : 10000000);
         // The first long phrase is a subject, so "lost" goes with it. The second is an object of
         // john, whose other object "happy" stands before it and has to survive.
         write_file("memory.ia", file_of("3 @o") + huge +
                                     file_of("@v 1 0 is @a 0 1 0 0 lost @o john @v 1 0 is @a 0 2 "
                                             "0 0 happy @a 0 0 0 0") +
                                     huge + file_of("@o mary @v 1 0 is @a 0 0 0 0 sad @e"));
         write_file("spdans.ia", file_of("@k") + huge + file_of("@s lost @k hello @s hi @e"));
         return "anna hello . bye .\n"s;
     },
     [](const ProgramRun& run) {
         // Compared in full here, because without_reasons cuts each line at its first colon and
         // would leave nothing but the two file names.
         EXPECT_EQ(run.err,
                   "factchat: spdans.ia: 1 rule with keys or a reply of more than 1000000 words "
                   "(more than a sentence holds) was dropped; the old file is kept as "
                   "spdans.ia.bak when the rules are saved\n"
                   "factchat: memory.ia: 2 phrases of more than 1000000 words (more than a "
                   "sentence holds) were dropped, with the facts they are part of; the old file "
                   "is kept as memory.ia.bak when the memory is saved\n");
         EXPECT_NE(run.out.find("hi  \n"), std::string::npos) << visible(run.out);
         // The fact about john keeps its own number 2, and mary, who follows the dropped object,
         // is still read.
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("3 @o john @v 1 0 is @a 0 2 0 0 happy @o mary @v 1 0 is @a 0 0 0 0 sad "
                           "@e"));
         EXPECT_EQ(read_file("spdans.ia"), file_of("@k hello @s hi @e"));
         // Two phrases of at least 2200000 bytes each must be in the backup, and one in that of
         // the rules. The bounds lie just below, so they hold in every build.
         EXPECT_GT(file_size("memory.ia.bak"), 4000000);
         EXPECT_GT(file_size("spdans.ia.bak"), 2000000);
     },
     false,
     20,
     // A sentence's worth of Words, 32 MB, at most; the whole phrase would take ten times as
     // much.
     kSanitized ? 256 * 1024 : 80 * 1024,
     kExitNormal,
     {"spdans.ia", "memory.ia"}},

    {"LinksToNumbersNoFactBears",
     "\"why ?\" over 5000 links to a number that no fact bears, in a memory of 200000 facts",
     "each link costs the same whatever the size of the memory; the memory is saved unchanged",
     [] {
         write_file("verbs.ia", kWords);
         std::string tokens = "3";
         for (int i = 0; i < 200000; ++i) {
             tokens += " @o s" + std::to_string(i) + " @v 1 0 is @a 0 0 0 0 here";
         }
         // The third number after @a is a count of links, and that many numbers follow it, here
         // 5000 times 999999. The 0 after them is the count of the second list.
         tokens += " @o john @v 1 0 is @a 0 0 5000" + repeat(" 999999", 5000) + " 0 happy @e";
         write_file("memory.ia", file_of(tokens));
         // The statement repeats the loaded fact, so that "why ?" has the one with the 5000 links
         // to explain.
         return "anna john is happy . why ? bye .\n"s;
     },
     [](const ProgramRun&) { EXPECT_FALSE(file_exists("memory.ia.bak")); }, false,
     kSanitized ? 20.0 : 5.0,  // a walk of the tree per link took 19 s
     kThreadSanitized ? 512 * 1024 : 256 * 1024},

    {"LinksAddedOneByOne", "200000 statements \"so a is b .\" after \"a is b .\"",
     "every link is kept, in order, and appending them costs the same each time",
     [] {
         write_file("verbs.ia", kWords);
         return "anna a is b . " + repeat("so a is b . ", 200000) + "bye .\n";
     },
     [](const ProgramRun&) {
         // The only fact has number 1 and is linked to itself by every repeat, so both lists hold
         // 200000 times the same number. Equal links are therefore not merged.
         EXPECT_EQ(read_file("memory.ia"),
                   file_of("2 @o a @v 1 0 is @a 0 1 200000" + repeat(" 1", 200000) + " 200000" +
                           repeat(" 1", 200000) + " b @e"));
     },
     false, kSanitized ? 20.0 : 10.0},  // copying the lists on every link took 35 s

    {"RuleFilesThatNeverEnd",
     "commands.ia of 100000 records without its end marker, spdans.ia a named pipe with no "
     "writer, memory.ia a link to /dev/zero",
     "the records closed by a marker are kept and the old bytes are kept as commands.ia.bak; "
     "the pipe is not waited for and left in place; the link is not read and is replaced by a "
     "file of its own",
     [] {
         write_file("verbs.ia", kWords);
         // The records follow each other directly, and nothing but the @k of the next record
         // closes one.
         write_file("commands.ia", repeat(file_of("@k show it @s ls"), 100000));
         EXPECT_EQ(mkfifo("spdans.ia", 0644), 0);
         EXPECT_EQ(symlink("/dev/zero", "memory.ia"), 0);
         return "anna bye .\n"s;
     },
     [](const ProgramRun&) {
         const std::string commands = read_file("commands.ia");
         // The last record has no marker after it and is dropped, which leaves 99999 of 100000.
         // The backup below still has them all.
         EXPECT_EQ(commands, repeat(file_of("@k show it @s ls"), 99999) + file_of("@e"));
         EXPECT_EQ(read_file("commands.ia.bak"), repeat(file_of("@k show it @s ls"), 100000));
         struct stat info;
         // lstat looks at the entry without opening it. Reading the pipe here would wait for a
         // writer that never comes.
         EXPECT_TRUE(lstat("spdans.ia", &info) == 0 && S_ISFIFO(info.st_mode));
         EXPECT_EQ(read_file("memory.ia"), file_of("0 @e"));
         // With stat a link would be followed to its target; lstat shows that memory.ia itself is
         // now a regular file.
         EXPECT_TRUE(lstat("memory.ia", &info) == 0 && S_ISREG(info.st_mode));
     },
     false,
     10,
     4 * kSmallKB,  // the records read are held: a few MB of rules
     kExitSaveFailed,
     {"could not save spdans.ia"}},

    {"DataFilesAreDirectories",
     "every data file, trans.ia and a named text file are directories",
     "nothing is read from them or written into their place; the conversation runs without a "
     "lexicon, and the run leaves no temporary behind",
     [] {
         for (const char* name :
              {"verbs.ia", "memory.ia", "commands.ia", "spdans.ia", "trans.ia", "notes"}) {
             fs::create_directory(name);
             // The file inside keeps each directory from being empty, so a rename or a removal
             // cannot quietly replace it, and its text shows afterwards that it was left alone.
             write_file(std::string(name) + "/inside", "kept");
         }
         write_file("notes.txt", "mary is sad.");
         return "anna john is tall . read a file . notes read a file . notes.txt bye .\n"s;
     },
     [](const ProgramRun&) {
         // The whole listing is compared, so a temporary or backup file left behind would show up
         // as an extra name.
         EXPECT_EQ(listing(),
                   "commands.ia/ memory.ia/ notes.txt notes/ spdans.ia/ trans.ia/ verbs.ia/ ");
         for (const char* name :
              {"verbs.ia", "memory.ia", "commands.ia", "spdans.ia", "trans.ia", "notes"}) {
             EXPECT_EQ(read_file(std::string(name) + "/inside"), "kept") << name;
         }
     },
     false,
     10,
     kSmallKB,
     kExitSaveFailed,
     {"cannot read verbs.ia, the verb lexicon, so no statement can be learnt; replace it with a "
      "readable one",
      "could not write trans.ia", "could not save memory.ia", "could not save commands.ia",
      "could not save spdans.ia"}},

    {"UnreadableDataFiles",
     "data files that the user may not read (run as nobody)",
     "the run starts with nothing loaded; each unreadable file that it rewrites is first moved "
     "to its .bak whole; verbs.ia, never written, is left alone",
     [] {
         write_file("verbs.ia", kWords);
         write_file("memory.ia", file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e"));
         write_file("commands.ia", file_of("@k show it @s ls @e"));
         write_file("spdans.ia", file_of("@k hello @s hi @e"));
         for (const char* name : {"verbs.ia", "memory.ia", "commands.ia", "spdans.ia"}) {
             // The files belong to root, so mode 0600 shuts nobody out. The test process itself
             // stays root and can read them in the check.
             EXPECT_EQ(chmod(name, 0600), 0);
         }
         // Renaming a file needs write permission on its directory, not on the file. Owning the
         // directory lets the program move aside files that it cannot open.
         EXPECT_EQ(chown(".", kNobody, kNobody), 0);
         return "anna hello . bye .\n"s;
     },
     [](const ProgramRun& run) {
         // The reply to "hello" stands only in the unreadable rule file, so its absence shows that
         // the rules were not loaded.
         EXPECT_EQ(run.out.find("hi"), std::string::npos) << visible(run.out);
         EXPECT_EQ(read_file("verbs.ia"), kWords);
         EXPECT_EQ(read_file("memory.ia.bak"), file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e"));
         EXPECT_EQ(read_file("commands.ia.bak"), file_of("@k show it @s ls @e"));
         EXPECT_EQ(read_file("spdans.ia.bak"), file_of("@k hello @s hi @e"));
         EXPECT_EQ(read_file("memory.ia"), file_of("0 @e"));
         EXPECT_EQ(read_file("spdans.ia"), file_of("@e"));
     },
     true,
     10,
     kSmallKB,
     kExitNormal,
     {"cannot read verbs.ia, the verb lexicon, so no statement can be learnt; replace it with a "
      "readable one"}},

    {"ReadOnlyDirectoryAtShutDown",
     "a working directory the user may not write (run as nobody)",
     "the conversation runs on what was loaded, every write fails and standard error says so, "
     "the old files stay byte for byte and nothing new appears",
     [] {
         write_file("verbs.ia", kWords);
         write_file("memory.ia", file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e"));
         write_file("commands.ia", file_of("@k show it @s ls @e"));
         write_file("spdans.ia", file_of("@k hello @s hi @e"));
         write_file("notes.txt", "paul is rich.");
         // The directory stays root's own: nobody may enter it and read the files, but may not
         // create, rename or remove an entry.
         EXPECT_EQ(chmod(".", 0755), 0);
         // The session teaches a fact and a rule and reads a text, so that there is something new
         // to save, then asks for a fact that was loaded at the start.
         return "anna mary is sad . hello . special answer . bye bye . ciao . read a file . "
                "notes.txt who is happy ? bye .\n"s;
     },
     [](const ProgramRun& run) {
         EXPECT_NE(run.out.find("hi  \n"), std::string::npos) << visible(run.out);
         EXPECT_NE(run.out.find("john    is    happy"), std::string::npos) << visible(run.out);
         EXPECT_EQ(listing(), "commands.ia memory.ia notes.txt spdans.ia verbs.ia ");
         EXPECT_EQ(read_file("memory.ia"), file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e"));
         EXPECT_EQ(read_file("commands.ia"), file_of("@k show it @s ls @e"));
         EXPECT_EQ(read_file("spdans.ia"), file_of("@k hello @s hi @e"));
     },
     true,
     10,
     kSmallKB,
     kExitSaveFailed,
     {"could not write trans.ia", "could not save memory.ia", "could not save commands.ia",
      "could not save spdans.ia"}},
};

// Standard error with "factchat: " and the reason cut from every line, each then
// ended by "|": "could not save memory.ia|".
std::string without_reasons(const std::string& err) {
    const std::string prefix = "factchat: ";
    std::string kept;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        // A last line without a newline is taken up to the end of the text.
        if (end == std::string::npos) end = err.size();
        std::string line = err.substr(start, end - start);
        // The prefix has a colon of its own and must go first, or the search below would stop
        // there and leave "factchat" for each line.
        if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
        // A line without a further colon is kept whole. "factchat: spdans.ia: 1 rule with keys"
        // becomes "spdans.ia|".
        kept += line.substr(0, line.find(':')) + "|";
        start = end + 1;
    }
    return kept;
}

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class HostileInput : public testing::TestWithParam<Case> {};

TEST_P(HostileInput, IsSurvived) {
    const Case& c = GetParam();
    // The trace is attached to each failure below, also to those raised inside prepare and check.
    SCOPED_TRACE(std::string(c.what) + "\nmust keep: " + c.keeps);
    // Has to exist before prepare is called, as the cases write their files under relative names.
    ScratchDirectory scratch;
    // prepare is called to make the argument, so its files are in place before run_real forks.
    ProgramRun run = run_real(c.prepare(), c.as_nobody, c.natural);
    EXPECT_EQ(run.status, c.status);
    std::string complaints;
    for (const std::string& line : c.complaints) complaints += line + "|";
    // The reasons are cut for the comparison, but a failure prints standard error in full.
    EXPECT_EQ(without_reasons(run.err), complaints) << run.err;
    if (!kUnderValgrind) {
        EXPECT_LT(run.seconds, c.max_seconds);
        EXPECT_LT(run.peak_kb, c.max_kb);
    }
    // Comes last because a check may run the program again and so change the files; the status,
    // output and limits above belong to the first run.
    c.check(run);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             // Without this the tests would be numbered. With it a single one can
                             // be picked by name, such as
                             // Cases/HostileInput.IsSurvived/ControlBytes.
                             return std::string(param.param.name);
                         });

}  // namespace
