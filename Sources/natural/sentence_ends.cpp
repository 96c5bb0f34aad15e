// Sentence ends in a text read by its grammar. A decision looks at the period's
// own word and at the first letters of the word after it, within a fixed reach,
// so that a text copied block by block is expanded as it is whole.
#include "sentence_ends.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

bool is_space(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == '\0';
}
bool is_upper(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z';
}
bool is_lower(unsigned char byte) {
    return byte >= 'a' && byte <= 'z';
}
bool is_digit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}
bool is_letter(unsigned char byte) {
    return is_upper(byte) || is_lower(byte);
}

// Whether the bytes at `p` start a mark of UTF-8's general punctuation (dashes,
// curly quotes, the ellipsis): E2 80 xx.
bool is_wide_mark(const char* p, const char* end) {
    return end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xE2 &&
           static_cast<unsigned char>(p[1]) == 0x80;
}

// Whether the bytes at `p` start a letter, a digit or a character beyond ASCII
// other than a mark: a period just before them is inside a word.
bool starts_word(const char* p, const char* end) {
    unsigned char byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) return is_letter(byte) || is_digit(byte);
    return !is_wide_mark(p, end);
}

// The bytes after the quotes and brackets from `p` on that are among `marks` or
// are the curly quote (U+2018 to U+201D) whose last byte is `single` or `double_`.
const char* skip_marks(const char* p, const char* end, const char* marks, unsigned char single,
                       unsigned char double_) {
    for (;;) {
        if (p < end && std::strchr(marks, *p) != nullptr && *p != '\0') {
            ++p;
        } else if (is_wide_mark(p, end) && (static_cast<unsigned char>(p[2]) == single ||
                                            static_cast<unsigned char>(p[2]) == double_)) {
            p += 3;
        } else {
            return p;
        }
    }
}

// The bytes after closing quotes and brackets from `p` on (’ and ” among them).
const char* skip_closing(const char* p, const char* end) {
    return skip_marks(p, end, "\"')]}", 0x99, 0x9D);
}

