// Test support: scratch working directories, in-process conversations on string
// consoles, runs of the real executable, and a readable form of raw bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "io/console.h"
#include "io/token_reader.h"
#include "memory/fact_tree.h"
#include "words/word_list.h"

// A fresh directory that the test runs in; removed with everything in it at the end.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

// Points the console output at `printed` while it lives, and at nothing afterwards.
struct CapturedConsole {
    CapturedConsole() {
        out.capture = &printed;
        console_out = &out;
    }
    ~CapturedConsole() { console_out = nullptr; }
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;
    std::string printed;
    Output out;
};

// Writes or reads a whole file in the working directory.
void write_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);

// Every name in the working directory with its bytes.
std::map<std::string, std::string> directory_contents();

// A file outside the working directory, already unlinked, holding `bytes` and read
// from its start; and the bytes of a descriptor from its start (it stays open).
int anonymous_file(const std::string& bytes = "");
std::string read_from_start(int fd);

// The temporaries in the working directory (names holding ".tmp"), sorted and each
// followed by a blank; empty when a run left none behind.
std::string temporaries();

// A tmpfs of `kilobytes` mounted on a fresh directory "disk" inside the working
// directory, which is the working directory while it lives. Mounting needs root:
// mounted() is false without it, and the test should skip.
class SmallDisk {
  public:
    explicit SmallDisk(size_t kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    // Takes every free byte of the disk with a file "filler", so the next write fails.
    void fill();

  private:
    bool mounted_ = false;
};

// A small verb lexicon file with "is" (type 1), "likes" (type 2), "has", "been",
// "are", "am", "was" and "running" (time 4).
extern const char kTestVerbs[];

// Runs a whole conversation in-process: resets all program-wide state, feeds
// `input` as the console and gives what was printed. `status` gets the exit status.
std::string converse(const std::string& input, int* status = nullptr);
// The same on a console input that the caller has prepared (a refill of its own, for
// instance); `in` is released afterwards. While it runs, console_out->capture holds
// what has been printed so far.
std::string converse_on(Input& in, int* status = nullptr);

// Where the real executable's standard output goes: a file, or a pipe that the test
// reads while the program runs.
enum class ProgramOutput { file, pipe };

// Runs the real executable in the working directory with `input` on its standard
// input; gives its standard output and sets `status` to its exit status. `err`, when
// given, receives its standard error (else it shares the test's). Its standard
// streams are files outside the working directory, so they take no room there.
std::string run_program(const std::string& input, int* status = nullptr,
                        ProgramOutput output = ProgramOutput::file, std::string* err = nullptr);

// What a run of an executable left: its exit status (-1 when a signal ended it),
// its standard output and error, and how many bytes of its input it read.
struct ProgramRun {
    int status = -1;  // the exit status; minus the signal's number when a signal ended
                      // the run, -1 when it did not start
    std::string out;
    std::string err;
    long input_read = 0;
};

// Runs `program` with `arguments` in the working directory, `input` on its standard
// input (a file) and its standard output and error kept apart in files elsewhere,
// so that nothing but the program writes into the working directory. `environment`
// holds "NAME=VALUE" entries set on top of the test's own environment. An
// `address_space_limit` other than 0 bounds the program's address space to that many
// bytes from its start.
ProgramRun run_with_arguments(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& input = "",
                              const std::vector<std::string>& environment = {},
                              size_t address_space_limit = 0);

// The environment entries that preload the fault shim (support/fault_shim.cpp) with
// `rules` (its FAULT_SHIM) into a run, for run_with_arguments. The shim logs each
// fault it makes to a file outside the working directory, which faults_made reads.
std::vector<std::string> fault_environment(const std::string& rules);
// The faults the shim has made since fault_environment was last called, one line
// each ("read memory.ia 2 EIO"), so that a test knows its fault was met.
std::string faults_made();

// The real executable on pipes, started in the working directory, so that a test
// sees what it prints while it waits for more input. Every signal starts with its
// default handling, as from a shell. A run still going at the end is killed.
class LiveRun {
  public:
    LiveRun();
    ~LiveRun();
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;
    bool started() const { return started_; }

    void type(const std::string& text);
    void close_input();
    // Reads what the program prints until everything seen so far ends with `text`;
    // gives false after ten seconds without it.
    bool wait_for_ending(const std::string& text);
    // Waits up to ten seconds for the end of the process and gives its wait status;
    // -1 when it is still running then.
    int wait_end();
    void signal(int number);
    const std::string& seen() const { return seen_; }

  private:
    int pid_ = -1;
    bool started_ = false;
    bool ended_ = false;
    int input_ = -1;
    int output_ = -1;
    std::string seen_;
};

// Runs the real executable like run_program, its output thrown away, and ends it
// after `seconds`. Gives its exit status, or 124 when it had to be ended.
int run_program_for(const std::string& input, int seconds);

// The marker tokens as strings, for building file contents.
std::string marker(char letter);

// A data file from space-separated tokens, each written on a line of its own as the
// program writes them; "@o", "@v", "@a", "@e", "@k" and "@s" stand for the markers.
std::string file_of(const std::string& tokens);

// Inserts the fact made of fresh phrases of space-separated words and releases, as
// every caller must, the phrases the tree did not take over (the others are empty). Gives
// insert_fact's result; `fact` addresses the fact afterwards.
int insert_words(const char* subject, const char* verb, const char* object, FactRef& fact,
                 int32_t type = 1, int32_t time = 0, int32_t good = 0);

// A phrase from space-separated words, and back.
WordList words(const char* text);
std::string text_of(const Word* list);
std::string text_of(Phrase phrase);
// The whole fact tree, one "subject | verb | object | good" line per fact, in the
// order of the tree's lists.
std::vector<std::string> tree_facts();

// Raw bytes with tabs, line ends and bytes outside printable ASCII made visible.
std::string visible(const std::string& bytes);

// What an in-process conversation prints up to its first prompt (no banner).
std::string opening();
