// Where an installed factchat finds the files installed with it. The place is
// taken from the running executable's own directory, so an installation under any
// prefix (a package, cmake --install --prefix, a copy of the whole tree) finds them.
#pragma once

#include <string>

// The installed data file `name`: share/factchat/NAME beside the bin directory that
// holds the running executable, or under the configured install prefix when the
// executable's place cannot be read. The file need not exist.
std::string installed_data_path(const char* name);

// The installed verb lexicon, share/factchat/verbs.ia.
std::string installed_lexicon_path();

// Points the verb lexicon at the installed one for a working directory without
// "verbs.ia". When no lexicon can be read at all, says so in one line on standard
// error: no statement can be learnt in such a run.
void choose_lexicon();

// Points the table of verb forms at the installed one for a working directory
// without "forms.ia". With `warn`, says so in one line on standard error when no
// table can be read at all: questions read as English then meet verbs only in the
// forms typed.
void choose_verb_forms(bool warn);

// Points the part-of-speech data of the cut by grammar at the installed copy for a
// working directory without "tags.ia". With `warn`, says so in one line on standard
// error when none can be read at all: statements and texts are then cut at their
// first listed verb, as without --natural. Gives whether a file can be read.
bool choose_tags(bool warn);
