// Text file reading: learning a fact from every sentence of a plain text file,
// through the work file "trans.ia".
#pragma once

#include <cstdint>

struct Input;

// Result of read_text_file.
enum TextReading {
    kTextInputEnded = -1,  // the console input ended at the file-name prompt
    kTextNotOpened = 0,    // the named file cannot be opened (or trans.ia not written, or
                           // the name is too long)
    kTextRead = 1,         // the file was read (or Ctrl-C stopped it, keeping what was learnt)
    kTextCancelled = 2,    // Ctrl-C at the file-name prompt: nothing read
};

// What one reading learnt, sentence by sentence.
struct TextCounts {
    uint64_t learnt = 0;          // facts stored, new or already known: one a sentence,
                                  // or one a clause when cut by grammar
    uint64_t new_facts = 0;       // of them, facts that were not known before
    uint64_t sentences = 0;       // sentences that gave them
    uint64_t not_understood = 0;  // sentences with words that could not be split
};

// "File name:"
extern const char kFileNamePrompt[];

// Prints "\nFile name:", reads one console token as the file name (while notes are
// on, "~/" at its start stands for the home directory), prints "\n",
// copies the file into trans.ia with every "." made
// a token of its own (cut by grammar, every "." that ends a sentence as
// natural/sentence_ends.h decides) and learns every sentence that splits, with pronouns and
// judgements referring to the last fact learnt from the same file. Prints nothing
// else and never changes the conversation's current fact. A MARK_END token in the
// text ends the reading and leaves the words since the last sentence end in the
// sentence. A missing, unreadable or non-regular file gives kTextNotOpened and
// leaves trans.ia untouched; so does a name of more than 199 bytes, which the name
// field cannot hold, after one line on standard error. The old trans.ia (a file or
// a link, never written through) is removed, and the new one is written to a
// temporary that is renamed into place once whole, so that a run killed meanwhile
// leaves no trans.ia cut short. A trans.ia that cannot be written whole, or
// something other than a file in its place (a named pipe there is not waited for),
// also gives kTextNotOpened: nothing is learnt, no part of the copy is left, and one
// line on standard error says why. A read of the text or of trans.ia that the
// system fails stops the reading as Ctrl-C does, keeping what was learnt; one line
// on standard error names the file and the reason, and the run ends with
// kExitSaveFailed (see note_run_trouble). When the console ends before a name,
// nothing more is
// printed and kTextInputEnded is given. While notes are on (conversation/guide.h),
// Ctrl-C at the file-name prompt gives kTextCancelled, and during the reading
// stops it, keeping what was learnt.
TextReading read_text_file();

// The second pass on its own: learns from the tokens of `work` (trans.ia as the
// first pass writes it) with a last fact of its own that starts empty. Stops at a
// MARK_END token, leaving the words since the last sentence end in the sentence,
// or at the end of `work`, dropping them. Expects the sentence empty. Adds what it
// learnt to `counts`.
void learn_text_tokens(Input& work, TextCounts& counts);
void learn_text_tokens(Input& work);
// The same, with the tokens cut on a thread of its own (which runs the refill of
// `work`) and the phrases stored on another, while this one stores the facts: the
// same steps in the same order, so the same tree, sentence, counts and lines on
// standard error. Falls back to fewer threads (down to learn_text_tokens) when no
// more can be started. What each of the threads owns: io/thread_ownership.h.
void learn_text_tokens_ahead(Input& work, TextCounts& counts);
