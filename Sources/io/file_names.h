// The names of the files the program reads and writes, all in the working directory.
#pragma once

inline constexpr char kVerbsFile[] = "verbs.ia";    // the verb lexicon, only read
inline constexpr char kFormsFile[] = "forms.ia";    // verb forms and their base forms, only read
inline constexpr char kTagsFile[] = "tags.ia";      // the part-of-speech data, only read
inline constexpr char kMemoryFile[] = "memory.ia";  // the fact counter and the tree
inline constexpr char kCommandsFile[] = "commands.ia";       // the special commands
inline constexpr char kAnswersFile[] = "spdans.ia";          // the special answers
inline constexpr char kWorkFile[] = "trans.ia";              // a text file cut into sentences
inline constexpr char kScriptFile[] = "exe.bat";             // a special command's command line
inline constexpr char kHistoryFile[] = ".factchat_history";  // lines typed at a terminal

// What follows a data file's name in the name of its backup copy.
inline constexpr char kBackupSuffix[] = ".bak";
