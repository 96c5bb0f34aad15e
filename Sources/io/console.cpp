// Console output and input.
#include "console.h"

#include <cstdio>
#include <cstring>

#include "io/thread_ownership.h"

namespace {
// Printed text passes through console_write, which updates the tracked line and then sends the
// bytes either to the capture string or to `pending`. That sink has no descriptor of its own, so
// its bytes leave only through console_flush, at this many bytes or when it is called.
constexpr size_t kOutputFlushAt = 1 << 16;
}  // namespace

// Both pointers start null and are used below without a check, so they must be set before the
// first print or read.
Input* console_in = nullptr;
Output* console_out = nullptr;
ConsoleAsk console_asking = kAskSentence;

void console_write(const char* data, size_t size) {
    check_owner(console_owner, "console_write");
    Output& out = *console_out;
    if (out.track_line) {
        const void* last_end = nullptr;
        // Searched from the end, as only bytes after the last line end matter: "one\ntw" makes the
        // current line "tw", and "one\n" makes it empty.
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
    // Comes after the tracking, so the current line is also right for captured output.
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
    // Room for the longest value, 4294967295: ten digits and the NUL.
    char digits[16];
    int length = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value));
    console_write(digits, static_cast<size_t>(length));
}

void console_print_signed(int32_t value) {
    // The longest value, -2147483648, takes eleven characters and the NUL.
    char digits[16];
    int length = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    console_write(digits, static_cast<size_t>(length));
}

void console_flush() {
    Output& out = *console_out;
    if (out.capture != nullptr) return;
    // A closed or failing console: the output is dropped.
    write_all(out.fd, out.pending.buffer.data(), out.pending.used);
    // Cleared even after a failed write, so a dead console cannot make the buffer grow.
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
    // Copied out first, because the appends overwrite these bytes. With "ok\n> hi" pending and
    // "note\n" as `text`, the result is "ok\nnote\n> hi". The tracked line is not changed, so
    // `text` should end its own line.
    std::string tail(pending.buffer.data() + pending.used - line, line);
    pending.used -= line;
    pending.append(text.data(), text.size());
    pending.append(tail.data(), tail.size());
    return true;
}

void print_error(const std::string& text) {
    std::string line = "factchat: " + text + "\n";
    // Goes past `pending`, so it can appear before dialogue printed earlier but not yet flushed.
    write_all(2, line.data(), line.size());
}

int64_t read_console_token(char* out, size_t capacity) {
    check_owner(console_owner, "read_console_token");
    return read_token(*console_in, out, capacity);
}

std::string take_rest_of_console_line() {
    Input& in = *console_in;
    if (in.buffer == nullptr || in.position >= in.length) return std::string();
    const char* start = in.buffer + in.position;
    size_t left = in.length - in.position;
    const void* end = std::memchr(start, '\n', left);
    size_t size =
        end == nullptr ? left : static_cast<size_t>(static_cast<const char*>(end) - start);
    // Steps over the line end too: with " b\n" left, " b" is given and the next read starts after
    // the line.
    in.position += end == nullptr ? size : size + 1;
    return std::string(start, size);
}
