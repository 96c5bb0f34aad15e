// Export support: fact lists, UTF-8 cleaning and the output writer.
#include "export/export_facts.h"

#include <cstring>

#include "io/console.h"
#include "io/utf8.h"

namespace {
constexpr size_t kWriteBlock = 1 << 16;
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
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
    const unsigned char* end = bytes + std::strlen(text);
    while (bytes < end) {
        size_t length = utf8_sequence_length(bytes, static_cast<size_t>(end - bytes));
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
    if (!out.failed && !write_all(out.fd, out.pending.data(), out.pending.size())) {
        out.failed = true;
    }
    out.pending.clear();
}

static void add_pending(ExportWriter& out, const char* data, size_t size) {
    out.pending.append(data, size);
    if (out.pending.size() >= kWriteBlock) write_pending(out);
}

void write_text(ExportWriter& out, const std::string& text) {
    add_pending(out, text.data(), text.size());
}

void write_text(ExportWriter& out, const char* text) {
    add_pending(out, text, std::strlen(text));
}

bool finish_writing(ExportWriter& out) {
    write_pending(out);
    return !out.failed;
}
