// Start-up and shut-down: the user's name, loading the data files in their fixed
// order, and writing everything learnt back at the end of a run.
#pragma once

// One line that greets a newcomer and says how to type sentences and how to quit.
extern const char kBanner[];

// Prints "\nYour name:", reads one token as the name (cut to 17 bytes so that the
// possessive fits), prints "\n" and sets user_name and user_possessive. Gives 0
// when the console input ended before a name, having printed nothing more. After
// Ctrl-C (see read_console_token) it prints "Your name:" again and waits on.
int ask_user_name();

// Asks the name, then loads verbs.ia, commands.ia, spdans.ia and memory.ia, in
// that order. Gives 0 when the console input ended before the name; then no data
// file has been read.
int start_up();

// Writes memory.ia, commands.ia and spdans.ia and releases all program-wide state.
// Prints nothing; gives 1 when all three files were written, else 0. The caller ends
// the process (with status 1).
int shut_down();

// Releases all program-wide state without writing anything, for a fresh start.
void reset_program_state();
