// Line editing on a terminal through libedit. The console input's refill callback
// asks the editor for one line at a time; the text already printed on the current
// line (a prompt such as ">>" or "Your name:") is held back from the terminal and
// given to the editor as its prompt, so that it is shown once and kept when the
// editor redraws the line after an edit or a change of window size.
#include "line_editor.h"

#include <dirent.h>
#include <fcntl.h>
#include <histedit.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/byte_sink.h"
#include "io/console.h"
#include "io/data_files.h"
#include "io/file_names.h"
#include "io/interrupt.h"
#include "io/token_reader.h"
#include "io/utf8.h"

namespace {
constexpr char kLiteral = '\1';                // brackets prompt bytes sent to the terminal as is
const char kHistoryMark[] = "_HiStOrY_V2_\n";  // the first line of the editor's history files

// The one editor of the process: the terminal is one, and the refill callback of
// Input has no place for a pointer of its own.
struct LineEditor {
    EditLine* editor = nullptr;
    History* history = nullptr;
    Output* output = nullptr;
    bool utf8 = false;
    std::string prompt;               // what prompt_of_editor gives, valid while a line is read
    std::string line;                 // the last line read, with its line end
    size_t given = 0;                 // bytes of `line` already handed to the input
    bool ended = false;               // the person ended the input (Ctrl-D on an empty line)
    void (*before_line)() = nullptr;  // see set_before_line
    bool assisting = false;           // see assist_editing
};
LineEditor state;

char* prompt_of_editor(EditLine*) {
    return state.prompt.data();
}

bool is_control(unsigned code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
}

// Length of the control sequence at `bytes` (of `size`), whose first byte is a
// control character of `length` bytes: an escape sequence is taken whole, so that
// none of its bytes counts as a visible character. A sequence cut short ends with
// the line.
size_t control_sequence_length(const unsigned char* bytes, size_t size, size_t length) {
    if (bytes[0] != 0x1B || size < 2) return length;
    size_t i = 2;
    if (bytes[1] == '[') {  // parameters and intermediates, then one final byte
        while (i < size && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
        return i < size && bytes[i] >= 0x40 && bytes[i] <= 0x7E ? i + 1 : i;
    }
    if (bytes[1] == ']') {  // printable ASCII up to BEL or ESC backslash
        while (i < size && bytes[i] >= 0x20 && bytes[i] <= 0x7E) ++i;
        if (i < size && bytes[i] == 0x07) return i + 1;
        return i + 1 < size && bytes[i] == 0x1B && bytes[i + 1] == '\\' ? i + 2 : i;
    }
    return bytes[1] >= 0x20 && bytes[1] <= 0x7E ? 2 : 1;
}

// Takes the unwritten part of the output's current line out of its pending bytes,
// writes the rest and gives the editor's prompt for that part. Bytes of the line
// that were written earlier (a flush before a command ran) are on the terminal
// already.
std::string prompt_for_current_line(Output& output) {
    Output* saved = console_out;
    console_out = &output;
    size_t held = output.current_line.size();
    if (held > output.pending.used) held = output.pending.used;
    std::string line(output.pending.contents().substr(output.pending.used - held));
    output.pending.used -= held;
    console_flush();
    output.current_line.clear();  // the editor ends the line when Enter is pressed
    std::string prompt = editor_prompt_text(line, kLiteral, state.utf8);
    if (prompt.empty() && !line.empty()) {
        // Nothing visible: the bytes take no room and go to the terminal as they are.
        output.pending.append(line.data(), line.size());
        console_flush();
    }
    console_out = saved;
    return prompt;
}

// Writes a line end straight to the terminal, leaving the line the cursor is on.
void leave_terminal_line() {
    write_all(state.output->fd, "\n", 1);
}

enum LineRead { kLineRead, kLineEnded, kLineInterrupted };

// Reads the next line from the editor into state.line. An interrupt that came
// before or while the line was typed drops the line.
LineRead read_edited_line() {
    if (state.before_line != nullptr) state.before_line();
    state.prompt = prompt_for_current_line(*state.output);
    int count = 0;
    const char* text = nullptr;
    bool interrupted = take_interrupt() == 1;
    bool shown = false;  // the editor showed the prompt and took keys
    while (!interrupted) {
        shown = true;
        text = el_gets(state.editor, &count);
        if (text != nullptr || count != -1 || errno != EINTR) break;
        interrupted = take_interrupt() == 1;
    }
    bool prompt_shown = shown && !state.prompt.empty();
    state.prompt.clear();
    if (interrupted || text == nullptr || count <= 0) {
        // The cursor stays on the line shown; what follows starts on a line of its own.
        if (prompt_shown || (shown && interrupted)) leave_terminal_line();
        return interrupted ? kLineInterrupted : kLineEnded;
    }
    state.line.assign(text, static_cast<size_t>(count));
    if (state.line.back() != '\n') state.line += '\n';  // a hang-up ended the line
    std::string entry = state.line.substr(0, state.line.size() - 1);
    // A name or a file name typed at its prompt is no line to bring back at ">>".
    bool keep =
        !state.assisting || console_asking == kAskSentence || console_asking == kAskTaughtRule;
    if (keep && entry.find_first_not_of(" \t\v\f\r") != std::string::npos) {
        HistEvent event;
        history(state.history, &event, H_ENTER, entry.c_str());
    }
    state.given = 0;
    return kLineRead;
}

size_t refill_from_editor(Input& input) {
    if (state.given == state.line.size()) {
        LineRead read = state.ended ? kLineEnded : read_edited_line();
        if (read != kLineRead) {
            state.ended = read == kLineEnded;
            input.interrupted = read == kLineInterrupted;
            state.line.clear();
            state.given = 0;
            return 0;
        }
    }
    size_t take = state.line.size() - state.given;
    if (take > input.capacity) take = input.capacity;
    std::memcpy(input.buffer, state.line.data() + state.given, take);
    state.given += take;
    return take;
}

// Writes `text` straight to the terminal.
void write_terminal(const std::string& text) {
    write_all(state.output->fd, text.data(), text.size());
}

// Whether `name` can be typed as one token and shown as it is: well-formed UTF-8
// without white space or control characters.
bool typeable(const std::string& name) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    for (size_t i = 0; i < name.size();) {
        unsigned code = 0;
        size_t length = utf8_sequence_length(bytes + i, name.size() - i, &code);
        if (length == 0 || code <= 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The names in `directory` that start with `start`, with "/" after those of
// directories; hidden names only when `start` begins with ".".
std::vector<std::string> names_starting(const std::string& directory, const std::string& start) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return names;
    while (const struct dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name.compare(0, start.size(), start) != 0) continue;
        if (name[0] == '.' && (start.empty() || start[0] != '.')) continue;
        if (!typeable(name)) continue;
        struct stat info;
        std::string path = (directory.empty() ? "" : directory) + name;
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) name += '/';
        names.push_back(name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// Tab: at the file-name prompt, completes the name before the cursor as far as the
// names in its directory agree, and lists them when they agree no further; at
// every other prompt a tab is typed, as without this binding.
unsigned char complete_file_name(EditLine* editor, int) {
    if (console_asking != kAskFileName) {
        return el_insertstr(editor, "\t") == 0 ? CC_REFRESH : CC_ERROR;
    }
    const LineInfo* line = el_line(editor);
    const char* start = line->cursor;
    while (start > line->buffer && std::isspace(static_cast<unsigned char>(start[-1])) == 0) {
        --start;
    }
    std::string typed(start, line->cursor);
    size_t slash = typed.rfind('/');
    std::string directory = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? typed : typed.substr(slash + 1);
    std::vector<std::string> names = names_starting(expand_home(directory), base);
    if (names.empty()) return CC_REFRESH_BEEP;
    std::string common = names[0];
    for (const std::string& name : names) {
        size_t same = 0;
        while (same < common.size() && same < name.size() && common[same] == name[same]) ++same;
        common.resize(same);
    }
    if (common.size() > base.size()) {
        return el_insertstr(editor, common.substr(base.size()).c_str()) == 0 ? CC_REFRESH
                                                                             : CC_ERROR;
    }
    if (names.size() == 1) return CC_REFRESH;  // complete already
    // The names to choose from, on lines below the one being edited, which is then
    // drawn again; a long list is cut short.
    constexpr size_t kNamesShown = 100;
    std::string shown = "\r\n";
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
        shown += names[i];
        shown += "  ";
    }
    if (names.size() > kNamesShown) {
        shown += '(';
        shown += std::to_string(names.size() - kNamesShown);
        shown += " more)";
    }
    shown += "\r\n";
    write_terminal(shown);
    return CC_REDISPLAY;
}

// Writes the history to kHistoryFile through a temporary that is synced and renamed
// over it, so that a crash leaves the old or the new file whole. The temporary is
// made by this program, never through a link, and handed to the editor open.
int save_history() {
    AtomicFile file;
    if (!place_is_free(kHistoryFile) || !begin_atomic_file(file, kHistoryFile)) return 0;
    int copy = dup(file.sink.fd);
    FILE* stream = copy >= 0 ? fdopen(copy, "w") : nullptr;
    if (stream == nullptr) {
        if (copy >= 0) close(copy);
        file.sink.failed = true;
    } else {
        HistEvent event;
        if (history(state.history, &event, H_SAVE_FP, stream) < 0) file.sink.failed = true;
        if (std::fclose(stream) != 0) file.sink.failed = true;
    }
    return finish_atomic_file(file);  // removes the temporary when anything failed
}

// Reads up to `size` bytes at `offset` of `fd` into `bytes`; gives how many it got
// before the end of the file, or -1 on a read error.
ssize_t read_at(int fd, char* bytes, size_t size, off_t offset) {
    size_t got = 0;
    while (got < size) {
        ssize_t part = pread(fd, bytes + got, size - got, offset + static_cast<off_t>(got));
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return -1;
        if (part == 0) break;
        got += static_cast<size_t>(part);
    }
    return static_cast<ssize_t>(got);
}

// Gives the editor the bounded part of the history file. The editor loads only from
// a named file, so that part is handed over in a file of memory of its own.
void load_history() {
    std::string kept = history_to_load(kHistoryFile);
    if (kept.empty()) return;
    int fd = memfd_create("factchat-history", MFD_CLOEXEC);
    if (fd < 0) return;
    if (write_all(fd, kept.data(), kept.size())) {
        std::string path = "/proc/self/fd/" + std::to_string(fd);
        HistEvent event;
        history(state.history, &event, H_LOAD, path.c_str());
    }
    close(fd);
}
}  // namespace

std::string history_to_load(const char* name) {
    // Never through a link, and without waiting for a writer of a named pipe.
    int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string();
    struct stat info;
    const size_t mark_size = sizeof kHistoryMark - 1;
    char mark[sizeof kHistoryMark - 1];
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        read_at(fd, mark, mark_size, 0) != static_cast<ssize_t>(mark_size) ||
        std::memcmp(mark, kHistoryMark, mark_size) != 0) {
        close(fd);
        return std::string();
    }
    // The byte before the last kHistoryBytes is read too: the lines kept start after
    // the first line end, so a line that the bound cuts is left out whole.
    const off_t size = info.st_size;
    const off_t bound = static_cast<off_t>(kHistoryBytes);
    const off_t start = size > bound ? size - bound - 1 : 0;
    std::string end(static_cast<size_t>(size - start), '\0');
    ssize_t got = read_at(fd, end.data(), end.size(), start);
    close(fd);
    if (got < 0) return std::string();
    end.resize(static_cast<size_t>(got));
    size_t first = end.find('\n');
    if (first == std::string::npos) return std::string();
    // The last kHistoryLines lines after it, the last one perhaps without its line end.
    const size_t begin = first + 1;
    size_t kept_from = end.size();
    size_t line_end = end.size();  // the end of the line looked at, before its line end
    if (line_end > begin && end[line_end - 1] == '\n') --line_end;
    for (int lines = 0; lines < kHistoryLines && kept_from > begin; ++lines) {
        size_t before = line_end > begin ? end.rfind('\n', line_end - 1) : std::string::npos;
        kept_from = before == std::string::npos || before < begin ? begin : before + 1;
        line_end = kept_from > begin ? kept_from - 1 : begin;
    }
    return std::string(kHistoryMark, mark_size) + end.substr(kept_from);
}

std::string editor_prompt_text(const std::string& line, char literal, bool utf8) {
    std::string text;
    std::string controls;  // control bytes waiting for the next visible character
    size_t last_visible = std::string::npos;  // where the last visible character starts
    size_t column = 0;
    auto add_visible = [&](const char* data, size_t size) {
        text += controls;
        controls.clear();
        last_visible = text.size();
        text.append(data, size);
        ++column;
    };
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line.data());
    size_t size = line.size();
    size_t i = 0;
    while (i < size) {
        unsigned code = 0;
        size_t length = utf8_sequence_length(bytes + i, size - i, &code);
        if (bytes[i] == '\t') {
            do add_visible(" ", 1);
            while (column % 8 != 0);
            i += 1;
        } else if (bytes[i] == 0 || bytes[i] == 1) {
            i += 1;
        } else if (length != 0 && is_control(code)) {
            length = control_sequence_length(bytes + i, size - i, length);
            controls += literal;
            controls.append(line, i, length);
            controls += literal;
            i += length;
        } else if (length == 0 || (!utf8 && length > 1)) {
            add_visible(utf8 ? "\xEF\xBF\xBD" : "?", utf8 ? 3 : 1);
            i += length == 0 ? 1 : length;
        } else {
            add_visible(line.data() + i, length);
            i += length;
        }
    }
    if (controls.empty()) return text;
    if (last_visible == std::string::npos) return std::string();
    text.insert(last_visible, controls);
    return text;
}

