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

// Asks the name, removes the temporaries that killed runs left of the data files,
// then loads verbs.ia, commands.ia, spdans.ia and memory.ia, in that order. The
// caller holds the directory's lock. Gives 0 when the console input ended before
// the name; then no data file has been read or removed.
int start_up();

// Writes memory.ia, commands.ia and spdans.ia and releases all program-wide state.
// Prints nothing on the console. A file that cannot be saved keeps its old bytes and
// gets one line on standard error naming it and the reason; the others are saved
// all the same. Gives the exit status of the run: kExitNormal when every file was
// saved, else kExitSaveFailed.
int shut_down();

// Releases all program-wide state without writing anything, for a fresh start.
void reset_program_state();
