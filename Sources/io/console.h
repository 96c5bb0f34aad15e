// Console and data-file I/O: buffered token input from a descriptor or from memory,
// buffered console output to a descriptor or to a string, and the byte sink through
// which all output is buffered. Every read is a large block read, never one per token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

// Bytes on their way to a file, a pipe or the console. Without a descriptor they
// gather in the sink; with one every full chunk of kSinkChunk bytes is written as
// soon as it fills, so output of any size needs one chunk of memory. After a failed
// write `failed` is set and further bytes are dropped. The appends of a few bytes,
// which the data files are made of, are inline copies of fixed size into the buffer.
constexpr size_t kSinkChunk = 1 << 16;
struct ByteSink {
    std::string buffer;  // its first `used` bytes are not yet written
    size_t used = 0;
    int fd = -1;
    bool failed = false;
    int error = 0;  // errno of the write that failed

    // The bytes not yet written.
    std::string_view contents() const { return std::string_view(buffer.data(), used); }

    void append(const char* text);
    void append(const char* data, size_t size) {
        if (buffer.size() - used < size + kSlack) make_room(size);
        std::memcpy(buffer.data() + used, data, size);
        used += size;
        if (used >= kSinkChunk && fd >= 0) write_full_chunks();
    }
    // `text` and a line end.
    void append_line(const char* text);
    // The text of a NUL-terminated field of N bytes, and a line end; the field is
    // copied whole, so its bytes after the NUL must be readable.
    template <size_t N>
    void append_field_line(const char (&field)[N]) {
        if (buffer.size() - used < N + kSlack) make_room(N);
        char* at = buffer.data() + used;
        std::memcpy(at, field, N);
        size_t length = std::strlen(field);
        at[length] = '\n';
        used += length + 1;
        if (used >= kSinkChunk && fd >= 0) write_full_chunks();
    }
    // A decimal number (no fill) and a line end.
    void append_unsigned_line(uint32_t value);
    void append_signed_line(int32_t value);
    void append_unsigned(uint32_t value);
    void append_signed(int32_t value);
    void write_full_chunks();  // writes every full chunk to `fd` and keeps the rest
    // Writes every byte not yet written to `fd` (dropping them after a failure).
    // Gives true when every byte so far reached the descriptor.
    bool write_pending();
    // Forgets the bytes not yet written, keeping the buffer.
    void clear() { used = 0; }

    static constexpr size_t kSlack = 32;  // room always left for a fixed-size copy
    void make_room(size_t size);          // grows the buffer for `size` more bytes
    void append_decimal(uint32_t magnitude, bool minus, bool line_end);
};

// Where console output goes: a descriptor, or a string that a test reads. A
// failed write to the console is not sticky: what is printed later is still tried.
struct Output {
    int fd = 1;  // used when `capture` is null
    std::string* capture = nullptr;
    ByteSink pending;          // bytes not yet written to `fd`; has no descriptor itself
    bool track_line = false;   // keep `current_line` up to date (for line editing)
    std::string current_line;  // bytes printed since the last line end
};

// A source of bytes read in blocks. `refill` fills up to `capacity` bytes and gives
// how many it stored, 0 at the end of the input (and for every call after it). A
// refill that gives 0 with `interrupted` set reports an interrupt instead: the input
// goes on afterwards.
struct Input {
    char* buffer = nullptr;
    size_t capacity = 0;
    size_t position = 0;
    size_t length = 0;
    bool at_end = false;
    bool failed = false;           // the default refill met a read error, taken as the end
    bool interrupted = false;      // the refill gave 0 for an interrupt, not for the end
    int fd = -1;                   // descriptor read by the default refill
    const char* memory = nullptr;  // memory source, when `fd` is -1
    size_t memory_size = 0;
    size_t memory_position = 0;
    Output* flush_before_refill = nullptr;     // console output shown before input waits
    size_t (*refill)(Input& input) = nullptr;  // null: read `fd` or `memory`
};

// Prepares `input` to read the descriptor `fd` (not closed by the input).
void open_fd_input(Input& input, int fd);
// Prepares `input` to read `size` bytes at `data`; the bytes must outlive it.
void open_memory_input(Input& input, const char* data, size_t size);
// Releases the buffer of `input`; the descriptor is left alone.
void close_input(Input& input);

// What a refill of `input` does when it has none of its own: reads the next block
// of its descriptor or memory into its buffer, giving the number of bytes, 0 at the
// end. For refills that wrap it.
size_t read_input_block(Input& input);

