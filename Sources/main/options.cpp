// The command line: options read left to right, GNU style (long options may carry
// their argument after "=", -C may carry it attached), and the texts of --help
// and --version.
#include "main/options.h"

#include <cstring>

#include "conversation/exit_status.h"
#include "main/build_info.h"

// Turns the argument vector into an Options value and builds the texts that --help and --version
// print. parse_options walks the arguments once, and every failure leaves through
// bad_command_line, so a caller learns of it from `request` and `error`. Nothing is printed and no
// directory is entered here: the caller acts on the result. help_text uses exit_status_line for
// its table of statuses, taking the numbers from the same constants the program returns.
static std::string exit_status_line(int status, const char* meaning) {
    // Status 2 with the meaning "text" gives "  2  text" and a line end. The number is not padded,
    // so a status of two digits would push its meaning one column to the right.
    return "  " + std::to_string(status) + "  " + meaning + "\n";
}

// Starts from fresh Options, so directories and flags read before the error are dropped and only
// the request and its message reach the caller.
static Options bad_command_line(const std::string& error) {
    Options options;
    options.request = Request::bad;
    options.error = error;
    return options;
}

// Each turn of the loop consumes one argument, except a separate -C or --directory, which consumes
// two. For example "-C a --help -Cb" gives the directories a and b and the request help.
Options parse_options(int argc, const char* const* argv) {
    Options options;
    // --help and --version are answered only once every argument is known to be
    // right: an error anywhere on the line wins over them.
    Request asked = Request::converse;
    bool options_done = false;  // after "--" every argument is an operand
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // A lone "-" and an empty argument both count as operands and are refused below. For the
        // empty one the first comparison already fails, so argument[1], past its end, is not read.
        bool option = !options_done && argument[0] == '-' && argument[1] != '\0';
        if (!option) {
            // factchat reads no files named on its command line.
            return bad_command_line("unexpected argument '" + std::string(argument) +
                                    "': factchat takes no file names");
        }
        // The "--" itself is accepted, so "--plain --" still converses, while "-- --help" is
        // refused because --help is then an operand. A second "--" is refused for the same reason.
        if (std::strcmp(argument, "--") == 0) {
            options_done = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            // Set only while nothing has been asked yet, so the first request stays: "--version
            // --help" prints the version.
            if (asked == Request::converse) asked = Request::help;
        } else if (std::strcmp(argument, "--version") == 0) {
            if (asked == Request::converse) asked = Request::version;
        } else if (std::strcmp(argument, "--plain") == 0) {
            options.plain = true;
        } else if (std::strcmp(argument, "--natural") == 0) {
            options.natural = true;
        } else if (std::strcmp(argument, "-C") == 0 || std::strcmp(argument, "--directory") == 0) {
            // Only the end of the line counts as a missing directory. The next argument is taken
            // whatever it looks like, so "-C --plain" names a directory "--plain" and does not set
            // the flag.
            if (i + 1 == argc) {
                return bad_command_line("option '" + std::string(argument) + "' needs a directory");
            }
            // The increment steps over the directory, which the loop would otherwise read as an
            // argument of its own and refuse.
            options.directories.emplace_back(argv[++i]);
        } else if (std::strncmp(argument, "--directory=", 12) == 0) {
            // 12 is the length of "--directory=", both in the comparison and in the offset, so the
            // two change together with the spelling. An empty rest is stored as an empty name, not
            // reported here.
            options.directories.emplace_back(argument + 12);
        } else if (std::strncmp(argument, "-C", 2) == 0) {
            // Has to come after the exact comparison with "-C", which this prefix matches too; a
            // bare -C would otherwise store an empty name and leave its directory to be read as an
            // operand. All that follows the two letters is the name: "-Csub" gives "sub", and
            // "-C=sub" gives "=sub".
            options.directories.emplace_back(argument + 2);
        } else {
            // Short options cannot be joined, so "-hC" ends here as unknown.
            return bad_command_line("unknown option '" + std::string(argument) + "'");
        }
    }
    // Reached only when no argument was wrong. Directories and flags stay filled in beside a help
    // or version request, and it is for the caller to ignore them.
    options.request = asked;
    return options;
}

