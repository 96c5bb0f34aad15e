// Export support: fact lists and UTF-8 cleaning.
#include "export/export_facts.h"

#include <cstring>

#include "io/utf8.h"

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
}  // namespace

// Expects an empty list: nothing is cleared here, and subject positions restart at 0. Both vectors
// grow together, so one index serves facts and subject_of.
void collect_facts(FactList& list) {
    size_t subject_position = 0;
    // The position also advances past a subject that yields no facts, so the values in subject_of
    // can have gaps.
    for (SubjectNode* s = memory; s != nullptr; s = s->next, ++subject_position) {
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                if (o->number != FactNumber{}) {
                    // This runs before the push_back, while the size is still this fact's index.
                    // emplace leaves an existing entry alone, so for a duplicate number the first
                    // fact wins.
                    list.position_of_number.emplace(o->number.value, list.facts.size());
                }
                list.facts.push_back(FactRef{s, v, o});
                list.subject_of.push_back(subject_position);
            }
        }
    }
}

int64_t find_number(const FactList& list, FactNumber number) {
    auto found = list.position_of_number.find(number.value);
    return found == list.position_of_number.end() ? -1 : static_cast<int64_t>(found->second);
}

void append_clean_utf8(std::string& out, const char* text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = bytes + std::strlen(text);
    while (bytes < end) {
        size_t length = utf8_sequence_length(bytes, static_cast<size_t>(end - bytes));
        if (length == 0) {
            out += kReplacement;
            // Only one byte is skipped, so the next one is tried as a fresh start: FF 41 becomes
            // U+FFFD followed by "A".
            ++bytes;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes), length);
        bytes += length;
    }
}

std::string phrase_text(Phrase phrase) {
    std::string text;
    bool first = true;
    for_each_word(phrase, [&](const char* word) {
        if (!first) text += ' ';
        first = false;
        append_clean_utf8(text, word);
    });
    return text;
}
