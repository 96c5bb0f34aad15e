// Entry point: prints the banner and runs the conversation on the process's own
// console. The run always ends with exit status 1.
#include <csignal>

#include "conversation/conversation_loop.h"
#include "conversation/start_shut.h"
#include "io/console.h"

int main() {
    // A reader that goes away must not kill the run before what it learnt is saved.
    std::signal(SIGPIPE, SIG_IGN);
    Output out;
    Input in;
    open_fd_input(in, 0);
    in.flush_before_refill = &out;
    console_out = &out;
    console_in = &in;
    console_print(kBanner);
    int status = run_conversation();
    console_flush();
    close_input(in);
    return status;
}
