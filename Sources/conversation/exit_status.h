// The exit statuses of factchat, one for each way a run can end.
#pragma once

#include "system_memory/out_of_memory.h"

constexpr int kExitHelp = 0;           // --help or --version printed what was asked
constexpr int kExitNormal = 1;         // "bye ." or the end of the input; everything saved
constexpr int kExitUsage = 2;          // a command line that cannot be carried out
constexpr int kExitSaveFailed = 3;     // a file not read whole, or not saved; old bytes kept
constexpr int kExitDirectoryBusy = 4;  // another factchat is talking in the directory
constexpr int kExitOutOfMemory = kOutOfMemoryExit;  // memory ran out (out_of_memory.h)
