// Console: the dialogue's output, gathered and written when input is about to wait
// (so a piped run makes few system calls and a person always sees the prompt), and
// its input, read as tokens; and the program's word on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/byte_sink.h"
#include "io/token_reader.h"

// Where console output goes: a descriptor, or a string that a test reads. A
// failed write to the console is not sticky: what is printed later is still tried.
struct Output {
    int fd = 1;  // used when `capture` is null
    std::string* capture = nullptr;
    ByteSink pending;          // bytes not yet written to `fd`; has no descriptor itself
    bool track_line = false;   // keep `current_line` up to date (for line editing)
    std::string current_line;  // bytes printed since the last line end
};

// The console of the running conversation; tests point these at their own streams.
extern Input* console_in;
extern Output* console_out;

// Add text, raw bytes or a decimal number (no fill) to the console output. Output
// to a descriptor is held until console_flush, an input that waits, or 64 KiB
// gathered; a failed write is not reported.
void console_print(const char* text);
void console_write(const char* data, size_t size);
void console_print_unsigned(uint32_t value);
void console_print_signed(int32_t value);
// Writes pending console output to its descriptor.
void console_flush();
// Puts `text` before the bytes printed since the last line end, when all of those
// are still unwritten (the current line is tracked). Gives false, changing nothing,
// when part of the line has already gone out.
bool console_insert_before_line(const std::string& text);

// Writes "factchat: ", `text` and a line end to standard error in one write: the
// program's word on what went wrong, which never mixes with the dialogue.
void print_error(const std::string& text);

// Reads the next console token into a word field (see read_token); -1 at the end,
// kTokenInterrupted after Ctrl-C while interrupts are caught.
int64_t read_console_token(char* out, size_t capacity);

// What the dialogue reads the console for, set by whoever asks (a sentence unless
// told otherwise). At a terminal the line editor keeps only the lines of sentences in
// its history and completes file names at the file-name prompt, and the notes ask
// again after a line that held nothing.
enum ConsoleAsk { kAskSentence, kAskTaughtRule, kAskName, kAskFileName };
extern ConsoleAsk console_asking;

// Takes out of the console input the rest of the line that the last token was read
// from, with its line end, and gives it without the line end: empty when the token
// ended its line. Meant for a terminal, whose input comes a line at a time; of a line
// longer than the input's buffer only what the buffer holds is taken.
std::string take_rest_of_console_line();
