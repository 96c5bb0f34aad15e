// Token reader: input is read in large blocks and cut into tokens in memory.
#include "token_reader.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "io/utf8.h"
#include "system_memory/out_of_memory.h"

namespace {
constexpr size_t kInputBlock = 1 << 16;

// A NUL byte separates tokens too: a word's text ends at its first NUL, so a NUL
// inside a token would leave an empty or cut word that no file can hold.
struct SpaceTable {
    bool is_space[256];
};
constexpr SpaceTable make_space_table() {
    SpaceTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        table.is_space[byte] = byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == '\0';
    }
    return table;
}
constexpr SpaceTable kSpaces = make_space_table();

bool is_space(unsigned char byte) {
    return kSpaces.is_space[byte];
}

// The first white-space byte from `p` on, or `end`. Eight bytes at a time: every
// white-space byte is below 0x21, and the lowest byte below 0x21 in a word shows as
// the lowest bit of the mask below (bytes from 0x80 up never do).
const char* find_space(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        while (end - p >= 8) {
            uint64_t chunk;
            std::memcpy(&chunk, p, sizeof chunk);
            uint64_t below = (chunk - kOnes * 0x21) & ~chunk & (kOnes * 0x80);
            if (below == 0) {
                p += 8;
                continue;
            }
            p += std::countr_zero(below) / 8;
            if (is_space(static_cast<unsigned char>(*p))) return p;
            ++p;  // a control byte that is no white space belongs to the token
        }
    }
    while (p < end && !is_space(static_cast<unsigned char>(*p))) ++p;
    return p;
}

}  // namespace

size_t read_input_block(Input& input) {
    if (input.fd < 0) {
        size_t left = input.memory_size - input.memory_position;
        size_t take = left < input.capacity ? left : input.capacity;
        std::memcpy(input.buffer, input.memory + input.memory_position, take);
        input.memory_position += take;
        return take;
    }
    if (input.before_wait != nullptr) input.before_wait();
    for (;;) {
        ssize_t got = read(input.fd, input.buffer, input.capacity);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) {
            input.failed = true;
            input.error = errno;
            return 0;
        }
    }
}

namespace {
// Where to cut a token of which `kept` bytes fit, given `seen` bytes of it (a few
// more than `kept` when the token is longer): never inside a UTF-8 sequence.
size_t safe_cut(const unsigned char* bytes, size_t seen, size_t kept) {
    size_t i = 0;
    while (i < kept) {
        size_t length = utf8_sequence_length(bytes + i, seen - i);
        if (length == 0) length = 1;  // a byte that starts no character is kept alone
        if (i + length > kept) return i;
        i += length;
    }
    return kept;
}
}  // namespace

bool fill_input(Input& input) {
    if (input.position < input.length) return true;
    if (input.at_end) return false;
    if (input.buffer == nullptr) {
        input.buffer = static_cast<char*>(allocate_or_end(kInputBlock, "an input buffer"));
        input.capacity = kInputBlock;
    }
    size_t got = input.refill != nullptr ? input.refill(input) : read_input_block(input);
    input.position = 0;
    input.length = got;
    if (got == 0 && !input.interrupted) input.at_end = true;
    return got > 0;
}

Input::~Input() {
    close_input(*this);
}

// Releases what `input` holds and sets it as a new Input is set.
static void reset_input(Input& input) {
    close_input(input);
    input.at_end = input.failed = input.interrupted = false;
    input.error = 0;
    input.memory = nullptr;
    input.memory_size = input.memory_position = 0;
    input.before_wait = nullptr;
    input.refill = nullptr;
}

void open_fd_input(Input& input, int fd) {
    reset_input(input);
    input.fd = fd;
}

void open_memory_input(Input& input, const char* data, size_t size) {
    reset_input(input);
    input.memory = data;
    input.memory_size = size;
}

void close_input(Input& input) {
    if (input.owns_fd) close(input.fd);
    input.fd = -1;
    input.owns_fd = false;
    std::free(input.buffer);
    input.buffer = nullptr;
    input.capacity = input.position = input.length = 0;
}

// What read_token gives when no byte can be had: the interrupt that the refill
// reported (once), or the end.
static int64_t take_interruption(Input& input) {
    if (!input.interrupted) return -1;
    input.interrupted = false;
    return kTokenInterrupted;
}

// The general case: refills, tokens across blocks and tokens to be cut.
static int64_t read_token_across_blocks(Input& input, char* out, size_t capacity) {
    // Skip white space.
    for (;;) {
        if (!fill_input(input)) {
            if (capacity > 0) out[0] = '\0';
            return take_interruption(input);
        }
        while (input.position < input.length &&
               is_space(static_cast<unsigned char>(input.buffer[input.position]))) {
            ++input.position;
        }
        if (input.position < input.length) break;
    }
    size_t kept = capacity > 0 ? capacity - 1 : 0;
    // Gather the token: up to capacity - 1 bytes are kept, and three more are seen
    // so that a UTF-8 sequence straddling the cut can be recognised.
    unsigned char seen_bytes[256 + 4];
    unsigned char* seen =
        kept + 3 <= 256 ? seen_bytes
                        : static_cast<unsigned char*>(allocate_or_end(kept + 3, "a long token"));
    size_t seen_count = 0;
    int64_t length = 0;
    for (;;) {
        while (input.position < input.length) {
            unsigned char byte = static_cast<unsigned char>(input.buffer[input.position]);
            if (is_space(byte)) goto done;
            if (seen_count < kept + 3) seen[seen_count++] = byte;
            ++length;
            ++input.position;
        }
        if (!fill_input(input)) {
            if (input.interrupted) {
                if (seen != seen_bytes) std::free(seen);
                if (capacity > 0) out[0] = '\0';
                return take_interruption(input);
            }
            break;
        }
    }
done:
    size_t cut = static_cast<size_t>(length) <= kept ? static_cast<size_t>(length)
                                                     : safe_cut(seen, seen_count, kept);
    if (capacity > 0) {
        std::memcpy(out, seen, cut);
        out[cut] = '\0';
    }
    if (seen != seen_bytes) std::free(seen);
    return length;
}

int64_t read_token(Input& input, char* out, size_t capacity) {
    // Most tokens lie whole in the buffer and fit: they are copied straight out,
    // twenty bytes at once when the token is shorter and as many are there.
    const char* p = input.buffer + input.position;
    const char* end = input.buffer + input.length;
    while (p < end && is_space(static_cast<unsigned char>(*p))) ++p;
    input.position = static_cast<size_t>(p - input.buffer);
    if (p == end || capacity == 0) return read_token_across_blocks(input, out, capacity);
    const char* token_end = find_space(p, end);
    size_t length = static_cast<size_t>(token_end - p);
    if (token_end == end || length >= capacity) {
        return read_token_across_blocks(input, out, capacity);
    }
    constexpr size_t kWide = 20;
    if (length < kWide && capacity >= kWide && end - p >= static_cast<ptrdiff_t>(kWide)) {
        std::memcpy(out, p, kWide);
    } else {
        std::memcpy(out, p, length);
    }
    out[length] = '\0';
    input.position += length;
    return static_cast<int64_t>(length);
}
