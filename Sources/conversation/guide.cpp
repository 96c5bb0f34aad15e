// Guide: the notes a person at a terminal gets about what the program did, the
// continuation prompt, and the progress bar of a long reading. Everything here runs
// only when guide_on is set; it reads the program's state and never changes what is
// learnt, printed by the dialogue or saved.
#include "guide.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/sentence_split.h"
#include "conversation/sentence.h"
#include "conversation/text_reader.h"
#include "io/byte_sink.h"
#include "io/console.h"
#include "io/file_names.h"
#include "io/interrupt.h"
#include "io/token_reader.h"
#include "rules/rule_file.h"

bool guide_on = false;
const char kGuideMark[] = "-- ";
const char kGuideContinuation[] = ".. ";

namespace {
using Clock = std::chrono::steady_clock;

constexpr double kBarAfterSeconds = 0.5;   // a shorter reading shows no bar
constexpr double kBarRedrawSeconds = 0.1;  // redraw no more often than this
constexpr size_t kBarWidth = 30;           // cells of the bar itself

const char kDim[] = "\x1b[2m";
const char kUndim[] = "\x1b[22m";

struct Reading {
    std::string name;
    Clock::time_point start;           // the reading began (the file was opened)
    Clock::time_point learning_start;  // the second pass began
    Clock::time_point last_drawn;
    uint64_t work_size = 0;  // bytes of trans.ia
    uint64_t consumed = 0;   // bytes of trans.ia read so far
    size_t drawn_width = 0;  // cells of the bar now shown; 0 when none is
    bool stopped = false;    // Ctrl-C asked to stop
};

struct Guide {
    GuideLook look = kGuideDim;
    std::string waiting;                // notes to go before the current line's text
    std::string typed;                  // the last statement as typed, words joined by blanks
    char last_word[kWordMax + 1] = "";  // the word last typed into the sentence
    bool last_word_new = false;         // typed since the last line was read
    bool hinted_questions = false;      // the "I don't know" hint was given this run
    uint32_t facts_to_save = 0;
    uint32_t answers_to_save = 0;
    uint32_t commands_to_save = 0;
    Reading reading;
};
Guide guide;

// Adds `text` as one note line to `out`, dim and marked.
void add_note_line(std::string& out, const std::string& text) {
    if (guide.look == kGuideDim) out += kDim;
    out += kGuideMark;
    out += text;
    if (guide.look == kGuideDim) out += kUndim;
    out += '\n';
}

// Puts the waiting notes before the text of the current line, when all of that text
// is still unwritten; otherwise they wait for the next line.
void show_waiting_notes() {
    if (guide.waiting.empty()) return;
    if (console_insert_before_line(guide.waiting)) guide.waiting.clear();
}

// A note: printed now when the output is at the start of a line, else kept for the
// start of the line that the output is on.
void note(const std::string& text) {
    if (console_out->current_line.empty() && guide.waiting.empty()) {
        std::string line;
        add_note_line(line, text);
        console_write(line.data(), line.size());
    } else {
        add_note_line(guide.waiting, text);
    }
}

void append_words(std::string& out, const Word* words) {
    for (const Word* word = words; word != nullptr; word = word->next) {
        if (word != words) out += ' ';
        out += word->text;
    }
}

void append_phrase(std::string& out, Phrase phrase) {
    bool first = true;
    for_each_word(phrase, [&](const char* text) {
        if (!first) out += ' ';
        first = false;
        out += text;
    });
}

// "subject | verb phrase | object" of `fact`.
std::string fact_text(const FactRef& fact) {
    std::string text;
    append_phrase(text, fact.subject->phrase);
    text += " | ";
    append_phrase(text, fact.verb->phrase);
    text += " | ";
    append_phrase(text, fact.object->phrase);
    return text;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A count with thousands separated: 1,384,339.
std::string count_text(uint64_t count) {
    std::string digits = std::to_string(count);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// "1 fact", "2 facts".
std::string counted(uint64_t count, const char* one, const char* many) {
    return count_text(count) + " " + (count == 1 ? one : many);
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

double seconds_since(Clock::time_point start, Clock::time_point now) {
    return std::chrono::duration<double>(now - start).count();
}

// Whether a word ends in a ".", "," or "?" of its own, as "happy." does.
bool carries_mark(const char* word) {
    size_t length = std::strlen(word);
    if (length < 2) return false;
    char last = word[length - 1];
    return last == '.' || last == ',' || last == '?';
}

int terminal_columns() {
    struct winsize size;
    if (ioctl(console_out->fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void write_terminal(const std::string& bytes) {
    write_all(console_out->fd, bytes.data(), bytes.size());
}

// Removes the bar from its line, leaving the cursor at the line's start.
void clear_bar() {
    Reading& reading = guide.reading;
    if (reading.drawn_width == 0) return;
    if (guide.look == kGuideDim) {
        write_terminal("\r\x1b[K");
    } else {
        std::string blank(1, '\r');
        // A "^C" that the terminal echoed after the bar goes too, within the line.
        size_t columns = static_cast<size_t>(terminal_columns());
        size_t width = reading.drawn_width + 2 < columns ? reading.drawn_width + 2 : columns - 1;
        blank.append(width, ' ');
        blank += '\r';
        write_terminal(blank);
    }
    reading.drawn_width = 0;
}

// Redraws the bar in place once the reading has taken long enough.
void draw_bar(Clock::time_point now) {
    Reading& reading = guide.reading;
    if (console_out->capture != nullptr || reading.work_size == 0) return;
    if (seconds_since(reading.start, now) < kBarAfterSeconds) return;
    if (reading.drawn_width != 0 && seconds_since(reading.last_drawn, now) < kBarRedrawSeconds) {
        return;
    }
    reading.last_drawn = now;
    double share = static_cast<double>(reading.consumed) / static_cast<double>(reading.work_size);
    if (share > 1) share = 1;
    double learning = seconds_since(reading.learning_start, now);
    double rate = learning > 0 ? static_cast<double>(reading.consumed) / learning : 0;
    char figures[96];
    if (rate > 0) {
        double left = static_cast<double>(reading.work_size - reading.consumed) / rate;
        std::snprintf(figures, sizeof figures, " %3d%%  %.1f MB/s  %.1f s left",
                      static_cast<int>(share * 100), rate / 1e6, left);
    } else {
        std::snprintf(figures, sizeof figures, " %3d%%", static_cast<int>(share * 100));
    }
    std::string text = "reading ";
    size_t columns = static_cast<size_t>(terminal_columns());
    size_t room = columns > text.size() + std::strlen(figures) + 3
                      ? columns - text.size() - std::strlen(figures) - 3
                      : 0;
    size_t width = room < kBarWidth ? room : kBarWidth;
    if (width >= 5) {
        size_t filled = static_cast<size_t>(share * static_cast<double>(width));
        text += '[';
        text.append(filled, '#');
        text.append(width - filled, '.');
        text += ']';
    }
    text += figures;
    if (text.size() >= columns) text.resize(columns - 1);
    if (reading.drawn_width == 0) console_flush();  // what the dialogue printed comes first
    std::string bytes(1, '\r');
    if (guide.look == kGuideDim) {
        bytes += kDim;
        bytes += text;
        bytes += kUndim;
        bytes += "\x1b[K";
    } else {
        bytes += text;
        if (text.size() < reading.drawn_width) bytes.append(reading.drawn_width - text.size(), ' ');
    }
    write_terminal(bytes);
    reading.drawn_width = text.size() > reading.drawn_width ? text.size() : reading.drawn_width;
}

// The refill of the second pass while notes are on: stops at Ctrl-C, shows progress.
size_t refill_watched(Input& input) {
    Reading& reading = guide.reading;
    if (take_interrupt() == 1) reading.stopped = true;
    if (reading.stopped) return 0;
    size_t got = read_input_block(input);
    reading.consumed += got;
    draw_bar(Clock::now());
    return got;
}

uint32_t count_rules(const RuleNode* list) {
    uint32_t count = 0;
    for (const RuleNode* rule = list; rule != nullptr; rule = rule->next) ++count;
    return count;
}
}  // namespace

GuideLook guide_look_from_environment() {
    const char* term = std::getenv("TERM");
    const char* no_color = std::getenv("NO_COLOR");
    if (term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0) return kGuidePlain;
    if (no_color != nullptr && no_color[0] != '\0') return kGuidePlain;
    return kGuideDim;
}

void start_guide(GuideLook look) {
    guide = Guide{};
    guide.look = look;
    guide_on = true;
}

void stop_guide() {
    guide = Guide{};
    guide_on = false;
}

void guide_introduce() {
    note("notes like this one tell what factchat did; factchat --plain goes without them");
}

void guide_word_typed(const char* word) {
    std::strncpy(guide.last_word, word, kWordMax);
    guide.last_word_new = true;
}

void guide_before_line() {
    // The sentence is still open when it has words: the last of them was typed last.
    if (guide.last_word_new && sentence != nullptr && carries_mark(guide.last_word)) {
        std::string word = guide.last_word;
        std::string bare = word.substr(0, word.size() - 1);
        note(quoted(word) + " is one word, so the sentence is still open; type the \"" +
             word.substr(word.size() - 1) + "\" apart: " + bare + " " +
             word.substr(word.size() - 1));
    }
    guide.last_word_new = false;
    show_waiting_notes();
    if (console_out->current_line.empty()) {
        std::string prompt;
        if (guide.look == kGuideDim) prompt += kDim;
        prompt += kGuideContinuation;
        if (guide.look == kGuideDim) prompt += kUndim;
        console_print(prompt.c_str());
    }
}

void guide_sentence_interrupted() {
    std::string text = "Ctrl-C: ";
    if (sentence != nullptr) {
        std::string words;
        append_words(words, sentence);
        text += "dropped " + quoted(words) + " and the line being typed";
    } else {
        text += "dropped the line being typed";
    }
    note(text + "; bye . saves and leaves");
}

void guide_name_interrupted() {
    note("Ctrl-C: type your name and Enter, or Ctrl-D to leave without saving");
}

void guide_ended_before_name() {
    note("the input ended before a name: nothing was read or saved");
}

void guide_keep_typed() {
    guide.typed.clear();
    append_words(guide.typed, sentence);
}

void guide_not_learnt() {
    std::string typed = quoted(guide.typed);
    if (sentence == nullptr && subject_words != nullptr) {
        note("not learnt: no word of " + typed + " is a verb I know");
    } else if (guide.typed.empty()) {
        note("not learnt: there are no words before the sentence's end");
    } else if (count_words(sentence) < 3) {
        note("not learnt: " + typed + " has " + counted(count_words(sentence), "word", "words") +
             "; a statement needs 3 or more");
    } else {
        std::string first = guide.typed.substr(0, guide.typed.find(' '));
        note("not learnt: " + typed + " starts with the verb " + quoted(first) +
             "; put what it is about first");
    }
}

void guide_learnt(const FactRef& fact, bool is_new, GuideLink link, const FactRef& previous) {
    std::string text = (is_new ? "learnt: " : "already known: ") + fact_text(fact);
    if (link == kGuideSoLink) {
        text += ", linked as following from " + fact_text(previous);
    } else if (link == kGuideThatIsWhyLink) {
        text += ", linked as the reason for " + fact_text(previous);
    }
    note(text);
}

void guide_not_known() {
    if (guide.hinted_questions) return;
    guide.hinted_questions = true;
    note(
        "a question matches the stored words exactly, letter case included; \"^\" "
        "lists everything known");
}

void guide_read_as_english(const std::string& reading) {
    note("asked: " + reading);
}

void guide_english_would_find(const FactRef& fact) {
    note("factchat --natural reads questions as English, and would have found: " + fact_text(fact));
}

void guide_not_understood() {
    note("a question needs two words or more besides its question word");
}

void guide_judged(const FactRef& fact, int32_t good) {
    note(std::string(good == 1 ? "judged good: " : "judged bad: ") + fact_text(fact));
}

void guide_walked(bool why, const FactRef& before, const FactRef& current) {
    uint32_t count = fact_links(before.object, why ? kLinkWhy : kLinkSo).count;
    if (count == 0) {
        note(std::string(why ? "no reason is linked to " : "nothing is linked as following from ") +
             fact_text(before) + " yet");
    } else if (current.object == nullptr) {
        note("no fact has that number; there is no current fact now");
    } else {
        note("now talking about: " + fact_text(current));
    }
}

void guide_listed_nothing() {
    note("nothing learnt yet");
}

void guide_taught(const RuleNode* rule, bool command) {
    std::string keys, words;
    append_words(keys, rule->keys);
    append_words(words, rule->words);
    if (command) {
        note("taught: " + quoted(keys) + " runs the command " + quoted(words));
    } else {
        note("taught: " + quoted(keys) + " gets the reply " + quoted(words));
    }
}

void guide_teaching_interrupted() {
    note("Ctrl-C: the rule being taught was dropped");
}

void guide_reading_cancelled() {
    note("Ctrl-C: no file was read");
}

void guide_not_read(const char* name) {
    note("nothing learnt: " + quoted(name) + " cannot be read");
}

void guide_begin_reading(const char* name) {
    Reading& reading = guide.reading;
    reading = Reading{};
    reading.name = name;
    reading.start = Clock::now();
}

bool guide_copying() {
    if (take_interrupt() == 1) guide.reading.stopped = true;
    return !guide.reading.stopped;
}

void guide_watch_learning(Input& work) {
    Reading& reading = guide.reading;
    struct stat info;
    reading.work_size = fstat(work.fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    reading.learning_start = Clock::now();
    work.refill = refill_watched;
}

void guide_end_reading(const TextCounts& counts) {
    Reading& reading = guide.reading;
    clear_bar();
    double seconds = seconds_since(reading.start, Clock::now());
    std::string text = reading.stopped ? "Ctrl-C stopped reading " : "read ";
    text += reading.name + ": " + counted(counts.learnt, "fact", "facts") + " learnt (" +
            count_text(counts.new_facts) + " new), " +
            counted(counts.not_understood, "sentence", "sentences") + " not understood, " +
            seconds_text(seconds);
    if (reading.stopped) text += "; what was learnt stays";
    note(text);
    reading = Reading{};
}

void guide_before_shut_down() {
    uint32_t facts = 0;
    for (const SubjectNode* subject = memory; subject != nullptr; subject = subject->next) {
        for (const VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
            for (const ObjectNode* object = verb->objects; object != nullptr;
                 object = object->next) {
                ++facts;
            }
        }
    }
    guide.facts_to_save = facts;
    guide.answers_to_save = count_rules(special_answers);
    guide.commands_to_save = count_rules(special_commands);
    if (sentence != nullptr) {
        std::string words;
        append_words(words, sentence);
        note("the unfinished sentence " + quoted(words) + " was dropped");
    }
}

void guide_after_shut_down(bool saved) {
    char directory[4096];
    std::string where = getcwd(directory, sizeof directory) != nullptr ? directory : ".";
    std::string what =
        counted(guide.facts_to_save, "fact", "facts") + " and " +
        counted(guide.answers_to_save + guide.commands_to_save, "taught rule", "taught rules");
    note(std::string(saved ? "saved " : "could not save all of ") + what + " in " + where + " (" +
         kMemoryFile + ", " + kAnswersFile + ", " + kCommandsFile + ")");
}
