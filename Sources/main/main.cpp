// Entry point: reads the command line, enters the directory it names, takes its
// lock, prints the banner and runs the conversation on the process's own console;
// the exit statuses are those of exit_status.h. A bad command line ends the run
// before anything is read or written. When a person types at a terminal (standard
// input and output both terminals), lines are read through the line editor and,
// unless --plain is given, notes tell what the program did and Ctrl-C cancels what
// is being typed; otherwise the console's bytes are read and written untouched.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "conversation/conversation_loop.h"
#include "conversation/exit_status.h"
#include "conversation/guide.h"
#include "conversation/start_shut.h"
#include "io/console.h"
#include "io/directory_lock.h"
#include "io/file_names.h"
#include "io/interrupt.h"
#include "io/line_editor.h"
#include "io/token_reader.h"
#include "main/installed_files.h"
#include "main/options.h"
#include "natural/english_questions.h"
#include "system_memory/out_of_memory.h"

// Prints the help or the version text; a failed write is a failed request.
static int print_text(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return kExitHelp;
    std::fprintf(stderr, "factchat: cannot write to standard output: %s\n", std::strerror(errno));
    return kExitUsage;
}

// Enters each directory of -C in turn, each relative to the one before, as git -C
// does. Gives 0, having said which one on standard error, when one cannot be entered.
static int enter_directories(const Options& options) {
    for (const std::string& directory : options.directories) {
        if (chdir(directory.c_str()) != 0) {
            std::fprintf(stderr, "factchat: cannot enter directory '%s': %s\n", directory.c_str(),
                         std::strerror(errno));
            return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv) {
    // A line and a status of its own, never a silent abort; the dialogue printed so
    // far is written out first.
    handle_out_of_memory([] {
        if (console_out != nullptr) console_flush();
    });
    Options options = parse_options(argc, argv);
    switch (options.request) {
        case Request::help:
            return print_text(help_text(installed_lexicon_path()));
        case Request::version:
            return print_text(version_text());
        case Request::bad:
            std::fprintf(stderr, "factchat: %s; try 'factchat --help'\n", options.error.c_str());
            return kExitUsage;
        case Request::converse:
            break;
    }
    if (!enter_directories(options)) return kExitUsage;
    // Before anything is read or printed: a second run in the directory only says so.
    if (!lock_working_directory()) return kExitDirectoryBusy;
    choose_lexicon();
    natural_on = options.natural;
    choose_verb_forms(options.natural);
    // Under --natural with the part-of-speech data a lone "," is a word of the
    // sentence, which the banner says.
    const bool by_grammar = options.natural && choose_tags(options.natural);
    const char* banner = by_grammar ? kGrammarBanner : kBanner;

    // A reader that goes away must not kill the run before what it learnt is saved.
    std::signal(SIGPIPE, SIG_IGN);
    Output out;
    Input in;
    open_fd_input(in, 0);
    in.before_wait = console_flush;  // the prompt is shown before input waits
    console_out = &out;
    console_in = &in;
    bool editing = isatty(0) == 1 && isatty(1) == 1 && start_line_editor(in, out) == 1;
    if (editing) also_save_at_shut_down(kHistoryFile, save_line_history);
    if (editing && !options.plain) {
        start_guide(guide_look_from_environment());
        set_before_line(guide_before_line);
        assist_editing();
        catch_interrupts();
    }
    if (guide_on) {
        guide_print_banner(banner);
    } else {
        console_print(banner);
    }
    if (guide_on) guide_introduce();
    int status = run_conversation();
    console_flush();
    // Reached after "bye ." and at the end of the input alike.
    if (editing) stop_line_editor();
    stop_guide();
    close_input(in);
    return status;
}
