// JSON form of the memory: the counter and every fact with all its attributes.
#pragma once

#include <cstdint>

#include "export/export_facts.h"

// Writes {"next_number": N, "facts": [...]}, one fact per line in tree order, each
// with "subject", "verb" and "object" as arrays of words and "type", "time", "good",
// "number", "why" and "so". Always valid JSON: bytes that are not UTF-8 become U+FFFD.
void write_json(const FactList& list, uint32_t counter, ByteSink& out);
