// Byte sink: appends into a flat buffer, numbers written in place, and whole chunks
// written to the descriptor as they fill.
#include "byte_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr uint64_t kWriteBackBytes = uint64_t{4} << 20;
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
    written += full;
#if defined(__linux__)
    if (write_back_early && !failed && written - written_back >= kWriteBackBytes) {
        // Only a start: its result changes nothing, the sync at the end says.
        sync_file_range(fd, static_cast<off_t>(written_back),
                        static_cast<off_t>(written - written_back), SYNC_FILE_RANGE_WRITE);
        written_back = written;
    }
#endif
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
