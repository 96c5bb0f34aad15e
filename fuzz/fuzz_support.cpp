// Harness shared by the fuzz targets. The program under test opens its data files
// by fixed relative names, so a private working directory keeps every run apart
// from the real one. Two calls of the program are redirected at link time: the
// command interpreter is never started (a fuzzed dialogue can teach and trigger a
// special command), and only names inside the working directory can be opened (a
// fuzzed dialogue can ask to read any file name).
#include "fuzz_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "conversation/start_shut.h"
#include "io/damaged_files.h"
#include "io/file_names.h"
#include "memory/memory_file.h"
#include "rules/rule_file.h"

namespace fs = std::filesystem;

const char kFuzzVerbs[] =
    "is 1 0\nlikes 2 0\nhas 2 1\nbeen 1 3\nare 1 0\nam 1 0\nwas 1 1\nrunning 5 4\n"
    "\xA3$#e#$\xA3\n";

const char kFuzzTags[] =
    "the DT\na DT\nis VBZ\nwas VBD\nlikes VBZ|NNS\nlike VB|IN|VBP\nand CC\nbut CC\nso RB|IN\n"
    "who WP\nwhich WDT\nthat IN|WDT|DT\ni PRP\nhe PRP\nit PRP\nto TO\nin IN\n, ,\n"
    "starts VBZ|NNS\nmatch NN|VB\nhappy JJ\nwent VBD\nup RP|RB|IN\nnot RB\n"
    "\xA3$#e#$\xA3\nNNS VBZ PREVBIGRAM DT NN - check\nIN VBP PREVTAG PRP - - check\n"
    "NN VB PREVTAG TO - - check\n\xA3$#e#$\xA3\n";
int spawn_attempts = 0;
void (*open_observer)(const char* path, int flags) = nullptr;

extern "C" {
int __real_open(const char* path, int flags, ...);

// Refuses every path that leaves the working directory.
int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (open_observer != nullptr) open_observer(path, flags);
    if (std::strchr(path, '/') != nullptr && std::strcmp(path, "./") != 0) {
        errno = EACCES;
        return -1;
    }
    return __real_open(path, flags, mode);
}

// Counts the attempt and reports that nothing could be started.
int __wrap_posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*,
                       const posix_spawnattr_t*, char* const[], char* const[]) {
    ++spawn_attempts;
    return ENOSYS;
}
}

namespace {
std::string scratch_path;
std::vector<std::string> argument_texts;
std::vector<char*> argument_pointers;

void remove_scratch_directory() {
    if (scratch_path.empty()) return;
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(scratch_path, ignored);
}

// libFuzzer flags whose value is a path.
const char* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                  "-merge_control_file=", "-features_dir="};

std::string absolute(const std::string& path, const std::string& base) {
    if (path.empty() || path[0] == '/') return path;
    return base + "/" + path;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string base = fs::current_path().string();
    bool have_artifact_prefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i == 0) {
            // libFuzzer refuses a changed argv[0]; minimising and merging start the
            // target again by this name, so start it by an absolute path for those.
        } else if (argument[0] != '-') {
            argument = absolute(argument, base);
        } else {
            for (const char* flag : kPathFlags) {
                size_t length = std::strlen(flag);
                if (argument.compare(0, length, flag) == 0) {
                    argument = flag + absolute(argument.substr(length), base);
                    if (std::strcmp(flag, "-artifact_prefix=") == 0) have_artifact_prefix = true;
                }
            }
        }
        argument_texts.push_back(argument);
    }
    if (!have_artifact_prefix) argument_texts.push_back("-artifact_prefix=" + base + "/");
    for (std::string& text : argument_texts) argument_pointers.push_back(text.data());
    argument_pointers.push_back(nullptr);
    *argc = static_cast<int>(argument_texts.size());
    *argv = argument_pointers.data();

    const char* root = "/dev/shm";
    if (!fs::is_directory(root)) root = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = std::string(root) + "/factchat-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    scratch_path = pattern;
    fs::current_path(scratch_path);
    std::atexit(remove_scratch_directory);
    return 0;
}

void clear_scratch_directory() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_path, error)) {
        fs::remove_all(entry.path(), error);
    }
}

void start_with_file(const char* name, const uint8_t* data, size_t size) {
    clear_scratch_directory();
    reset_program_state();
    write_scratch_file(name, data, size);
}

void write_scratch_file(const char* name, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
}

void write_scratch_file(const char* name, const std::string& bytes) {
    write_scratch_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string read_scratch_file(const char* name) {
    std::string bytes;
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return bytes;
    char block[1 << 16];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    std::fclose(file);
    return bytes;
}

bool contains(const uint8_t* data, size_t size, const char* needle) {
    size_t length = std::strlen(needle);
    if (length == 0) return true;
    if (size < length) return false;
    for (size_t i = 0; i + length <= size; ++i) {
        if (std::memcmp(data + i, needle, length) == 0) return true;
    }
    return false;
}

void fuzz_check_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "\nfuzz invariant broken: %s (%s:%d)\n", condition, file, line);
    std::fflush(stderr);
    remove_scratch_directory();  // the crash handler ends the process without atexit
    std::abort();
}

bool saved_files_reload_unchanged() {
    const char* const kFiles[] = {kMemoryFile, kCommandsFile, kAnswersFile};
    std::string first[3];
    if (save_memory() != 1) return false;
    if (save_rules(kCommandsFile, special_commands) != 1) return false;
    if (save_rules(kAnswersFile, special_answers) != 1) return false;
    for (int i = 0; i < 3; ++i) first[i] = read_scratch_file(kFiles[i]);
    reset_program_state();
    bool complete = load_memory() == 1 && !file_is_damaged(kMemoryFile);
    complete = load_rules(kCommandsFile, special_commands) == 1 && complete;
    complete = load_rules(kAnswersFile, special_answers) == 1 && complete;
    bool same = complete && save_memory() == 1 &&
                save_rules(kCommandsFile, special_commands) == 1 &&
                save_rules(kAnswersFile, special_answers) == 1;
    for (int i = 0; i < 3 && same; ++i) same = read_scratch_file(kFiles[i]) == first[i];
    reset_program_state();
    return same;
}
