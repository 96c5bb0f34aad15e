// Entry point: takes the working directory's lock, prints the banner and runs the
// conversation on the process's own console; the exit statuses are those of
// exit_status.h. When a person types at a terminal (standard input and output both
// terminals), lines are read through the line editor; otherwise the console's bytes
// are read and written untouched.
#include <unistd.h>

#include <csignal>

#include "conversation/conversation_loop.h"
#include "conversation/exit_status.h"
#include "conversation/start_shut.h"
#include "io/console.h"
#include "io/directory_lock.h"
#include "io/line_editor.h"

int main() {
    // A reader that goes away must not kill the run before what it learnt is saved.
    std::signal(SIGPIPE, SIG_IGN);
    // Before anything is read or printed: a second run in the directory only says so.
    if (!lock_working_directory()) return kExitDirectoryBusy;
    Output out;
    Input in;
    open_fd_input(in, 0);
    in.flush_before_refill = &out;
    console_out = &out;
    console_in = &in;
    bool editing = isatty(0) == 1 && isatty(1) == 1 && start_line_editor(in, out) == 1;
    console_print(kBanner);
    int status = run_conversation();
    console_flush();
    // Reached after "bye ." and at the end of the input alike.
    if (editing) stop_line_editor();
    close_input(in);
    return status;
}
