// Conversation loop: reads the console token by token, gathers words into the
// sentence and hands each finished sentence or one-token command to its owner.
#pragma once

// Runs the conversation until "bye ." or the end of the console input, then shuts
// down (writing the data files) and gives the exit status of the run: kExitNormal,
// or kExitSaveFailed when a data file could not be saved.
int conversation_loop();

// The whole run after the banner: start-up, conversation, shut-down. Gives the exit
// status as conversation_loop does; when the input ends before the name, nothing is
// read or written and the status is kExitNormal. When a data file cannot be read
// whole (see start_up), nothing is written and the status is kExitSaveFailed.
int run_conversation();
