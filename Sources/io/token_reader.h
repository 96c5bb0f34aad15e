// Token reader: buffered input from a descriptor or from memory, cut into the
// whitespace-separated tokens that the console and every data file are made of.
// Every read is a large block read, never one per token.
#pragma once

#include <cstddef>
#include <cstdint>

// A source of bytes read in blocks. `refill` fills up to `capacity` bytes and gives
// how many it stored, 0 at the end of the input (and for every call after it). A
// refill that gives 0 with `interrupted` set reports an interrupt instead: the input
// goes on afterwards. An Input owns its buffer, and the descriptor of a data file it
// opened: both are released when it goes out of scope, on every path, or earlier by
// close_input.
struct Input {
    char* buffer = nullptr;
    size_t capacity = 0;
    size_t position = 0;
    size_t length = 0;
    bool at_end = false;
    bool failed = false;           // the default refill met a read error, taken as the end
    int error = 0;                 // its errno value
    bool interrupted = false;      // the refill gave 0 for an interrupt, not for the end
    int fd = -1;                   // descriptor read by the default refill
    bool owns_fd = false;          // `fd` is closed with the input
    const char* memory = nullptr;  // memory source, when `fd` is -1
    size_t memory_size = 0;
    size_t memory_position = 0;
    void (*before_wait)() = nullptr;           // called before a read of `fd` that may wait
    size_t (*refill)(Input& input) = nullptr;  // null: read `fd` or `memory`

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();
};

// Prepares `input` to read the descriptor `fd` (not closed by the input), after
// releasing what it held.
void open_fd_input(Input& input, int fd);
// Prepares `input` to read `size` bytes at `data`, after releasing what it held; the
// bytes must outlive it.
void open_memory_input(Input& input, const char* data, size_t size);
// Releases the buffer of `input`, and its descriptor when it owns it.
void close_input(Input& input);

// Makes bytes available at `position` (a new block read when all were taken);
// false once the input has ended. For readers that take the bytes whole.
bool fill_input(Input& input);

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
