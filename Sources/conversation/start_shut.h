// Start-up and shut-down: the user's name, loading the data files in their fixed
// order, and writing everything learnt back at the end of a run.
#pragma once

// One line that greets a newcomer and says how to type sentences and how to quit.
extern const char kBanner[];
// "Your name:"
extern const char kNamePrompt[];

// Prints "\nYour name:", reads one token as the name (cut to 17 bytes so that the
// possessive fits), prints "\n" and sets user_name and user_possessive. Gives 0
// when the console input ended before a name, having printed nothing more. After
// Ctrl-C (see read_console_token) it prints "Your name:" again and waits on. While
// notes are on (conversation/guide.h) a name is one word: a line of several is
// dropped, with a note, and the name asked again.
int ask_user_name();

// Asks the name, removes the temporaries that killed runs left of the data files
// when this run holds the directory's lock (io/directory_lock.h), then loads
// verbs.ia, commands.ia, spdans.ia and memory.ia, in that order. Gives 0 when the console input
// ended before the name; then no data file has been read or removed.
int start_up();

// A file that the program around the conversation keeps (the line editor's history)
// and shut_down saves after the data files: `save` gives 1 when it saved `name`, 0
// with the reason in save_failure (io/data_files.h). A null `save`: none, as at first.
void also_save_at_shut_down(const char* name, int (*save)());

// What shut_down saved.
struct ShutDown {
    int status;                // kExitNormal when every file was saved, else kExitSaveFailed
    bool data_saved;           // memory.ia, commands.ia and spdans.ia were all saved
    const char* also_unsaved;  // the file of also_save_at_shut_down when it was not saved
};

// Writes memory.ia, commands.ia and spdans.ia, then the file of
// also_save_at_shut_down, and releases all program-wide state. Prints nothing on the
// console. A file that cannot be saved keeps its old bytes and gets one line on
// standard error naming it and the reason; the others are saved all the same.
ShutDown shut_down();

// Releases all program-wide state without writing anything, for a fresh start.
void reset_program_state();
