// Byte sink: the one buffered writer of the program. Data files, the console and
// the exporter gather their bytes in a sink and write them in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // For a file that will be synced once whole: every few megabytes written, the
    // system is asked to start writing them to the disk, so the sync at the end
    // waits for the last few only. Changes no byte.
    bool write_back_early = false;
    uint64_t written = 0;       // bytes written to `fd` so far
    uint64_t written_back = 0;  // of them, those whose writing to the disk was started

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

// Writes all `size` bytes at `data` to `fd`, going on after short writes and
// interruptions. Gives 1 when every byte was written, 0 when a write failed.
int write_all(int fd, const char* data, size_t size);