// The bytes after white space from `p` on.
const char* skip_spaces(const char* p, const char* end) {
    while (p < end && is_space(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// The bytes after opening quotes and brackets from `p` on (‘ and “ among them).
const char* skip_opening(const char* p, const char* end) {
    return skip_marks(p, end, "\"'([{`", 0x98, 0x9C);
}

// Up to eight letters in lower case, packed into a number: a word's key in the
// tables below. 0 when the bytes are not all letters or are more than eight.
uint64_t letters_key(const char* text, size_t length) {
    if (length == 0 || length > 8) return 0;
    uint64_t key = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (!is_letter(byte)) return 0;
        key = key << 8 | static_cast<unsigned char>(byte | 0x20);
    }
    return key;
}

uint64_t letters_key(const char* text) {
    return letters_key(text, std::strlen(text));
}

// What an abbreviation does to the period after it.
enum AbbreviationKind : uint8_t {
    kTitle,    // stands before a name: ends nothing before a word
    kNameEnd,  // may end a name or a list: ends a sentence before a capital
    kInside,   // used inside a sentence: before a capital, ends one only when
               // the word there opens sentences
    kNotAbbreviation,
};

struct Abbreviation {
    uint64_t key;
    AbbreviationKind kind;
    bool any_case;  // counts in lower case too: it is no English word
};

struct AbbreviationTable {
    std::vector<Abbreviation> entries;  // by key
};

const AbbreviationTable& abbreviations() {
    static const AbbreviationTable table = [] {
        AbbreviationTable made;
        auto add = [&](AbbreviationKind kind, bool any_case,
                       std::initializer_list<const char*> words) {
            for (const char* word : words)
                made.entries.push_back({letters_key(word), kind, any_case});
        };
        add(kTitle, true, {"mr", "mrs", "ms", "messrs", "dr", "drs", "prof"});
        add(kTitle, false, {"mmes", "rev", "fr",   "gen",  "gov",  "govs", "sen",  "sens", "rep",
                            "reps", "col", "capt", "cmdr", "lt",   "sgt",  "cpl",  "maj",  "adm",
                            "brig", "hon", "pres", "supt", "insp", "mme",  "mlle", "mt",   "ft"});
        add(kNameEnd, true,
            {"etc", "inc", "corp", "co", "cos", "ltd", "plc", "llc", "jr", "sr", "bros", "esq",
             "al"});
        add(kInside, true,
            {"vs",   "approx", "dept", "esp",  "cf",   "viz",   "pp",    "vol", "vols",
             "nos",  "jan",    "feb",  "apr",  "jun",  "jul",   "aug",   "sep", "sept",
             "oct",  "nov",    "dec",  "tue",  "tues", "thu",   "thurs", "fri", "st",
             "ave",  "blvd",   "assn", "univ", "govt", "calif", "conn",  "fla", "ariz",
             "colo", "okla",   "tenn", "minn", "mich", "wis",   "wyo",   "nev", "neb",
             "ala",  "ark",    "kan",  "kans", "ky",   "md",    "tex",   "vt",  "mont"});
        add(kInside, false,
            {"no",   "mar", "mon", "wed", "sat", "sun", "est", "fig", "figs", "ca",   "rd", "mass",
             "miss", "ill", "ind", "la",  "mo",  "ore", "pa",  "va",  "del",  "wash", "ga"});
        std::sort(made.entries.begin(), made.entries.end(),
                  [](const Abbreviation& a, const Abbreviation& b) { return a.key < b.key; });
        return made;
    }();
    return table;
}

// Words that open sentences far more often than they go on a name.
const std::vector<uint64_t>& sentence_openers() {
    static const std::vector<uint64_t> keys = [] {
        std::vector<uint64_t> made;
        for (const char* word :
             {"a",      "an",      "the",   "this",  "that",    "these",    "those",  "he",
              "she",    "it",      "they",  "we",    "you",     "i",        "his",    "her",
              "its",    "their",   "our",   "my",    "your",    "there",    "here",   "but",
              "and",    "or",      "so",    "yet",   "if",      "when",     "while",  "after",
              "before", "as",      "at",    "in",    "on",      "by",       "for",    "from",
              "to",     "with",    "of",    "since", "because", "although", "though", "however",
              "then",   "now",     "today", "also",  "still",   "some",     "many",   "most",
              "all",    "both",    "each",  "every", "no",      "not",      "what",   "who",
              "which",  "where",   "why",   "how",   "such",    "another",  "during", "under",
              "over",   "instead", "thus",  "later", "one",     "last",     "next",   "other"})
            made.push_back(letters_key(word));
        std::sort(made.begin(), made.end());
        return made;
    }();
    return keys;
}

// The kind of the abbreviation `word` is (its period left out), or kNotAbbreviation.
AbbreviationKind abbreviation_kind(const char* word, size_t length) {
    uint64_t key = letters_key(word, length);
    if (key == 0) return kNotAbbreviation;
    const std::vector<Abbreviation>& entries = abbreviations().entries;
    auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                  [](const Abbreviation& a, uint64_t k) { return a.key < k; });
    if (found == entries.end() || found->key != key) return kNotAbbreviation;
    bool capital = is_upper(static_cast<unsigned char>(word[0]));
    if (!found->any_case && !capital) return kNotAbbreviation;
    // A title written in lower case is read as an abbreviation inside a sentence.
    if (found->kind == kTitle && !capital) return kInside;
    return found->kind;
}

// Whether the letters from `word` on, up to the first byte that is no letter, are
// a word that opens sentences.
bool opens_sentence(const char* word, const char* end) {
    const char* stop = word;
    while (stop < end && is_letter(static_cast<unsigned char>(*stop))) ++stop;
    uint64_t key = letters_key(word, static_cast<size_t>(stop - word));
    const std::vector<uint64_t>& keys = sentence_openers();
    return key != 0 && std::binary_search(keys.begin(), keys.end(), key);
}

// What comes after a period, as far as the decision cares.
enum Following { kNothing, kLower, kCapital, kDigit };  // kLower: also what joins on

Following following_at(const char* p, const char* end) {
    if (p == end) return kNothing;
    unsigned char byte = static_cast<unsigned char>(*p);
    if (is_upper(byte)) return kCapital;
    if (is_lower(byte)) return kLower;
    if (is_digit(byte)) return kDigit;
    // A dash or "&" joins what stands on its sides ("U.S. - Japan", "Co. & Sons").
    if (byte == '-' || byte == '&') return kLower;
    if (is_wide_mark(p, end)) {
        unsigned char third = static_cast<unsigned char>(p[2]);
        return third >= 0x93 && third <= 0x95 ? kLower : kNothing;  // en and em dashes
    }
    if (byte < 0x80) return kNothing;
    // Latin-1's capitals (C3 80 to C3 9E, but the sign of multiplication)
    unsigned char second = end - p >= 2 ? static_cast<unsigned char>(p[1]) : 0;
    if (byte == 0xC3 && second >= 0x80 && second <= 0x9E && second != 0x97) return kCapital;
    return kLower;
}

// Expands [from, end) of the text that starts at `begin` into `out`; unless
// `whole`, stops before the first period whose reach passes `end`. Gives the first
// byte not expanded.
const char* expand_from(const char* begin, const char* from, const char* end, bool whole,
                        char*& out) {
    const char* copied = from;  // the bytes before it are written
    const char* p = from;
    while (const void* found = std::memchr(p, '.', static_cast<size_t>(end - p))) {
        const char* period = static_cast<const char*>(found);
        if (!whole && static_cast<size_t>(end - period) <= kPeriodReach) {
            end = period;
            break;
        }
        PeriodReading reading = read_period(begin, period, end);
        if (reading != kInsideSentence) {
            // An abbreviation's period stays in its word, and one of its own follows.
            size_t before = static_cast<size_t>(period - copied) + (reading == kAbbreviationAndEnd);
            std::memcpy(out, copied, before);
            std::memcpy(out + before, "\n.\n", 3);
            out += before + 3;
            copied = period + 1;
        }
        p = period + 1;
    }
    std::memcpy(out, copied, static_cast<size_t>(end - copied));
    out += end - copied;
    return end;
}

}  // namespace

