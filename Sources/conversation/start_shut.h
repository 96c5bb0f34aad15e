// Start-up and shut-down: the user's name, loading the data files in their fixed
// order, and writing everything learnt back at the end of a run.
#pragma once

// One line that greets a newcomer and says how to type sentences and how to quit.
extern const char kBanner[];
// The same for a run that cuts statements by their grammar, where a lone "," is a
// word of the sentence.
extern const char kGrammarBanner[];
// "Your name:"
extern const char kNamePrompt[];

// Prints "\nYour name:", reads one token as the name (cut to 17 bytes so that the
// possessive fits), prints "\n" and sets user_name and user_possessive. Gives 0
// when the console input ended before a name, having printed nothing more. After
// Ctrl-C (see read_console_token) it prints "Your name:" again and waits on. While
// notes are on (conversation/guide.h) a name is one word: a line of several is
// dropped, with a note, and the name asked again.
int ask_user_name();

// Result of start_up.
enum StartUp {
    kStartInputEnded = 0,  // the console input ended before the name: no file read or removed
    kStarted = 1,          // the data files are loaded
    kStartReadFailed = 2,  // a data file could not be read whole: the run must end unsaved
};

// Asks the name, removes the temporaries that killed runs left of the data files
// when this run holds the directory's lock (io/directory_lock.h), then loads
// verbs.ia, commands.ia, spdans.ia and memory.ia, in that order (under --natural
// or at a terminal forms.ia after verbs.ia, and under --natural tags.ia after it;
// those two only warn when they cannot be read). When the system
// fails a read of one of them, says so in one line on standard error, naming the
// file and the reason, loads nothing more and gives kStartReadFailed: what was
// loaded is only part of a file that is still there, and saving it would replace
// the whole. What the loads mended of damaged files gets a line each there too.
StartUp start_up();

// A file that the program around the conversation keeps (the line editor's history)
// and shut_down saves after the data files: `save` gives 1 when it saved `name`, 0
// with the reason in save_failure (io/data_files.h). A null `save`: none, as at first.
void also_save_at_shut_down(const char* name, int (*save)());

// What shut_down saved.
struct ShutDown {
    int status;                // kExitSaveFailed when a file was not saved, else the
                               // status that note_run_trouble left (kExitNormal at best)
    bool data_saved;           // memory.ia, commands.ia and spdans.ia were all saved
    const char* also_unsaved;  // the file of also_save_at_shut_down when it was not saved
};

// Writes memory.ia, commands.ia and spdans.ia, then the file of
// also_save_at_shut_down, and releases all program-wide state. Prints nothing on the
// console. A file that cannot be saved keeps its old bytes and gets one line on
// standard error naming it and the reason; the others are saved all the same.
ShutDown shut_down();

// Notes something that went wrong during the conversation without ending it (a text
// that could not be read whole: kExitSaveFailed), so that the run ends with that
// status even when every file is saved. A status noted earlier stays.
void note_run_trouble(int status);

// Releases all program-wide state without writing anything, for a fresh start.
void reset_program_state();
