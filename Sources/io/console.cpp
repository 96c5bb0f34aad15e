// Console and data-file I/O. Input is read in large blocks and cut into tokens in
// memory; console output is gathered and written when input is about to wait, so a
// piped run makes few system calls and a person always sees the prompt.
#include "console.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/utf8.h"

namespace {
constexpr size_t kInputBlock = 1 << 16;
constexpr size_t kOutputFlushAt = 1 << 16;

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
    if (input.flush_before_refill != nullptr) {
        Output* saved = console_out;
        console_out = input.flush_before_refill;
        console_flush();
        console_out = saved;
    }
    for (;;) {
        ssize_t got = read(input.fd, input.buffer, input.capacity);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) {
            input.failed = true;
            return 0;
        }
    }
}

namespace {

// Makes bytes available at `position`; false once the input has ended.
bool fill(Input& input) {
    if (input.position < input.length) return true;
    if (input.at_end) return false;
    if (input.buffer == nullptr) {
        input.buffer = static_cast<char*>(std::malloc(kInputBlock));
        if (input.buffer == nullptr) std::abort();
        input.capacity = kInputBlock;
    }
    size_t got = input.refill != nullptr ? input.refill(input) : read_input_block(input);
    input.position = 0;
    input.length = got;
    if (got == 0 && !input.interrupted) input.at_end = true;
    return got > 0;
}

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

void ByteSink::write_full_chunks() {
    if (fd < 0 || used < kSinkChunk) return;
    size_t full = used - used % kSinkChunk;
    if (!failed && !write_all(fd, buffer.data(), full)) {
        failed = true;
        error = errno;
    }
    std::memmove(buffer.data(), buffer.data() + full, used - full);
    used -= full;
}

bool ByteSink::write_pending() {
    if (fd >= 0 && !failed && !write_all(fd, buffer.data(), used)) {
        failed = true;
        error = errno;
    }
    used = 0;
    return !failed;
}

void ByteSink::make_room(size_t size) {
    size_t wanted = used + size + kSlack;
    size_t grown = buffer.size() < kSinkChunk ? kSinkChunk : buffer.size();
    while (grown < wanted) grown *= 2;
    buffer.resize(grown);
}

void ByteSink::append(const char* text) {
    append(text, std::strlen(text));
}
void ByteSink::append_line(const char* text) {
    size_t length = std::strlen(text);
    if (buffer.size() - used < length + 1 + kSlack) make_room(length + 1);
    std::memcpy(buffer.data() + used, text, length);
    buffer[used + length] = '\n';
    used += length + 1;
    if (used >= kSinkChunk && fd >= 0) write_full_chunks();
}
namespace {
int decimal_width(uint32_t value) {
    int width = 1;
    while (value >= 10) {
        value /= 10;
        ++width;
    }
    return width;
}
}  // namespace

// A number written in place, after a minus when `minus`, before a line end when
// `line_end`.
void ByteSink::append_decimal(uint32_t magnitude, bool minus, bool line_end) {
    if (buffer.size() - used < 12 + kSlack) make_room(12);
    char* at = buffer.data() + used;
    if (minus) *at++ = '-';
    int width = decimal_width(magnitude);
    char* digit = at + width;
    if (line_end) *digit = '\n';
    do {
        *--digit = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    used += static_cast<size_t>(minus) + static_cast<size_t>(width) + static_cast<size_t>(line_end);
    if (used >= kSinkChunk && fd >= 0) write_full_chunks();
}

// The magnitude of the lowest value does not fit an int32_t; it fits a uint32_t.
static uint32_t magnitude_of(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

void ByteSink::append_unsigned(uint32_t value) {
    append_decimal(value, false, false);
}
void ByteSink::append_signed(int32_t value) {
    append_decimal(magnitude_of(value), value < 0, false);
}
void ByteSink::append_unsigned_line(uint32_t value) {
    append_decimal(value, false, true);
}
void ByteSink::append_signed_line(int32_t value) {
    append_decimal(magnitude_of(value), value < 0, true);
}

void open_fd_input(Input& input, int fd) {
    input = Input{};
    input.fd = fd;
}

void open_memory_input(Input& input, const char* data, size_t size) {
    input = Input{};
    input.memory = data;
    input.memory_size = size;
}

void close_input(Input& input) {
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
        if (!fill(input)) {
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
        kept + 3 <= 256 ? seen_bytes : static_cast<unsigned char*>(std::malloc(kept + 3));
    if (seen == nullptr) std::abort();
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
        if (!fill(input)) {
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

Input* console_in = nullptr;
Output* console_out = nullptr;

void console_write(const char* data, size_t size) {
    Output& out = *console_out;
    if (out.track_line) {
        const void* last_end = nullptr;
        for (size_t i = size; i > 0; --i) {
            if (data[i - 1] == '\n') {
                last_end = data + i - 1;
                break;
            }
        }
        if (last_end != nullptr) {
            out.current_line.assign(static_cast<const char*>(last_end) + 1,
                                    data + size - (static_cast<const char*>(last_end) + 1));
        } else {
            out.current_line.append(data, size);
        }
    }
    if (out.capture != nullptr) {
        out.capture->append(data, size);
        return;
    }
    out.pending.append(data, size);
    if (out.pending.used >= kOutputFlushAt) console_flush();
}

void console_print(const char* text) {
    console_write(text, std::strlen(text));
}

void console_print_unsigned(uint32_t value) {
    char digits[16];
    int length = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value));
    console_write(digits, static_cast<size_t>(length));
}

void console_print_signed(int32_t value) {
    char digits[16];
    int length = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    console_write(digits, static_cast<size_t>(length));
}

void console_flush() {
    Output& out = *console_out;
    if (out.capture != nullptr) return;
    // A closed or failing console: the output is dropped.
    write_all(out.fd, out.pending.buffer.data(), out.pending.used);
    out.pending.clear();
}

bool console_insert_before_line(const std::string& text) {
    Output& out = *console_out;
    const size_t line = out.current_line.size();
    if (out.capture != nullptr) {
        if (line > out.capture->size()) return false;
        out.capture->insert(out.capture->size() - line, text);
        return true;
    }
    ByteSink& pending = out.pending;
    if (line > pending.used) return false;
    std::string tail(pending.buffer.data() + pending.used - line, line);
    pending.used -= line;
    pending.append(text.data(), text.size());
    pending.append(tail.data(), tail.size());
    return true;
}

void print_error(const std::string& text) {
    std::string line = "factchat: " + text + "\n";
    write_all(2, line.data(), line.size());
}

int64_t read_console_token(char* out, size_t capacity) {
    return read_token(*console_in, out, capacity);
}

int open_file_input(Input& input, const char* name) {
    // Opened without waiting, so that a named pipe in the file's place is refused
    // instead of waiting for a writer; a regular file then reads as usual.
    int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return 0;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    open_fd_input(input, fd);
    return 1;
}

void close_file_input(Input& input) {
    if (input.fd >= 0) close(input.fd);
    input.fd = -1;
    close_input(input);
}

int path_to_keep(const char* name) {
    struct stat info;
    return lstat(name, &info) == 0 && !S_ISLNK(info.st_mode) ? 1 : 0;
}

int write_all(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(fd, data + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote == 0) errno = ENOSPC;  // a write that makes no progress: the disk is full
        if (wrote <= 0) return 0;
        done += static_cast<size_t>(wrote);
    }
    return 1;
}

// Syncs the directory that holds `name`, so that a rename in it is durable.
static void sync_directory_of(const char* name) {
    std::string directory = name;
    size_t slash = directory.rfind('/');
    directory = slash == std::string::npos ? "." : directory.substr(0, slash + 1);
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

std::string save_failure;

// Notes `error` (an errno value) as the reason of a failed save, and gives 0.
static int fail_save(int error) {
    save_failure = std::strerror(error != 0 ? error : EIO);
    return 0;
}

// Creates `name` as a new file; O_EXCL with O_NOFOLLOW fails on anything already
// there, a link included.
static int create_new_file(const char* name) {
    return open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

int open_file_output(const char* name) {
    struct stat info;
    if (lstat(name, &info) == 0) {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
            save_failure = "something other than a file is in its place";
            return -1;
        }
        if (unlink(name) != 0) {
            fail_save(errno);
            return -1;
        }
    }
    int fd = create_new_file(name);
    if (fd < 0) fail_save(errno);
    return fd;
}

static const char kTemporaryMark[] = ".tmp";

int begin_atomic_file(AtomicFile& file, const char* name) {
    static unsigned temporaries_made = 0;
    file.name = name;
    file.sink = ByteSink{};
    int fd = -1;
    // A name taken already (by a killed run of the same process number) is passed over.
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        file.temporary = file.name + kTemporaryMark + "." + std::to_string(getpid()) + "." +
                         std::to_string(++temporaries_made);
        fd = create_new_file(file.temporary.c_str());
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail_save(errno);
    struct stat old_file;
    if (stat(name, &old_file) == 0 && fchmod(fd, old_file.st_mode & 0777) != 0) {
        int error = errno;
        close(fd);
        unlink(file.temporary.c_str());
        return fail_save(error);
    }
    file.sink.fd = fd;
    file.sink.buffer.resize(2 * kSinkChunk);
    return 1;
}

int finish_atomic_file(AtomicFile& file) {
    ByteSink& sink = file.sink;
    int error = sink.error;
    bool ok = !sink.failed;
    if (ok && !write_all(sink.fd, sink.buffer.data(), sink.used)) ok = false;
    if (ok && fsync(sink.fd) != 0) ok = false;
    if (!ok && error == 0) error = errno;
    if (close(sink.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    sink = ByteSink{};  // gives the chunk's memory back
    if (ok && rename(file.temporary.c_str(), file.name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(file.temporary.c_str());
        return fail_save(error);
    }
    sync_directory_of(file.name.c_str());
    return 1;
}

// Copies the rest of an input block by block, so a file of any size needs one block.
// A read error is no end: a copy cut short by it would pass for the whole file, so
// it marks the sink failed and the copy is not renamed.
static void copy_input(Input& input, ByteSink& sink) {
    while (!sink.failed && fill(input)) {
        sink.append(input.buffer + input.position, input.length - input.position);
        input.position = input.length;
    }
    if (input.failed && !sink.failed) {
        sink.failed = true;
        sink.error = EIO;
    }
}

int save_file_atomically(const char* name, const std::string& bytes) {
    AtomicFile file;
    if (!begin_atomic_file(file, name)) return 0;
    file.sink.append(bytes.data(), bytes.size());
    return finish_atomic_file(file);
}

// Whether `entry` is "name.tmp" or "name.tmp.DIGITS.DIGITS".
static bool is_temporary_of(const char* entry, const char* name) {
    size_t length = std::strlen(name);
    if (std::strncmp(entry, name, length) != 0) return false;
    const char* rest = entry + length;
    if (std::strncmp(rest, kTemporaryMark, sizeof kTemporaryMark - 1) != 0) return false;
    rest += sizeof kTemporaryMark - 1;
    if (*rest == '\0') return true;
    for (int part = 0; part < 2; ++part) {
        if (*rest++ != '.' || *rest < '0' || *rest > '9') return false;
        while (*rest >= '0' && *rest <= '9') ++rest;
    }
    return *rest == '\0';
}

void remove_stale_temporaries(std::initializer_list<const char*> names) {
    DIR* directory = opendir(".");
    if (directory == nullptr) return;
    // Names are gathered first: removing entries while reading may skip some.
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(directory)) {
        for (const char* name : names) {
            if (is_temporary_of(entry->d_name, name)) stale.push_back(entry->d_name);
        }
    }
    closedir(directory);
    for (const std::string& entry : stale) unlink(entry.c_str());  // fails on a directory
}

int keep_backup(const char* name) {
    std::string backup = std::string(name) + ".bak";
    std::string why_not = "could not keep its old bytes as " + backup + ": ";
    Input input;
    if (open_file_input(input, name)) {
        AtomicFile file;
        int kept = 0;
        if (begin_atomic_file(file, backup.c_str())) {
            copy_input(input, file.sink);
            kept = finish_atomic_file(file);
        }
        bool read_failed = input.failed;
        close_file_input(input);
        if (!kept) save_failure = why_not + save_failure;
        if (kept || !read_failed) return kept;
    }
    // An unreadable regular file, or one whose reading failed midway, is moved aside
    // whole; anything else is left alone.
    struct stat info;
    if (lstat(name, &info) != 0 || !S_ISREG(info.st_mode)) {
        save_failure = "something other than a file is in its place";
        return 0;
    }
    if (rename(name, backup.c_str()) != 0) {
        fail_save(errno);
        save_failure = why_not + save_failure;
        return 0;
    }
    return 1;
}
