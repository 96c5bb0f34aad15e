// Special answers and special commands: teaching them by example, matching a
// finished sentence against them, and running a taught command line.
#pragma once

#include "rules/rule_file.h"

// Asks for the keys after "\nYou:" (up to "." or "?") and for the words after
// `second_prompt` (up to "."), reading the console, and pushes the new rule at the
// front of `list`. Gives 1 when taught; 0 when the console input ended first, and
// then nothing is taught; kTeachingInterrupted when Ctrl-C interrupted the typing (see
// read_console_token), and then nothing is taught either. Keys or words of more than
// kSentenceWordsMax words are dropped with the whole rule, which one line on standard
// error says; that gives 1.
constexpr int kTeachingInterrupted = 2;
int teach_rule(RuleNode*& list, const char* second_prompt);

// When `sentence` equals a special command's keys exactly, runs the first such
// command and gives 1; else 0.
int try_special_commands(const Word* sentence);

// When `sentence` equals a special answer's keys exactly, prints the first such
// reply and a line end and gives 1; else 0.
int try_special_answers(const Word* sentence);

// True when `sentence` equals the keys of a special command or answer, so that
// try_special_commands or try_special_answers would take it; runs and prints nothing.
bool is_taught_sentence(const Word* sentence);

// True when the last command run ended by an interrupt (Ctrl-C at the terminal
// stopped it); false after a command that ended otherwise, or before any.
bool last_command_interrupted();

// Writes the words, each followed by a space, and a line end to "exe.bat" and has
// /bin/sh run it in the working directory, after the console output is flushed, so
// what it prints follows what the dialogue printed before. The shell shares the
// console and gets the default handling of every signal; this program ignores
// interrupt and quit until the shell has ended, and of its status keeps only whether
// an interrupt ended it (last_command_interrupted). A link or a
// file in the place of exe.bat is replaced, never written through. When the file
// cannot be written whole, or something other than a file is in its place (a named
// pipe there is not waited for), no shell is started, no part of the script is
// left, and one line on standard error says why.
void run_command(const Word* words);
