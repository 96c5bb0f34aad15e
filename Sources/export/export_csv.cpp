// CSV form of the memory.
#include "export/export_csv.h"

#include <string>

namespace {
// Plain text, the empty string included, goes out unquoted; otherwise the quotes inside are
// doubled, so say "hi" becomes "say ""hi""".
void append_field(std::string& out, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Separating with spaces rather than commas keeps the whole list in one CSV field: links 3 and 7
// give "3 7", and an empty span gives an empty field.
std::string numbers_text(LinkSpan links) {
    std::string text;
    for (uint32_t i = 0; i < links.count; ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(links.entries[i].value);
    }
    return text;
}
}  // namespace

void write_csv(const FactList& list, ByteSink& out) {
    write_text(out, "subject,verb,object,type,time,good,number,why,so\r\n");
    for (const FactRef& fact : list.facts) {
        // The order of the appends below must match the header's columns. Only the phrases go
        // through append_field, since digits and spaces never need quoting.
        std::string row;
        append_field(row, phrase_text(fact.subject->phrase));
        row += ',';
        append_field(row, phrase_text(fact.verb->phrase));
        row += ',';
        append_field(row, phrase_text(fact.object->phrase));
        row += ',' + std::to_string(fact.verb->type) + ',' + std::to_string(fact.verb->time) + ',' +
               std::to_string(fact.object->good) + ',' + std::to_string(fact.object->number.value) +
               ',' + numbers_text(fact_links(fact.object, kLinkWhy)) + ',' +
               numbers_text(fact_links(fact.object, kLinkSo)) + "\r\n";
        write_text(out, row);
    }
}
