// Shared harness of the fuzz targets: a private scratch working directory for the
// whole process, data files written fresh for every input, and a sandbox that
// keeps the program under test from reaching outside that directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every target's LLVMFuzzerInitialize is the harness's: it creates the scratch
// directory (under /dev/shm when it exists, else $TMPDIR or /tmp), makes every path
// argument of libFuzzer absolute so that corpora and crash artifacts stay where the
// caller meant them, and changes into the directory. The directory is removed at exit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

// Empties the scratch directory, so that every input starts from the same files.
void clear_scratch_directory();

// Starts an input: the scratch directory emptied, program-wide state reset, and the
// file `name` holding the input's bytes.
void start_with_file(const char* name, const uint8_t* data, size_t size);

// Writes a whole file in the scratch directory; aborts when it cannot.
void write_scratch_file(const char* name, const uint8_t* data, size_t size);
void write_scratch_file(const char* name, const std::string& bytes);
// Reads a whole file of the scratch directory; empty when it is missing.
std::string read_scratch_file(const char* name);

// True when `size` bytes at `data` contain `needle`.
bool contains(const uint8_t* data, size_t size, const char* needle);

// A verb lexicon with "is", "likes", "has", "are", "am", "was" and "running"
// (time 4), closed by its end marker.
extern const char kFuzzVerbs[];

// A little part-of-speech data for the cut by grammar: a few words with their tags and
// a few rules, each section closed by its end marker.
extern const char kFuzzTags[];

// Stops the fuzzer with a message when an invariant does not hold; the message
// names the invariant so that a finding says what broke.
#define FUZZ_CHECK(condition)                                                \
    do {                                                                     \
        if (!(condition)) fuzz_check_failed(#condition, __FILE__, __LINE__); \
    } while (0)
[[noreturn]] void fuzz_check_failed(const char* condition, const char* file, int line);

// How often the program tried to start the command interpreter; the sandbox never
// lets it.
extern int spawn_attempts;

// Called with every path the program opens, before the sandbox decides, when set.
extern void (*open_observer)(const char* path, int flags);

// Output of the whole tree and of both rule lists in the data-file layout, and the
// result of loading that text back: true when memory.ia and both rule files, saved
// now, load complete and save again to the same bytes. Resets program-wide state.
bool saved_files_reload_unchanged();
