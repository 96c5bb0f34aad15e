// Memory file: the fact tree and its counter in "memory.ia", one token per line.
#pragma once

// What start-up found in "memory.ia".
enum MemoryFileState {
    kMemoryFileAbsent,    // nothing at that name, or a link that cannot be read
    kMemoryFileComplete,  // read up to its end marker with every record whole
    kMemoryFileDamaged,   // unreadable, cut short, or not exactly as save_memory writes
};

extern MemoryFileState memory_file_state;

// Writes `next_number` and the whole tree to "memory.ia", replacing the old file
// only once the new one is complete on disk. When the file found at start-up was
// damaged, its old bytes are first kept as "memory.ia.bak"; if that fails, the old
// file is left alone and nothing is written. A link in the file's place is replaced
// and what it names is never written. Gives 1 when the new file was written.
int save_memory();

// Rebuilds the tree from "memory.ia" into an empty `memory` and sets `next_number`.
// Gives 1 when the file was read up to its end marker, 0 otherwise; nothing after that
// marker is loaded, and words there make the file damaged. A damaged file never makes
// it crash or read past the end: every fact whose records are whole is kept in file
// order, records out of order, cut short or with a non-number where a number belongs
// are skipped, over-long words are kept cut, and a fact met twice takes the values of
// its later record. A file with more than the counter before its first marker, or whose
// first marker is neither a subject nor the end marker, loads nothing. Link arrays grow
// with the entries present, never with the count written. A counter that is not past
// the highest fact number of the file is moved past it. Sets `memory_file_state` (damaged for any
// of the above). After a successful save_memory the state is complete.
int load_memory();

// The same for the file `name`, for tools that read a memory file of another name.
int load_memory_from(const char* name);