PeriodReading read_period(const char* begin, const char* period, const char* end) {
    const char* low =
        static_cast<size_t>(period - begin) > kPeriodReach ? period - kPeriodReach : begin;
    const char* high =
        static_cast<size_t>(end - period) > kPeriodReach ? period + kPeriodReach + 1 : end;
    const char* row_start = period;
    while (row_start > low && row_start[-1] == '.') --row_start;
    const char* row_end = period + 1;
    while (row_end < high && *row_end == '.') ++row_end;
    const char* after = skip_closing(row_end, high);
    if (after < high && starts_word(after, high)) return kInsideSentence;
    const char* next = skip_spaces(after, high);
    // A mark that would end or part the sentence itself, or a period standing alone
    // after an abbreviation's: the sentence goes on up to it.
    if (next < high && std::strchr(",;:.?!", *next) != nullptr && *next != '\0')
        return kInsideSentence;
    for (const char* opened = next;
         (next = skip_spaces(skip_opening(opened, high), high)) != opened;)
        opened = next;
    Following following = following_at(next, high);

    const char* word = row_start;
    while (word > low && !is_space(static_cast<unsigned char>(word[-1]))) --word;
    word = skip_opening(word, row_start);
    const size_t length = static_cast<size_t>(row_start - word);
    if (row_end - row_start > 1) {
        bool goes_on = length == 0 && (following == kLower || following == kDigit);
        return goes_on ? kInsideSentence : kSentenceEnd;
    }
    if (length == 0) return kSentenceEnd;

    bool letters = false;
    bool inner_period = false;
    for (const char* p = word; p < row_start; ++p) {
        letters = letters || is_letter(static_cast<unsigned char>(*p));
        inner_period = inner_period || *p == '.';
    }
    bool initial = length == 1 && is_upper(static_cast<unsigned char>(*word)) && *word != 'I';
    AbbreviationKind kind = letters && inner_period ? kInside : abbreviation_kind(word, length);
    if (initial) kind = kInside;
    bool ends = true;
    switch (kind) {
        case kNotAbbreviation:
            return kSentenceEnd;
        case kTitle:
            ends = following == kNothing;
            break;
        case kNameEnd:
            ends = following == kNothing || following == kCapital;
            break;
        case kInside:
            ends = following == kNothing || (following == kCapital && opens_sentence(next, high));
            break;
    }
    // An initial that ends a sentence is read as a word ("plan B."), an abbreviation
    // keeps its period.
    if (!ends) return kInsideSentence;
    return initial ? kSentenceEnd : kAbbreviationAndEnd;
}

char* expand_sentence_ends(const char* text, size_t size, char* out) {
    expand_from(text, text, text + size, true, out);
    return out;
}

char* expand_block(SentenceEndStream& stream, const char* block, size_t size, char* out) {
    std::vector<char>& held = stream.held;
    held.insert(held.end(), block, block + size);
    if (held.empty()) return out;
    const char* begin = held.data();
    const char* stop = expand_from(begin, begin + stream.written, begin + held.size(), false, out);
    // Kept: the bytes from the first one not expanded on, and the reach before it.
    size_t expanded = static_cast<size_t>(stop - begin);
    size_t dropped = expanded > kPeriodReach ? expanded - kPeriodReach : 0;
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(dropped));
    stream.written = expanded - dropped;
    return out;
}

char* finish_expansion(SentenceEndStream& stream, char* out) {
    if (stream.held.empty()) return out;
    const char* begin = stream.held.data();
    expand_from(begin, begin + stream.written, begin + stream.held.size(), true, out);
    stream.held.clear();
    stream.written = 0;
    return out;
}
