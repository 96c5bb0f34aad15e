// The command line of factchat: what a run is asked to do, its help and version
// texts. With no argument at all a run converses in the working directory.
#pragma once

#include <string>
#include <vector>

enum class Request {
    converse,  // talk, after entering `directories`
    help,      // print the help and end
    version,   // print "factchat X.Y.Z" and end
    bad,       // the command line cannot be carried out; `error` says why
};

struct Options {
    Request request = Request::converse;
    std::vector<std::string> directories;  // -C DIR, entered in the order given
    bool plain = false;                    // --plain: the conversation's bytes alone
    bool natural = false;                  // --natural: questions read as English
    std::string error;                     // for Request::bad: one line, no line end
};

// Reads argv[1] to argv[argc - 1]. Stops at the first argument that is wrong, which
// makes the request bad whatever else the line holds: an unknown option, -C or
// --directory without its directory, or any argument that is no option (factchat
// takes no file names; after "--" every argument is such a one). Otherwise the first
// --help (or -h) or --version decides the request; the directories are then not
// entered.
Options parse_options(int argc, const char* const* argv);

// The text of --help: usage, every option, the exit statuses and a short guide to
// the sentences. `lexicon` names the installed verb lexicon that a run falls back on.
std::string help_text(const std::string& lexicon);

// "factchat X.Y.Z\n", with the version of this build.
std::string version_text();
