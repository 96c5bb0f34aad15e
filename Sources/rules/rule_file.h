// Rule files: the taught special commands and special answers, each a list of
// RuleNodes, and the one file format that stores both ("commands.ia", "spdans.ia").
#pragma once

#include <cstdint>

#include "io/token_reader.h"
#include "words/word_list.h"

struct RuleNode {
    WordList keys;   // the sentence that triggers the rule, owned; may be empty
    WordList words;  // the reply or the command line, owned; may be empty
    RuleNode* next;  // the following rule of the same list
};

// Tried front first; a newly taught rule is pushed at the front.
extern RuleNode* special_commands;
extern RuleNode* special_answers;

// Reads the rule file `name` into `list` (which must be empty), in file order.
// Gives 1 when the file was opened and read, 0 when it cannot be opened. Records
// closed by a marker are kept; a record cut off by the end of the file is dropped.
// Words before the first record's marker stand outside any record: up to the first
// marker they are taken for the keys of a first record whose opening marker is
// missing when that marker ends keys, and left out otherwise. A record whose keys or
// words run past kSentenceWordsMax words, which no taught rule holds, is dropped,
// having cost no more than a sentence's worth of memory (see rule_repairs). A
// file that exists but is unreadable, never reaches its end marker, holds over-long
// words, words outside any record or words after its end marker is noted as damaged
// (note_file_damage), and save_rules keeps its old bytes as "name.bak" before
// replacing it. A link that cannot be read is no
// damage: it is replaced by the save like any link, and what it names is never written.
// Gives kReadFailed (data_files.h) when the system failed a read of the file: the
// list then holds only part of it and must not be saved over it.
int load_rules(const char* name, RuleNode*& list);

// What the last load_rules made of words outside any record, for its caller to tell.
struct RuleRepairs {
    bool no_opening_marker = false;  // the file started with a token that opens no record
    uint32_t words_outside = 0;      // words before the first marker
    bool taken_as_keys = false;      // they became the first record's keys; else left out
    uint32_t too_long = 0;           // records dropped for keys or words of more than
                                     // kSentenceWordsMax words
};
extern RuleRepairs rule_repairs;

// Reads records from `stream`, placed just after a record's opening token, up to
// the end marker. Gives the chain in file order; `complete` tells whether the end
// marker was reached with no token cut on the way (an over-long word is kept cut)
// and no record dropped for its length.
// Iterative: a file of a million records does not recurse.
RuleNode* read_rules(Input& stream, bool& complete);

// Writes `list` front to back to `name`, one token per line, replacing the file
// only once the new one is whole on disk. Gives 1 when it was written, and the file
// is no longer noted damaged.
int save_rules(const char* name, const RuleNode* list);

// Releases every node and word of the chain; `list` is empty afterwards.
void free_rules(RuleNode*& list);
