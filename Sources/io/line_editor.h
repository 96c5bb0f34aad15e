// Line editing for a person at a terminal: the console input is read one edited
// line at a time (cursor keys, UTF-8 aware deletion, Home/End, history on Up/Down),
// and the lines typed are kept in .factchat_history in the working directory.
// Only the entry point uses this, and only when both standard input and standard
// output are terminals; every other run reads and writes its bytes untouched.
#pragma once

#include <string>

#include "io/console.h"
#include "io/file_names.h"
#include "io/token_reader.h"

// The history file (kHistoryFile, io/file_names.h) keeps the lines typed, at most
// kHistoryLines of them (the latest); at start no more than its last kHistoryBytes
// are read.
constexpr int kHistoryLines = 1000;
constexpr size_t kHistoryBytes = 1 << 20;

// What of the history file `name` is loaded: its first line, which marks the
// format, then its last kHistoryLines whole lines within its last kHistoryBytes (a
// line cut by that bound is left out). Empty when there is nothing to load: `name`
// is missing, a symbolic link (never followed), no regular file (a named pipe is not
// waited for), unreadable, or does not start with the format's mark.
std::string history_to_load(const char* name);

// Starts editing the lines of `input` (standard input) for output `output` (standard
// output); both must outlive the editor. Loads the history file when there is one.
// Afterwards `input` is filled one line (with its line end) at a time, and `output`
// tracks its current line, which is shown as the editor's prompt instead of being
// written before the line is read. The input ends when the person ends it (Ctrl-D
// on an empty line). An interrupt (io/interrupt.h) that came before or while a line
// was typed drops that line and is reported as Input::interrupted. After either, the
// terminal is on a fresh line. Gives 1 on success; 0 when the editor could not be
// started, leaving `input` and `output` as they were.
int start_line_editor(Input& input, Output& output);

// Has `hook` called just before each line is read, while the text printed on the
// current line since its last line end is still console output about to become the
// editor's prompt: the hook may print lines before that text, or a prompt of its own
// when there is none. Null: no hook.
void set_before_line(void (*hook)());

// From now on the editor fits what the dialogue asks for (console_asking): the lines
// typed at the name and file-name prompts stay out of the history, and at the
// file-name prompt Tab completes the name before the cursor from the names in its
// directory ("~/" standing for the home directory) as far as they agree, and lists
// them when they agree no further; at other prompts Tab types a tab. Until then every
// line goes into the history and Tab keeps the editor's own meaning.
void assist_editing();

// Saves the history file, crash-safely and bounded as above. Gives 1 when it was
// saved (or no editor runs); 0 when it could not be, with the reason in
// save_failure (io/data_files.h): the old file is kept, and a directory, a named
// pipe or a device in its place is left alone.
int save_line_history();

// Ends a line the program left unfinished and releases the editor, restoring the
// terminal; the history is not saved here. Does nothing when no editor runs.
void stop_line_editor();

// The text the editor shows as its prompt for `line`, the bytes already printed on
// the current line. Printable UTF-8 is kept; tabs become blanks up to the next tab
// stop; bytes that are no well-formed UTF-8 become U+FFFD (as a UTF-8 terminal
// shows them); NUL and 0x01 are dropped; every other control character, an escape
// sequence taken whole, is passed on unchanged between two `literal` bytes, which
// the editor sends to the terminal as they are, counted as taking no room. The
// editor needs a visible character after such a run, so a run that ends the line
// goes just before the last visible character; a line with nothing visible gives ""
// (the caller then writes it as it is). `utf8` false: the terminal's character set
// is unknown, and every character or stray byte outside printable ASCII and the
// controls becomes "?".
std::string editor_prompt_text(const std::string& line, char literal, bool utf8);
