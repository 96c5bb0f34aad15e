// Test support for the whole suite.
#include "support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "conversation/conversation_loop.h"
#include "conversation/start_shut.h"
#include "io/console.h"
#include "io/threads.h"
#include "io/token_reader.h"

// Gives tests their surroundings and the ways to run the program under test. A conversation can
// run inside the test process, through the console_in and console_out globals; it can run as a
// child process whose finished output is collected; or LiveRun can keep a child open, so that a
// test types and reads in turn. The other helpers build input files and word lists and turn
// results into text that is easy to compare. Many use names relative to the current directory,
// which ScratchDirectory and SmallDisk change for the whole process, so these must be destroyed in
// the reverse order of their making.
extern char** environ;

ScratchDirectory::ScratchDirectory() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/factchat-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    path_ = made;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    // The process leaves the directory before it is removed, so that later relative names resolve
    // in the directory the test started from.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    // A test may have taken rights away from this directory, and removing its entries needs them
    // back. Errors go to `ignored` because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, just as an empty file does; file_exists
// tells the two apart.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Maps each name directly in the current directory to its bytes, so that two calls can be compared
// to show what a run changed. It does not descend into subdirectories.
std::map<std::string, std::string> directory_contents() {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        contents[name] = read_file(name);
    }
    return contents;
}

bool file_exists(const std::string& name) {
    struct stat info;
    // lstat looks at a link itself, so a symbolic link whose target is gone still counts as
    // existing.
    return lstat(name.c_str(), &info) == 0;
}

std::string temporaries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    // Directory iteration has no set order, so the names are sorted to give one expected string. A
    // space follows each name, the last too: "a.tmp b.tmp ", or an empty string for none.
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

// Mounting needs privileges that a test run may lack. The constructor then returns without setting
// mounted_ and without entering "disk", and the destructor has nothing to undo.
SmallDisk::SmallDisk(size_t kilobytes) {
    if (mkdir("disk", 0755) != 0) return;
    std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (mount("tmpfs", "disk", "tmpfs", 0, options.c_str()) != 0) return;
    mounted_ = true;
    if (chdir("disk") != 0) std::abort();
}

SmallDisk::~SmallDisk() {
    if (!mounted_) return;
    // A mount that is some process's current directory is busy, so the test steps out first.
    // MNT_DETACH takes the mount away even while descriptors on it are open.
    if (chdir("..") != 0) std::abort();
    umount2("disk", MNT_DETACH);
}

void SmallDisk::fill() {
    int fd = open("filler", O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) std::abort();
    const std::string block(4096, 'f');
    // Whole blocks are written until the disk takes no more, then single bytes use up what is too
    // small for a block. As the file is opened for appending, another call fills space freed since
    // the last one.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {  // the last bytes of a part-filled page
    }
    close(fd);
}

// The last line holds the same bytes as marker('e').
const char kTestVerbs[] =
    "is 1 0\nlikes 2 0\nhas 2 1\nbeen 1 3\nare 1 0\nam 1 0\nwas 1 1\nrunning 5 4\n"
    "\xA3$#e#$\xA3\n";

std::string converse(const std::string& input, int* status) {
    Input in;
    open_memory_input(in, input.data(), input.size());
    return converse_on(in, status);
}

// Closes `in` before returning, so a caller cannot go on reading from it. State is reset before
// the run so that nothing learnt in an earlier test shows, and again after it so that nothing
// leaks into the next.
std::string converse_on(Input& in, int* status) {
    reset_program_state();
    std::string printed;
    Output out;
    out.capture = &printed;
    console_out = &out;
    console_in = &in;
    int result = run_conversation();
    close_input(in);
    // Both globals point at objects that end with this call or belong to the caller, so they are
    // cleared before returning.
    console_out = nullptr;
    console_in = nullptr;
    reset_program_state();
    if (status != nullptr) *status = result;
    return printed;
}

int anonymous_file(const std::string& bytes) {
    char name[] = "/tmp/factchat-run-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    // Once unlinked, the file lives as long as some descriptor to it is open, so nothing is left
    // behind even when a test aborts.
    unlink(name);
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        std::abort();
    }
    // A child given this descriptor shares its offset and would otherwise start reading at the
    // end.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string read_from_start(int fd) {
    std::string bytes;
    // This moves an offset shared with any process that inherited the descriptor, so call it once
    // the child has finished writing.
    lseek(fd, 0, SEEK_SET);
    char block[4096];
    ssize_t got;
    while ((got = read(fd, block, sizeof block)) > 0) bytes.append(block, size_t(got));
    return bytes;
}

