// Ctrl-C as a request instead of the end of the run: once interrupts are caught, an
// interrupt only raises a flag, which the console input and a text reading look at
// to drop what is being typed or to stop reading. Until then it ends the process as
// usual.
#pragma once

#include <csignal>

// Raised by every interrupt since interrupts are caught; lowered by take_interrupt.
extern volatile std::sig_atomic_t interrupt_pending;

// From now on SIGINT raises interrupt_pending instead of ending the process. The
// handler is installed without SA_RESTART, so a read waiting for the terminal
// returns with EINTR.
void catch_interrupts();

// Gives 1 and lowers the flag when an interrupt came since the last call; else 0.
int take_interrupt();
