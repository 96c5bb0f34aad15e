// Guide: the notes a person at a terminal gets about what the program did, the
// continuation prompt, and the progress bar of a long reading. Everything here runs
// only when guide_on is set; it reads the program's state and never changes what is
// learnt, printed by the dialogue or saved.
#include "guide.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "conversation/questions.h"
#include "conversation/sentence.h"
#include "conversation/start_shut.h"
#include "conversation/text_reader.h"
#include "io/byte_sink.h"
#include "io/console.h"
#include "io/file_names.h"
#include "io/interrupt.h"
#include "io/token_reader.h"
#include "memory/recall.h"
#include "natural/clause_cut.h"
#include "rules/rule_file.h"
#include "rules/taught_replies.h"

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
    bool prompt_owed = false;           // the loop's ">>" waits for the next line
    bool columns_told = false;          // the legend of the "^" columns was given this run
    bool listing_stopped = false;       // Ctrl-C stopped the listing under way
    uint32_t facts_to_save = 0;
    uint32_t answers_to_save = 0;
    uint32_t commands_to_save = 0;
    Reading reading;
};
Guide guide;

int terminal_columns() {
    struct winsize size;
    if (ioctl(console_out->fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// The columns `text` takes: one for each UTF-8 character, as the terminal shows it.
size_t columns_of(const std::string& text) {
    size_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

// `text` cut at blanks into lines of at most `width` columns. A word that starts
// with ".", ",", "?" or ")" stays with the word before it, so "happy ." and "bye ."
// are never cut; a piece wider than `width` has a line of its own. Blanks that open
// the text are kept, those at a cut dropped.
std::vector<std::string> wrap_text(const std::string& text, size_t width) {
    std::vector<std::string> pieces;
    std::vector<size_t> gaps;  // blanks before each piece
    size_t at = 0;
    while (at < text.size()) {
        size_t blanks = 0;
        while (at < text.size() && text[at] == ' ') ++at, ++blanks;
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        if (!pieces.empty() && !word.empty() && std::strchr(".,?)", word[0]) != nullptr) {
            pieces.back() += std::string(blanks, ' ') + word;
        } else if (!word.empty()) {
            pieces.push_back(word);
            gaps.push_back(blanks);
        }
        at = end;
    }
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string& line = lines.back();
        // The blanks that open the text are kept; those at a cut are dropped.
        if (i > 0 && columns_of(line) + gaps[i] + columns_of(pieces[i]) > width) {
            lines.push_back(pieces[i]);
        } else {
            line += std::string(gaps[i], ' ') + pieces[i];
        }
    }
    return lines;
}

// Adds `text` as one note to `out`, dim and marked, cut at blanks to the terminal's
// width with its further lines indented under its first.
void add_note_line(std::string& out, const std::string& text) {
    const size_t mark = sizeof kGuideMark - 1;
    size_t columns = static_cast<size_t>(terminal_columns());
    std::vector<std::string> lines = wrap_text(text, columns > mark + 10 ? columns - mark : 10);
    if (guide.look == kGuideDim) out += kDim;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += i == 0 ? std::string(kGuideMark) : std::string(mark, ' ');
        out += lines[i];
        if (i + 1 < lines.size()) out += '\n';
    }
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

// The words of the phrase, or `empty` for a phrase of none.
void append_phrase(std::string& out, Phrase phrase, const char* empty = "(nothing)") {
    bool first = true;
    for_each_word(phrase, [&](const char* text) {
        if (!first) out += ' ';
        first = false;
        out += text;
    });
    if (first) out += empty;
}

// The words of an asked part, "_" for none (a part asked of no words).
std::string asked_text(const Word* words) {
    std::string text;
    append_words(text, words);
    return words == nullptr ? "_" : text;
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

// The first word of `text`, words joined by blanks.
std::string first_word(const std::string& text) {
    return text.substr(0, text.find(' '));
}

// The short help that "help ." and "help ?" get.
void note_help() {
    note("a statement is words ending in a \".\" typed apart: john is happy .");
    note("a question ends in a \"?\" typed apart: who is happy ?  what is john ?");
    note(
        "\"^\" lists what is known, \"bye .\" saves and leaves; more in factchat --help and "
        "man factchat");
}

bool is_help(const std::string& typed) {
    return typed == "help" || typed == "Help";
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
// Cut by grammar, a "," ends no sentence, attached or not.
bool carries_mark(const char* word) {
    size_t length = std::strlen(word);
    if (length < 2) return false;
    char last = word[length - 1];
    return last == '.' || (last == ',' && !cut_by_grammar) || last == '?';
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

void guide_print_banner(const char* banner) {
    std::string text = banner;
    bool ends_line = !text.empty() && text.back() == '\n';
    if (ends_line) text.pop_back();
    std::string wrapped;
    for (const std::string& line : wrap_text(text, static_cast<size_t>(terminal_columns()))) {
        if (!wrapped.empty()) wrapped += '\n';
        wrapped += line;
    }
    if (ends_line) wrapped += '\n';
    console_print(wrapped.c_str());
}

void guide_introduce() {
    note("notes like this one tell what factchat did; factchat --plain goes without them");
}

void guide_word_typed(const char* word) {
    std::strncpy(guide.last_word, word, kWordMax);
    guide.last_word_new = true;
}

void guide_owe_prompt() {
    guide.prompt_owed = true;
}

namespace {
void print_continuation() {
    std::string prompt;
    if (guide.look == kGuideDim) prompt += kDim;
    prompt += kGuideContinuation;
    if (guide.look == kGuideDim) prompt += kUndim;
    console_print(prompt.c_str());
}

// A sentence of the one word `word`, left open by the line just read: a word meant to
// end the run does not, and "bye" only with its ".".
void note_about_leaving(const char* word) {
    if (std::strcmp(word, "bye") == 0) {
        note("\"bye\" needs its \".\" typed apart to save and leave: bye .");
        return;
    }
    for (const char* leaving : {"quit", "exit", "Quit", "Exit", "QUIT", "EXIT", "Bye", "BYE"}) {
        if (std::strcmp(word, leaving) == 0) {
            note(quoted(word) +
                 " does not leave, and the sentence is still open: \"bye .\" "
                 "saves and leaves, and Ctrl-C drops " +
                 quoted(word));
            return;
        }
    }
}
}  // namespace

void guide_before_line() {
    bool asking_sentence = console_asking == kAskSentence;
    // The sentence is still open when it has words: the last of them was typed last.
    if (asking_sentence && guide.last_word_new && sentence != nullptr &&
        carries_mark(guide.last_word)) {
        std::string word = guide.last_word;
        std::string bare = word.substr(0, word.size() - 1);
        note(quoted(word) + " is one word, so the sentence is still open; type the \"" +
             word.substr(word.size() - 1) + "\" apart: " + bare + " " +
             word.substr(word.size() - 1));
    }
    guide.last_word_new = false;
    show_waiting_notes();
    bool line_empty = console_out->current_line.empty();
    switch (console_asking) {
        case kAskName:
            if (line_empty) {
                note("type your name, one word, and Enter");
                console_print(kNamePrompt);
            }
            return;
        case kAskFileName:
            if (line_empty) console_print(kFileNamePrompt);
            return;
        case kAskTaughtRule:
            if (line_empty) print_continuation();
            return;
        case kAskSentence:
            break;
    }
    bool owed = guide.prompt_owed;
    guide.prompt_owed = false;
    if (!owed && !line_empty) return;
    if (sentence == nullptr) {
        // Nothing was owed and nothing is open: the line just read held nothing.
        if (!owed) {
            note(
                "a sentence ends with \".\", \",\" or \"?\" typed apart: john is happy .  "
                "\"bye .\" saves and leaves");
        }
        console_print(">>");
        return;
    }
    if (sentence->next == nullptr) note_about_leaving(sentence->text);
    print_continuation();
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

void guide_name_not_one_word(const char* name, const std::string& rest) {
    std::string typed = name, joined = name;
    size_t count = 1;
    for (size_t at = rest.find_first_not_of(" \t\r\v\f"); at != std::string::npos;
         at = rest.find_first_not_of(" \t\r\v\f", at)) {
        size_t end = rest.find_first_of(" \t\r\v\f", at);
        std::string word = rest.substr(at, end == std::string::npos ? end : end - at);
        typed += " " + word;
        joined += word;
        ++count;
        at = end;
    }
    std::string text = "a name is one word, and " + quoted(typed) + " has " + count_text(count) +
                       "; type one, such as " + name;
    if (joined.size() <= kWordMax - 2) text += " or " + joined;
    note(text);
}

void guide_ended_before_name() {
    note("the input ended before a name: nothing was read or saved");
}

void guide_keep_typed() {
    guide.typed.clear();
    append_words(guide.typed, sentence);
}

void guide_not_learnt(bool have_current) {
    std::string typed = quoted(guide.typed);
    std::string first = first_word(guide.typed);
    if (is_help(guide.typed)) {
        note_help();
    } else if (!have_current && (first == "good" || first == "bad")) {
        guide_nothing_talked_about(first == "good" ? "good ." : "bad .");
    } else if (sentence == nullptr && subject_words != nullptr) {
        note("not learnt: no word of " + typed + " is a verb I know");
    } else if (guide.typed.empty()) {
        note("not learnt: there are no words before the sentence's end");
    } else if (count_words(sentence) < 3) {
        note("not learnt: " + typed + " has " + counted(count_words(sentence), "word", "words") +
             "; a statement needs 3 or more");
    } else {
        note("not learnt: " + typed + " starts with the verb " + quoted(first) +
             "; put what it is about first");
    }
}

namespace {
// "learnt: FACT", with the link of the statement's opening.
std::string learnt_text(const FactRef& fact, bool is_new, GuideLink link, const FactRef& previous) {
    std::string text = (is_new ? "learnt: " : "already known: ") + fact_text(fact);
    if (link == kGuideSoLink) {
        text += ", linked as following from " + fact_text(previous);
    } else if (link == kGuideThatIsWhyLink) {
        text += ", linked as the reason for " + fact_text(previous);
    }
    return text;
}
}  // namespace

void guide_learnt(const FactRef& fact, bool is_new, GuideLink link, const FactRef& previous) {
    note(learnt_text(fact, is_new, link, previous));
}

void guide_learnt_facts(const LearntFact* facts, size_t count, GuideLink link,
                        const FactRef& previous) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const LearntFact& learnt = facts[i];
        if (i > 0) text += "; ";
        text += learnt_text(learnt.fact, learnt.is_new, link, previous);
        if (learnt.reason.object != nullptr) {
            text += link == kGuideNoLink ? ", linked" : " and";
            text += " as following from " + fact_text(learnt.reason);
        }
    }
    note(text);
}

void guide_not_cut(bool have_current) {
    std::string first = first_word(guide.typed);
    if (is_help(guide.typed)) {
        note_help();
    } else if (!have_current && (first == "good" || first == "bad")) {
        guide_nothing_talked_about(first == "good" ? "good ." : "bad .");
    } else if (guide.typed.empty()) {
        note("not learnt: there are no words before the sentence's end");
    } else {
        note("not learnt: " + quoted(guide.typed) +
             " has no verb with a subject before it, as in: dogs bark .");
    }
}

namespace {
constexpr size_t kSharingShown = 3;

bool is_pronoun_or_command(const std::string& word) {
    if (pronoun_kind(word.c_str(), kTypedSentence) != kNoPronoun) return true;
    for (const char* special : {".", ",", "?", "!", "^"}) {
        if (word == special) return true;
    }
    return false;
}

std::vector<std::string> words_of(Phrase phrase) {
    std::vector<std::string> words;
    for_each_word(phrase, [&](const char* text) { words.emplace_back(text); });
    return words;
}

// Whether typing `words` and "?" now would print `fact`: nothing in them acts as a
// pronoun or a command, no taught rule takes them, no walk of links does, and the
// first try of the question matches the fact on two parts at least.
bool question_finds(const std::vector<std::string>& words, const FactRef& fact) {
    if (words.empty()) return false;
    for (const std::string& word : words) {
        if (is_pronoun_or_command(word)) return false;
    }
    if (words[0] == "why" || (words.size() > 1 && words[0] == "and" && words[1] == "so")) {
        return false;
    }
    WordList question = nullptr;
    for (const std::string& word : words) append_word(question, word.c_str());
    bool finds = false;
    if (!is_taught_sentence(question)) {
        if (is_question_word(question->text)) remove_first_word(question);
        rewrite_dialogue(question);
        StatementParts parts;
        if (cut_question(question, parts) == 1) {
            int matching = phrase_matches(fact.subject->phrase, ask_phrase(parts.subject)) +
                           phrase_matches(fact.verb->phrase, ask_phrase(parts.verb)) +
                           phrase_matches(fact.object->phrase, ask_phrase(parts.object));
            finds = matching >= 2;
        }
        free_words(parts.subject);
        free_words(parts.verb);
        free_words(parts.object);
    }
    free_words(question);
    return finds;
}

// A question that prints `fact`, which shares `part` with the one asked: "SUBJECT
// VERB ?" or "who VERB OBJECT ?", the one nearer to what was asked first unless it is
// in `told` already; empty when neither would print the fact.
std::string question_finding(const FactRef& fact, SharedPart part,
                             const std::vector<std::string>& told) {
    std::vector<std::string> by_subject = words_of(fact.subject->phrase);
    std::vector<std::string> verb = words_of(fact.verb->phrase);
    by_subject.insert(by_subject.end(), verb.begin(), verb.end());
    std::vector<std::string> by_object = {"who"};
    by_object.insert(by_object.end(), verb.begin(), verb.end());
    std::vector<std::string> object = words_of(fact.object->phrase);
    by_object.insert(by_object.end(), object.begin(), object.end());
    bool object_first = part == kSharedObject;
    std::string found;
    for (const auto* words :
         {object_first ? &by_object : &by_subject, object_first ? &by_subject : &by_object}) {
        if (!question_finds(*words, fact)) continue;
        std::string text;
        for (const std::string& word : *words) text += word + " ";
        text += "?";
        bool new_one = std::find(told.begin(), told.end(), text) == told.end();
        if (new_one) return text;
        if (found.empty()) found = text;
    }
    return found;
}

Phrase shared_phrase(const FactSharingAPart& sharing) {
    switch (sharing.part) {
        case kSharedSubject:
            return sharing.fact.subject->phrase;
        case kSharedVerb:
            return sharing.fact.verb->phrase;
        case kSharedObject:
            break;
    }
    return sharing.fact.object->phrase;
}
}  // namespace

void guide_question_answered(const AskedQuestion& asked) {
    std::string text = "asked: " + asked_text(asked.subject) + " | " + asked_text(asked.verb) +
                       " | " + asked_text(asked.object);
    if (asked.exchanged) {
        text += ", then with subject and object exchanged: " + asked_text(asked.object) + " | " +
                asked_text(asked.verb) + " | " + asked_text(asked.subject);
    }
    note(text);
    if (asked.found) return;
    if (memory == nullptr) {
        note("nothing is known yet: a statement such as john is happy . teaches a fact");
        return;
    }
    std::vector<FactSharingAPart> sharing;
    bool complete =
        find_facts_sharing_a_part(asked.subject, asked.verb, asked.object, sharing, kSharingShown);
    if (sharing.empty()) {
        note(complete ? "no stored fact shares a part with it"
                      : "no stored fact shares two of these three parts");
    } else {
        note(std::string("no stored fact shares two of these three parts; ") +
             (sharing.size() == 1 ? "this one shares one:" : "these share one:"));
        std::vector<std::string> told;
        for (const FactSharingAPart& entry : sharing) {
            std::string shared;
            append_phrase(shared, shared_phrase(entry));
            std::string line = "  " + fact_text(entry.fact) + " shares " + quoted(shared);
            std::string question = question_finding(entry.fact, entry.part, told);
            if (!question.empty()) line += "; ask: " + question;
            told.push_back(question);
            note(line);
        }
    }
    if (guide.hinted_questions) return;
    guide.hinted_questions = true;
    note(
        "a question matches the stored words exactly, letter case included; \"^\" "
        "lists everything known");
}

void guide_english_would_find(const FactRef& fact) {
    note("factchat --natural reads questions as English, and would have found: " + fact_text(fact));
}

void guide_not_understood(bool have_current) {
    if (is_help(guide.typed)) {
        note_help();
    } else if (!have_current && first_word(guide.typed) == "why") {
        guide_nothing_talked_about("why ?");
    } else {
        note("a question needs two words or more besides its question word");
    }
}

void guide_nothing_talked_about(const char* command) {
    const char* what = "judges";
    if (std::strcmp(command, "why ?") == 0) {
        what = "shows the reasons of";
    } else if (std::strcmp(command, "and so ?") == 0) {
        what = "shows what follows from";
    } else if (std::strcmp(command, "!") == 0) {
        what = "shows the number and links of";
    }
    std::string text = quoted(command) + " " + what +
                       " the fact last talked about, and no fact has been talked about yet: "
                       "tell one (john is happy .) or ask for one (who is happy ?)";
    if (std::strcmp(command, "!") == 0) text += "; here \"!\" is a word of the sentence";
    note(text);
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

namespace {
constexpr uint32_t kLinksShown = 5;  // of a longer link list, the first ones are told

// "1 = john | is | happy, 7 = no fact has it"
std::string links_text(LinkSpan links) {
    if (links.count == 0) return "none";
    std::string text;
    for (uint32_t i = 0; i < links.count && i < kLinksShown; ++i) {
        if (i > 0) text += ", ";
        FactRef linked = find_numbered_fact(links.entries[i]);
        text += std::to_string(links.entries[i].value) + " = " +
                (linked.object != nullptr ? fact_text(linked) : "no fact has it");
    }
    if (links.count > kLinksShown) {
        text += ", and " + count_text(links.count - kLinksShown) + " more";
    }
    return text;
}

bool listing_interrupted() {
    if (take_interrupt() == 1) guide.listing_stopped = true;
    return guide.listing_stopped;
}
}  // namespace

void guide_fact_details(const FactRef& fact) {
    uint32_t number = fact.object->number.value;
    note((number != 0 ? "fact number " + std::to_string(number)
                      : std::string("a fact without a number (it gets one when linked)")) +
         ": " + fact_text(fact));
    note("its reasons (why): " + links_text(fact_links(fact.object, kLinkWhy)));
    note("its consequences (so): " + links_text(fact_links(fact.object, kLinkSo)));
}

void guide_list_memory() {
    guide.listing_stopped = false;
    uint64_t listed = list_memory_until(listing_interrupted);
    if (guide.listing_stopped) {
        guide.listing_stopped = false;
        // The listing's lines go out whole; then the "^C" that the terminal showed on
        // the line after them is cleared away.
        console_flush();
        write_terminal(guide.look == kGuideDim ? "\r\x1b[K" : "\r  \r");
        note("Ctrl-C stopped the listing after " + count_text(listed) + " of " +
             counted(count_facts(), "fact", "facts"));
    } else if (memory == nullptr) {
        note("nothing learnt yet");
    } else if (!guide.columns_told) {
        guide.columns_told = true;
        note(
            "columns: subject, (type time) verb phrase, (judged: 0 not, 1 good, 2 bad) "
            "object, the fact's number, its count of reasons (and the first), its count of "
            "consequences (and the first)");
    }
}

void guide_command_interrupted() {
    // The terminal showed "^C" where the command's output stopped.
    console_print("\n");
    note("Ctrl-C stopped the command; the conversation goes on");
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

void guide_not_read(const char* name, const char* reason) {
    note("nothing learnt: " + quoted(name) +
         " cannot be read: " + (reason != nullptr ? reason : "it changed while it was opened"));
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
            count_text(counts.new_facts) + " new)";
    // Cut by grammar a sentence gives a fact a clause.
    if (cut_by_grammar) text += " from " + counted(counts.sentences, "sentence", "sentences");
    text += ", " + counted(counts.not_understood, "sentence", "sentences") + " not understood, " +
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

void guide_after_shut_down(bool saved, const char* also_unsaved) {
    char directory[4096];
    std::string where = getcwd(directory, sizeof directory) != nullptr ? directory : ".";
    std::string what =
        counted(guide.facts_to_save, "fact", "facts") + " and " +
        counted(guide.answers_to_save + guide.commands_to_save, "taught rule", "taught rules");
    std::string text = std::string(saved ? "saved " : "could not save all of ") + what + " in " +
                       where + " (" + kMemoryFile + ", " + kAnswersFile + ", " + kCommandsFile +
                       ")";
    if (also_unsaved != nullptr) text += std::string("; could not save ") + also_unsaved;
    note(text);
}