std::string run_program(const std::string& input, int* status, ProgramOutput output,
                        std::string* err) {
    int in = anonymous_file(input);
    int pipe_ends[2] = {-1, -1};
    if (output == ProgramOutput::pipe && pipe(pipe_ends) != 0) std::abort();
    int out = output == ProgramOutput::pipe ? pipe_ends[1] : anonymous_file();
    int err_fd = err != nullptr ? anonymous_file() : -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    // The child must not keep the reading end, or its writes would not fail when the test's end is
    // closed.
    if (pipe_ends[0] >= 0) posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    char program[] = FACTCHAT_BINARY;
    char* arguments[] = {program, nullptr};
    pid_t child;
    int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in);
    std::string printed;
    if (pipe_ends[0] >= 0) {
        // The test's own copy of the writing end must go before the loop, or read would wait
        // forever for an end of file. The pipe is emptied before waitpid because a child facing a
        // full pipe blocks and would never exit.
        close(out);
        char block[4096];
        ssize_t got;
        while ((got = read(pipe_ends[0], block, sizeof block)) > 0) {
            printed.append(block, static_cast<size_t>(got));
        }
        close(pipe_ends[0]);
    }
    int wait_status = 0;
    if (spawned == 0) waitpid(child, &wait_status, 0);
    if (status != nullptr) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    if (output == ProgramOutput::file) {
        printed = read_from_start(out);
        close(out);
    }
    if (err_fd >= 0) {
        *err = read_from_start(err_fd);
        close(err_fd);
    }
    return printed;
}

// The test's environment with `extra` "NAME=VALUE" entries replacing or adding to it.
static std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        // The "=" is part of the comparison, so only the whole name matches: for PATH the first
        // five characters of "PATHS=x" are "PATHS", not "PATH=", and PATH is kept.
        bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& other) {
            return other.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced) entries.push_back(text);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// Runs `program`, taken as a path and not searched for, and waits for it. The status is the exit
// code, or the negated signal number when a signal ended it: -9 for SIGKILL.
ProgramRun run_with_arguments(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& input, const std::vector<std::string>& environment,
                              size_t address_space_limit) {
    int in = anonymous_file(input);
    int out = anonymous_file();
    int err = anonymous_file();
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, and envp below into those of `entries`, so neither
    // vector may change until the child has started.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<std::string> entries = environment_with(environment);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    ProgramRun run;
    if (address_space_limit == 0) {
        if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
            0) {
            child = -1;
        }
    } else {
        // A limit is set in the child before the program starts, which posix_spawn
        // cannot do.
        child = fork();
        // The argument and environment arrays were built before the fork, so the child only makes
        // system calls here. Status 120 means that the limit could not be set, 121 that the
        // program could not be started.
        if (child == 0) {
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            struct rlimit bound = {address_space_limit, address_space_limit};
            if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(120);
            execve(argv[0], argv.data(), envp.data());
            _exit(121);
        }
    }
    if (child > 0) {
        int wait_status = 0;
        waitpid(child, &wait_status, 0);
        run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // The child shared the input's file offset: where it stands is how far it read.
    run.input_read = static_cast<long>(lseek(in, 0, SEEK_CUR));
    run.out = read_from_start(out);
    run.err = read_from_start(err);
    close(in);
    close(out);
    close(err);
    return run;
}

namespace {
// The shim's log of the latest fault_environment; removed with the next one and at exit.
struct FaultLog {
    std::string name;
    ~FaultLog() {
        if (!name.empty()) std::remove(name.c_str());
    }
} fault_log;
}  // namespace

// Makes the environment entries that load the fault shim with `rules`, to be passed to
// run_with_arguments. For the rule "write:memory.ia:1:EIO" the variable becomes
// "FAULT_SHIM=log=NAME;write:memory.ia:1:EIO", NAME being the log file.
std::vector<std::string> fault_environment(const std::string& rules) {
    if (fault_log.name.empty()) {
        char name[] = "/tmp/factchat-faults-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        fault_log.name = name;
    }
    // One log file serves the whole test process and the shim appends to it, so it is emptied here
    // for faults_made to show only faults made since this call.
    if (truncate(fault_log.name.c_str(), 0) != 0) std::abort();
    std::vector<std::string> entries = {std::string("LD_PRELOAD=") + FACTCHAT_FAULT_SHIM,
                                        "FAULT_SHIM=log=" + fault_log.name + ";" + rules};
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime must otherwise be the first library loaded.
    const char* options = std::getenv("ASAN_OPTIONS");
    entries.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
                      ":verify_asan_link_order=0");
#endif
    return entries;
}

std::string faults_made() {
    return fault_log.name.empty() ? "" : read_file(fault_log.name);
}

