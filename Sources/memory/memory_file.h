// Memory file: the fact tree and its counter in "memory.ia", one token per line.
#pragma once

#include <cstdint>

// Writes `next_number` and the whole tree to "memory.ia", replacing the old file
// only once the new one is complete on disk. When the file found at start-up was
// damaged (see damaged_files.h), its old bytes are first kept as "memory.ia.bak"; if
// that fails, the old file is left alone and nothing is written. Gives 1 when the new
// file was written, and the file is no longer noted damaged. A link in the file's
// place is replaced and what it names is never written.
int save_memory();

// Rebuilds the tree from "memory.ia" into an empty `memory` and sets `next_number`.
// Gives 1 when the file was read up to its end marker, 0 otherwise; nothing after
// that marker is loaded, and words there make the file damaged. Gives kReadFailed
// (data_files.h) when the system failed a read of the file: the tree then holds
// only part of it, must not be saved over it, and the file is not noted as damaged.
// A damaged file never makes it crash or read past the end: every fact whose
// records are whole is kept in file order, records out of order, cut short or with
// a non-number where a number belongs are skipped, over-long words are kept cut,
// and a fact met twice takes the values of its later record. A file with more than
// the counter before its first marker, or whose first marker is neither a subject
// nor the end marker, loads nothing. Link arrays grow with the entries present,
// never with the count written. A counter that is not past the highest fact number
// of the file is moved past it. A fact that bears the number of a fact before it in
// tree order is given a fresh number, so that links still reach the first one, and
// a phrase of more words than a sentence holds (kSentenceWordsMax), which no save
// writes, is dropped with its record and the records under it, having cost no more
// than a sentence's worth of memory (see memory_repairs). Notes the file as damaged
// for any of the above, and for a file that exists but cannot be read
// (note_file_damage).
int load_memory();

// The same for the file `name`, for tools that read a memory file of another name.
int load_memory_from(const char* name);

// What the last load changed of what its file held, for its caller to tell.
struct MemoryRepairs {
    uint32_t renumbered = 0;  // facts given a fresh number: an earlier fact bore theirs
    uint32_t too_long = 0;    // phrases of more than kSentenceWordsMax words, dropped with
                              // the records under them
};
extern MemoryRepairs memory_repairs;
