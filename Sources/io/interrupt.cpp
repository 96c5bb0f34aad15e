// Ctrl-C caught as a flag.
#include "interrupt.h"

// The handler only stores to this flag, which is safe inside a signal; ordinary code acts on it
// later.
volatile std::sig_atomic_t interrupt_pending = 0;

static void note_interrupt(int) {
    interrupt_pending = 1;
}

void catch_interrupts() {
    struct sigaction action = {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

int take_interrupt() {
    if (interrupt_pending == 0) return 0;
    // Several interrupts before this call count as one.
    interrupt_pending = 0;
    return 1;
}