LiveRun::LiveRun() {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    // If the child held the writing end of its own input, it would never see the end of that input
    // after close_input.
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    give_default_signal_handling(attributes);
    char program[] = FACTCHAT_BINARY;
    char* arguments[] = {program, nullptr};
    pid_t pid = -1;
    started_ = posix_spawn(&pid, program, &actions, &attributes, arguments, environ) == 0;
    pid_ = pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
}

LiveRun::~LiveRun() {
    close_input();
    // wait_end sets ended_ once it has reaped the child. Its number may then belong to another
    // process, so it must not be signalled again.
    if (started_ && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(output_);
}

// Sends the text exactly as given, so a line needs its own "\n". Typing after close_input aborts
// the test, as the descriptor is then -1.
void LiveRun::type(const std::string& text) {
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::abort();
    }
}

void LiveRun::close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

// Reads until everything seen since the start ends with `text`. It returns at once when the output
// already read ends so; to wait for a repeated prompt, include some of the new text before it.
// False means that time ran out or the output closed.
bool LiveRun::wait_for_ending(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen_.size() < text.size() ||
           seen_.compare(seen_.size() - text.size(), text.size(), text) != 0) {
        // The time left is worked out anew on each turn, so the ten seconds bound the whole wait
        // and not each read.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{output_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
        char block[4096];
        ssize_t got = read(output_, block, sizeof block);
        if (got <= 0) return false;
        seen_.append(block, static_cast<size_t>(got));
    }
    return true;
}

// Polls 1000 times, 10 ms apart, so for about ten seconds. The result is a raw wait status, to be
// read with WIFEXITED and its like, or -1 if the child was not reaped.
int LiveRun::wait_end() {
    int status = 0;
    for (int tries = 0; tries < 1000; ++tries) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void LiveRun::signal(int number) {
    kill(pid_, number);
}

int run_program_for(const std::string& input, int seconds) {
    write_file(".stdin", input);
    std::string command =
        "timeout " + std::to_string(seconds) + " '" + FACTCHAT_BINARY + "' < .stdin > /dev/null";
    // When the time runs out, timeout ends the program and itself exits with 124, which is then
    // the result.
    int status = std::system(command.c_str());
    std::remove(".stdin");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string marker(char letter) {
    return std::string("\xA3$#") + letter + "#$\xA3";
}

// Writes each word on its own line, with "@" and one character standing for a marker: "cat @e"
// gives "cat", then the marker of e. A lone "@" or a longer word such as "@ab" stays as it is.
std::string file_of(const std::string& tokens) {
    std::string bytes;
    std::istringstream in(tokens);
    std::string token;
    while (in >> token) {
        bytes += token.size() == 2 && token[0] == '@' ? marker(token[1]) : token;
        bytes += '\n';
    }
    return bytes;
}

// Text without words gives a null list. The caller frees the list with free_words.
WordList words(const char* text) {
    WordList list = nullptr;
    std::istringstream in(text);
    std::string word;
    while (in >> word) append_word(list, word.c_str());
    return list;
}

int insert_words(const char* subject, const char* verb, const char* object, FactRef& fact,
                 int32_t type, int32_t time, int32_t good) {
    WordList s = words(subject), v = words(verb), o = words(object);
    int result = insert_fact(s, v, o, fact, type, time, good);
    free_words(s);
    free_words(v);
    free_words(o);
    return result;
}

std::string text_of(const Word* list) {
    std::string text;
    for (; list != nullptr; list = list->next) {
        if (!text.empty()) text += ' ';
        text += list->text;
    }
    return text;
}

std::string text_of(Phrase phrase) {
    std::string text;
    for_each_word(phrase, [&text](const char* word) {
        if (!text.empty()) text += ' ';
        text += word;
    });
    return text;
}

// Gives one line for each object, such as "anna | likes | tea | 1", in the order of the linked
// lists, so a comparison checks order too. A subject or verb with nothing below it gives no line.
std::vector<std::string> tree_facts() {
    std::vector<std::string> lines;
    for (const SubjectNode* s = memory; s != nullptr; s = s->next) {
        for (const VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (const ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                lines.push_back(text_of(s->phrase) + " | " + text_of(v->phrase) + " | " +
                                text_of(o->phrase) + " | " + std::to_string(o->good));
            }
        }
    }
    return lines;
}

std::string visible(const std::string& bytes) {
    std::string shown;
    // The bytes are taken as unsigned so that 0xA3 prints as \xA3; a negative char would be
    // widened to FFFFFFA3.
    for (unsigned char byte : bytes) {
        if (byte == '\n') {
            shown += "\\n\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else if (byte == ' ') {
            shown += "\xC2\xB7";  // a middle dot, so trailing spaces show
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

std::string opening() {
    return "\nYour name:\n>>";
}