// Reads the next token: a run of bytes that are not C-locale white space (space,
// \t, \n, \v, \f, \r) nor NUL, which separates tokens as well. Stores at most
// `capacity - 1` bytes in `out`, NUL-terminated, cut so that no UTF-8 sequence is
// split; the rest of a longer token is dropped.
// Gives the token's full length in bytes, -1 at the end of the input, or
// kTokenInterrupted (once, dropping a token cut by it) when the refill reported an
// interrupt.
constexpr int64_t kTokenInterrupted = -2;
int64_t read_token(Input& input, char* out, size_t capacity);

// The console of the running conversation; tests point these at their own streams.
extern Input* console_in;
extern Output* console_out;

// Add text, raw bytes or a decimal number (no fill) to the console output. Output
// to a descriptor is held until console_flush, an input that waits, or 64 KiB
// gathered; a failed write is not reported.
void console_print(const char* text);
void console_write(const char* data, size_t size);
void console_print_unsigned(uint32_t value);
void console_print_signed(int32_t value);
// Writes pending console output to its descriptor.
void console_flush();
// Puts `text` before the bytes printed since the last line end, when all of those
// are still unwritten (the current line is tracked). Gives false, changing nothing,
// when part of the line has already gone out.
bool console_insert_before_line(const std::string& text);

// Writes "factchat: ", `text` and a line end to standard error in one write: the
// program's word on what went wrong, which never mixes with the dialogue.
void print_error(const std::string& text);

// Reads the next console token into a word field (see read_token); -1 at the end,
// kTokenInterrupted after Ctrl-C while interrupts are caught.
int64_t read_console_token(char* out, size_t capacity);

// Opens a data file for token reading. Gives 1 on success; 0 when it is missing,
// is no regular file, or cannot be read. `input` owns the descriptor afterwards and
// close_file_input releases both.
int open_file_input(Input& input, const char* name);
void close_file_input(Input& input);

// Opens `name` for writing as a new, empty regular file. A regular file or a
// symbolic link in its place is removed first, so nothing is ever written through a
// link or into a file that another name shares; a directory, a named pipe or a
// device there is left alone and refused at once. Gives the descriptor, which the
// caller closes, or -1 with the reason in save_failure.
int open_file_output(const char* name);

// Writes all `size` bytes at `data` to `fd`, going on after short writes and
// interruptions. Gives 1 when every byte was written, 0 when a write failed.
int write_all(int fd, const char* data, size_t size);

// 1 when something other than a symbolic link is at `name` (a file, a directory or
// anything else): what a failed read leaves there is to be kept. A link is only a
// name; it is replaced by a file of its own, and what it names is never touched.
int path_to_keep(const char* name);

// Why the last write through open_file_output or a save through the calls below
// failed, in a few words ("No space left on device"); set by each failure, so it is
// read only right after one.
extern std::string save_failure;

// A file being replaced whole so that a crash leaves the old or the new file: its
// new bytes go through `sink` into a temporary in the same directory, named
// "name.tmp.PROCESS.COUNT" so that no other run's temporary is ever touched.
struct AtomicFile {
    std::string name;
    std::string temporary;
    ByteSink sink;
};

// Creates a fresh temporary for `name` (never through a link, never over an
// existing file) with the permission bits of the present `name`. Gives 1 when the
// temporary is open; the caller then appends to `file.sink` and must call
// finish_atomic_file. Gives 0, leaving nothing behind, when it cannot be made.
int begin_atomic_file(AtomicFile& file, const char* name);

// Writes the rest of the sink, syncs the temporary, renames it over `name` and
// syncs the directory. On any failure, an earlier chunk's write included, the old
// file stays as it was, the temporary is removed, and 0 is given; 1 on success.
int finish_atomic_file(AtomicFile& file);

// Replaces the file `name` by `bytes` through begin_atomic_file and
// finish_atomic_file; 1 on success, 0 on any failure (the old file kept).
int save_file_atomically(const char* name, const std::string& bytes);

// Keeps the present bytes of `name` as "name.bak", replacing an older one. When
// `name` cannot be read, or a read fails before its end, a regular file is renamed
// instead (and anything else left alone). Gives 1 on success, 0 otherwise.
int keep_backup(const char* name);

// Removes what killed runs left of the temporaries of the files `names` in the
// working directory: "name.tmp" (the name earlier versions used) and every
// "name.tmp.PROCESS.COUNT". Directories are left alone. Only the run that holds the
// directory's lock may call it: any other run's temporaries are live.
void remove_stale_temporaries(std::initializer_list<const char*> names);
