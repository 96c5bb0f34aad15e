// JSON form of the memory.
#include "export/export_json.h"

#include <cstdio>
#include <string>

namespace {
// Cleaning comes first, so the loop sees only well-formed UTF-8. It escapes ASCII bytes alone, and
// multi-byte sequences pass through whole.
void append_string(std::string& out, const char* text) {
    std::string clean;
    append_clean_utf8(clean, text);
    out += '"';
    for (char c : clean) {
        // Where char is signed, bytes from 0x80 up would be negative and wrongly pass the
        // control-byte test below.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Words stay separate array elements, so a space inside a word cannot be mistaken for a word
// boundary. A phrase without words gives [].
void append_words(std::string& out, Phrase phrase) {
    out += '[';
    bool first = true;
    for_each_word(phrase, [&](const char* text) {
        if (!first) out += ", ";
        first = false;
        append_string(out, text);
    });
    out += ']';
}

void append_numbers(std::string& out, LinkSpan links) {
    out += '[';
    for (uint32_t i = 0; i < links.count; ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(links.entries[i].value);
    }
    out += ']';
}
}  // namespace

void write_json(const FactList& list, uint32_t counter, ByteSink& out) {
    write_text(out, "{\"next_number\": " + std::to_string(counter) + ", \"facts\": [");
    for (size_t i = 0; i < list.facts.size(); ++i) {
        const FactRef& fact = list.facts[i];
        // The comma leads every fact but the first, so no trailing comma, which JSON forbids, can
        // follow the last one.
        std::string line = i == 0 ? "\n  {\"subject\": " : ",\n  {\"subject\": ";
        append_words(line, fact.subject->phrase);
        line += ", \"verb\": ";
        append_words(line, fact.verb->phrase);
        line += ", \"object\": ";
        append_words(line, fact.object->phrase);
        line += ", \"type\": " + std::to_string(fact.verb->type);
        line += ", \"time\": " + std::to_string(fact.verb->time);
        line += ", \"good\": " + std::to_string(fact.object->good);
        line += ", \"number\": " + std::to_string(fact.object->number.value);
        line += ", \"why\": ";
        append_numbers(line, fact_links(fact.object, kLinkWhy));
        line += ", \"so\": ";
        append_numbers(line, fact_links(fact.object, kLinkSo));
        line += '}';
        write_text(out, line);
    }
    // With no facts the array closes on the opening line as []; otherwise the bracket gets a line
    // of its own.
    write_text(out, list.facts.empty() ? "]}\n" : "\n]}\n");
}