// The option list is plain text with no link to parse_options, so an option added or changed there
// must be changed here by hand. The path in `lexicon` may be of any length, so it stands last on
// its line, where it cannot disturb the columns.
std::string help_text(const std::string& lexicon) {
    // The first run of literals is made a std::string because + cannot join two literals; from
    // there on each + appends to a string.
    return std::string(
               "Usage: factchat [-C DIR] [--plain] [--natural]\n"
               "       factchat --help | --version\n"
               "\n"
               "factchat talks with you in simple English and learns facts from what you\n"
               "say. It asks your name, then reads sentences from standard input; \"bye .\"\n"
               "saves what it learnt in the working directory and ends the run.\n"
               "\n"
               "Options:\n"
               "  -C DIR, --directory DIR  talk in DIR: read and save the data files there\n"
               "  --plain                  at a terminal, show only the conversation itself:\n"
               "                           no notes, \"..\" prompt or progress bar, and\n"
               "                           Ctrl-C ends the run unsaved\n"
               "  --natural                read English by its grammar: a fact per clause\n"
               "                           of a statement or a text (lena wrote a letter\n"
               "                           and sent a card .), a lone \",\" is a word, and\n"
               "                           questions are read as English when no fact\n"
               "                           matches them word for word: does sara like\n"
               "                           jazz ?, what did leo sell ?, where does tom live ?\n"
               "  -h, --help               print this help and end\n"
               "  --version                print the version and end\n"
               "\n"
               "Sentences: words separated by spaces, each sentence ended by \".\", \",\" (not\n"
               "with --natural) or \"?\" typed as a word of its own. Words and letter case\n"
               "are matched exactly.\n"
               "  john is happy .            a statement, learnt as subject, verb and object\n"
               "  who is happy ?             a question: prints every fact that matches it\n"
               "                             on two of the three parts\n"
               "  so john sings songs .      learnt as a consequence of the fact last talked\n"
               "                             about\n"
               "  that is why mary smiles .  learnt as a reason of the fact last talked about\n"
               "  why ?     and so ?         that fact's reasons, its consequences\n"
               "  good .    bad .            judge that fact\n"
               "  i am tired .               i, me become your name, my, mine your name's;\n"
               "                             you, your become i, my\n"
               "  he is rich .               he, she, it, this, his, her, its stand for that\n"
               "                             fact's subject, in every sentence typed\n"
               "  !         ^                that fact's number and links; all facts\n"
               "  special answer .           teach a reply: after \"You:\" the sentence, after\n"
               "                             \"I:\" the reply\n"
               "  special command .          teach a shell command the same way (\"Command:\")\n"
               "  read a file .              learn from every sentence of a text file\n"
               "  bye .                      save and end the run\n"
               "\n"
               "At a terminal, notes starting with \"-- \" tell what was learnt, or why not,\n"
               "and how a question was read, and \".. \" shows that a sentence is still open.\n"
               "Ctrl-C drops the sentence being typed, Ctrl-D on an empty line saves and\n"
               "ends, Ctrl-\\ quits unsaved.\n"
               "\n"
               "Files, all in the working directory:\n"
               "  memory.ia                the facts, saved at \"bye .\"\n"
               "  commands.ia, spdans.ia   the taught commands and replies\n"
               "  verbs.ia                 the verb lexicon, only read; where there is none,\n"
               "                           the one installed with factchat is read:\n"
               "                           ") +
           lexicon +
           "\n"
           "  forms.ia, tags.ia        verb forms and their base forms, and the\n"
           "                           part-of-speech data, for --natural; installed\n"
           "                           beside verbs.ia as well\n"
           "  trans.ia, exe.bat        work files of \"read a file .\" and of commands\n"
           "  .factchat_history        the lines typed at a terminal\n"
           "\n"
           "Exit statuses:\n" +
           exit_status_line(kExitHelp, "--help or --version printed what was asked") +
           exit_status_line(kExitNormal, "\"bye .\" or the end of the input; everything saved") +
           exit_status_line(kExitUsage, "a command line that cannot be carried out") +
           exit_status_line(kExitSaveFailed,
                            "a file not read whole, or not saved; its old bytes kept") +
           exit_status_line(kExitDirectoryBusy, "another factchat is talking in the directory") +
           exit_status_line(kExitOutOfMemory,
                            "memory ran out: a reading stopped, or the run ended") +
           "\n"
           "More in the manual page factchat(1).\n";
}

// FACTCHAT_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time: "1.2.3" would give "factchat 1.2.3" and a line end.
std::string version_text() {
    return "factchat " FACTCHAT_VERSION "\n";
}