int start_line_editor(Input& input, Output& output) {
    if (state.editor != nullptr) return 0;
    state = LineEditor{};
    // The editor works in characters of the locale's set; UTF-8 is named outright,
    // since the program reads no settings from its environment.
    state.utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    state.editor = el_init("factchat", stdin, stdout, stderr);
    if (state.editor == nullptr) {
        std::setlocale(LC_CTYPE, "C");
        return 0;
    }
    state.history = history_init();
    HistEvent event;
    history(state.history, &event, H_SETSIZE, kHistoryLines);
    history(state.history, &event, H_SETUNIQUE, 1);
    load_history();
    el_set(state.editor, EL_EDITOR, "emacs");
    el_set(state.editor, EL_SIGNAL, 1);  // restore the terminal on a signal; redraw on resize
    el_set(state.editor, EL_PROMPT_ESC, prompt_of_editor, kLiteral);
    el_set(state.editor, EL_HIST, history, state.history);
    // Home, End and Delete as the common terminals send them.
    const char* bindings[][2] = {
        {"\033[H", "ed-move-to-beg"},       {"\033[F", "ed-move-to-end"},
        {"\033OH", "ed-move-to-beg"},       {"\033OF", "ed-move-to-end"},
        {"\033[1~", "ed-move-to-beg"},      {"\033[4~", "ed-move-to-end"},
        {"\033[7~", "ed-move-to-beg"},      {"\033[8~", "ed-move-to-end"},
        {"\033[3~", "ed-delete-next-char"},
    };
    for (const auto& binding : bindings) {
        el_set(state.editor, EL_BIND, binding[0], binding[1], nullptr);
    }
    state.output = &output;
    output.track_line = true;
    output.current_line.clear();
    input.refill = refill_from_editor;
    return 1;
}

void set_before_line(void (*hook)()) {
    state.before_line = hook;
}

void assist_editing() {
    if (state.editor == nullptr || state.assisting) return;
    state.assisting = true;
    // Given in wide characters, the names are kept as they are; given narrow, the
    // editor would keep copies of them that it never frees.
    el_wset(state.editor, EL_ADDFN, L"factchat-complete", L"complete a file name",
            complete_file_name);
    el_set(state.editor, EL_BIND, "^I", "factchat-complete", nullptr);
}

int save_line_history() {
    return state.editor == nullptr ? 1 : save_history();
}

void stop_line_editor() {
    if (state.editor == nullptr) return;
    // The shell's prompt comes next: it must not land on a line the program began.
    if (!state.output->current_line.empty()) leave_terminal_line();
    el_end(state.editor);
    history_end(state.history);
    state = LineEditor{};
    state.ended = true;  // the input has nothing more to give
}
