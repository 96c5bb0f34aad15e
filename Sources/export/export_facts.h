// Export support: the loaded facts in tree order with a lookup by fact number, the
// cleaning of word bytes into valid UTF-8, and text written to a byte sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/byte_sink.h"
#include "memory/fact_tree.h"

// Every fact of `memory` in tree order, and where the first fact bearing a number
// stands in that order. The facts stay the tree's; the list only points at them.
struct FactList {
    std::vector<FactRef> facts;
    std::vector<size_t> subject_of;  // per fact: the position of its subject in `memory`
    std::unordered_map<uint32_t, size_t> position_of_number;
};

// Fills `list` from the tree. Number 0 is left out of the lookup: it is the number
// of every fact that has none.
void collect_facts(FactList& list);

// The position of the first fact that bears `number`, or -1 when none does.
int64_t find_number(const FactList& list, FactNumber number);

// Appends `text` to `out`, writing U+FFFD for each byte that is not part of a
// well-formed UTF-8 sequence.
void append_clean_utf8(std::string& out, const char* text);

// The words of a phrase joined by single spaces, cleaned as above.
std::string phrase_text(Phrase phrase);

// Adds `text` to `out` (see ByteSink for when it is written).
inline void write_text(ByteSink& out, const std::string& text) {
    out.append(text.data(), text.size());
}
inline void write_text(ByteSink& out, const char* text) {
    out.append(text);
}
