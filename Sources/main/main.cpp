// Entry point: prints the banner and runs the conversation on the process's own
// console. The run always ends with exit status 1. When a person types at a
// terminal (standard input and output both terminals), lines are read through the
// line editor and, unless "--plain" is given, notes tell what the program did and
// Ctrl-C cancels what is being typed; otherwise the console's bytes are read and
// written untouched.
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "conversation/conversation_loop.h"
#include "conversation/guide.h"
#include "conversation/start_shut.h"
#include "io/console.h"
#include "io/interrupt.h"
#include "io/line_editor.h"

int main(int argc, char** argv) {
    // A reader that goes away must not kill the run before what it learnt is saved.
    std::signal(SIGPIPE, SIG_IGN);
    bool plain = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plain") == 0) plain = true;
    }
    Output out;
    Input in;
    open_fd_input(in, 0);
    in.flush_before_refill = &out;
    console_out = &out;
    console_in = &in;
    bool editing = isatty(0) == 1 && isatty(1) == 1 && start_line_editor(in, out) == 1;
    if (editing && !plain) {
        start_guide(guide_look_from_environment());
        set_before_line(guide_before_line);
        catch_interrupts();
    }
    console_print(kBanner);
    if (guide_on) guide_introduce();
    int status = run_conversation();
    console_flush();
    // Reached after "bye ." and at the end of the input alike.
    if (editing) stop_line_editor();
    stop_guide();
    close_input(in);
    return status;
}
