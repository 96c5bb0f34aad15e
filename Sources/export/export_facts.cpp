// Export support: fact lists, UTF-8 cleaning and the output writer.
#include "export/export_facts.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr size_t kWriteBlock = 1 << 16;
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence that starts at `bytes`, 0 when none does
// (a stray continuation byte, an over-long form, a surrogate, or a cut sequence).
size_t sequence_length(const unsigned char* bytes) {
    unsigned char lead = bytes[0];
    if (lead < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes[1] < low || bytes[1] > high) return 0;  // also stops at the NUL
    for (size_t i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
    }
    return length;
}
}  // namespace

void collect_facts(FactList& list) {
    size_t subject_position = 0;
    for (SubjectNode* s = memory; s != nullptr; s = s->next, ++subject_position) {
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                if (o->number != 0) list.position_of_number.emplace(o->number, list.facts.size());
                list.facts.push_back(FactRef{s, v, o});
                list.subject_of.push_back(subject_position);
            }
        }
    }
}

int64_t find_number(const FactList& list, uint32_t number) {
    auto found = list.position_of_number.find(number);
    return found == list.position_of_number.end() ? -1 : static_cast<int64_t>(found->second);
}

void append_clean_utf8(std::string& out, const char* text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0) {
        size_t length = sequence_length(bytes);
        if (length == 0) {
            out += kReplacement;
            ++bytes;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes), length);
        bytes += length;
    }
}

std::string phrase_text(const Word* phrase) {
    std::string text;
    for (const Word* word = phrase; word != nullptr; word = word->next) {
        if (word != phrase) text += ' ';
        append_clean_utf8(text, word->text);
    }
    return text;
}

static void write_pending(ExportWriter& out) {
    size_t done = 0;
    while (!out.failed && done < out.pending.size()) {
        ssize_t wrote = write(out.fd, out.pending.data() + done, out.pending.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) out.failed = true;
        if (wrote > 0) done += static_cast<size_t>(wrote);
    }
    out.pending.clear();
}

void write_text(ExportWriter& out, const std::string& text) {
    out.pending += text;
    if (out.pending.size() >= kWriteBlock) write_pending(out);
}

void write_text(ExportWriter& out, const char* text) {
    out.pending += text;
    if (out.pending.size() >= kWriteBlock) write_pending(out);
}

bool finish_writing(ExportWriter& out) {
    write_pending(out);
    return !out.failed;
}
