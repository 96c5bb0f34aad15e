// Part-of-speech tagging: loading "tags.ia", guessing the tags of words it does not
// list, and applying its contextual rules left to right, each rule seeing the tags
// already corrected before it.
#include "natural/word_tagger.h"

#include <cstring>

#include "analysis/verb_lexicon.h"
#include "io/data_files.h"
#include "io/file_names.h"
#include "io/markers.h"
#include "io/token_reader.h"

std::string installed_tags_file;

namespace {

constexpr const char* kTagNames[kTagCount] = {
    "NN", "NNS", "NNP", "NNPS", "VB",  "VBP", "VBZ", "VBD", "VBN", "VBG",  "MD",
    "JJ", "JJR", "JJS", "RB",   "RBR", "RBS", "DT",  "PDT", "PRP", "PRP$", "POS",
    "IN", "RP",  "TO",  "WDT",  "WP",  "WP$", "WRB", "EX",  "CC",  "CD",   "UH",
    "FW", "SYM", "LS",  ",",    ".",   ":",   "$",   "#",   "\"",  "(",    ")",
};

// The contexts a rule can ask about: neighbours' tags (T) or words (W), in the
// order of the rule's arguments.
enum Template : uint8_t {
    kPrevTag,
    kNextTag,
    kPrev2Tag,
    kNext2Tag,
    kPrev1Or2Tag,
    kNext1Or2Tag,
    kPrev1Or2Or3Tag,
    kNext1Or2Or3Tag,
    kSurroundTag,
    kPrevBigram,
    kNextBigram,
    kPrevBigramNextTag,
    kPrevWord,
    kNextWord,
    kPrev2Word,
    kNext2Word,
    kPrev1Or2Word,
    kNext1Or2Word,
    kCurrentWord,
    kStartWord,
    kEnd,
    kWordPrevTag,
    kWordNextTag,
    kWordPrevWord,
    kWordNextWord,
    kPrevWordPrevTag,
    kPrev2Words,
    kTemplateCount
};

struct TemplateInfo {
    const char* name;
    const char* arguments;  // "T" a tag, "W" a word, in order
};
constexpr TemplateInfo kTemplates[kTemplateCount] = {
    {"PREVTAG", "T"},        {"NEXTTAG", "T"},        {"PREV2TAG", "T"},
    {"NEXT2TAG", "T"},       {"PREV1OR2TAG", "T"},    {"NEXT1OR2TAG", "T"},
    {"PREV1OR2OR3TAG", "T"}, {"NEXT1OR2OR3TAG", "T"}, {"SURROUNDTAG", "TT"},
    {"PREVBIGRAM", "TT"},    {"NEXTBIGRAM", "TT"},    {"PREVBIGRAMNEXTTAG", "TTT"},
    {"PREVWD", "W"},         {"NEXTWD", "W"},         {"PREV2WD", "W"},
    {"NEXT2WD", "W"},        {"PREV1OR2WD", "W"},     {"NEXT1OR2WD", "W"},
    {"CURWD", "W"},          {"STARTWD", "W"},        {"END", ""},
    {"WDPREVTAG", "WT"},     {"WDNEXTTAG", "WT"},     {"WDPREVWD", "WW"},
    {"WDNEXTWD", "WW"},      {"PREVWDPREVTAG", "WT"}, {"PREV2WDS", "WW"},
};

// An argument of a rule: a tag, or a word by its hash and text.
// A word that rules name; tokens and rules refer to it by its number (from 1).
struct RuleWord {
    uint32_t hash;
    char text[kWordMax + 1];
};

// An argument of a rule: a tag, or a word by its number.
struct Argument {
    PartOfSpeech tag = kTagCount;
    uint16_t word = 0;
};

struct Rule {
    PartOfSpeech from;
    PartOfSpeech to;
    Template context;
    bool check;  // the new tag must be one the data gives the word, if it knows it
    Argument arguments[3];
    // The tag the word before must have when the template asks for one, else
    // kTagCount: most rules ask that, and it rules them out at once.
    PartOfSpeech before;
};

// The tag that the rule's template asks of the word before, or kTagCount.
PartOfSpeech tag_asked_before(const Rule& rule) {
    switch (rule.context) {
        case kPrevTag:
        case kSurroundTag:
            return rule.arguments[0].tag;
        case kPrevBigram:
        case kPrevBigramNextTag:
        case kWordPrevTag:
        case kPrevWordPrevTag:
            return rule.arguments[1].tag;
        default:
            return kTagCount;
    }
}

// Whether the rule asks about the word it changes, as its first argument: such rules
// are tried only on tokens of that word.
bool names_own_word(Template context) {
    switch (context) {
        case kCurrentWord:
        case kStartWord:
        case kWordPrevTag:
        case kWordNextTag:
        case kWordPrevWord:
        case kWordNextWord:
            return true;
        default:
            return false;
    }
}

// A word of the data: its text (in `texts`), its hash and its tags.
struct Entry {
    uint32_t hash;
    uint32_t text;  // offset in `texts`; 0 marks a free slot
    uint8_t length;
    uint8_t count;
    PartOfSpeech tags[4];
};

struct TagData {
    std::vector<Entry> table;  // open addressing, size a power of two
    std::vector<char> texts;
    size_t words = 0;
    std::vector<Rule> rules;
    // Rules by the tag they change, each list in file order, without those that name
    // their own word; those are listed by that word, in file order too.
    std::vector<uint32_t> rules_from[kTagCount];
    std::vector<RuleWord> rule_words;                  // word n at n - 1
    std::vector<std::vector<uint32_t>> rules_of_word;  // by word number - 1
    std::vector<uint16_t> word_slots;                  // open addressing: word numbers, 0 free
};
TagData data;

constexpr size_t kWordsMax = 4000000;
constexpr size_t kRulesMax = 100000;

uint32_t hash_bytes(const char* bytes, size_t length) {
    uint32_t hash = kWordHashStart;
    for (size_t i = 0; i < length; ++i)
        hash = word_hash_step(hash, static_cast<unsigned char>(bytes[i]));
    return hash;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

uint32_t hash_lower(const char* bytes, size_t length) {
    uint32_t hash = kWordHashStart;
    for (size_t i = 0; i < length; ++i)
        hash = word_hash_step(hash, static_cast<unsigned char>(lower(bytes[i])));
    return hash;
}

const Entry* find_entry(const char* bytes, size_t length, uint32_t hash) {
    if (data.table.empty()) return nullptr;
    size_t mask = data.table.size() - 1;
    for (size_t i = hash & mask; data.table[i].text != 0; i = (i + 1) & mask) {
        const Entry& entry = data.table[i];
        if (entry.hash == hash && entry.length == length &&
            std::memcmp(&data.texts[entry.text], bytes, length) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

void grow_table() {
    std::vector<Entry> old;
    old.swap(data.table);
    data.table.assign(old.empty() ? 1 << 16 : old.size() * 2, Entry{});
    size_t mask = data.table.size() - 1;
    for (const Entry& entry : old) {
        if (entry.text == 0) continue;
        size_t i = entry.hash & mask;
        while (data.table[i].text != 0) i = (i + 1) & mask;
        data.table[i] = entry;
    }
}

// Adds a word, or gives its tags anew when it is there already.
void add_entry(const char* text, size_t length, const PartOfSpeech* tags, uint8_t count) {
    if ((data.words + 1) * 3 > data.table.size() * 2) grow_table();
    uint32_t hash = hash_bytes(text, length);
    size_t mask = data.table.size() - 1;
    size_t i = hash & mask;
    for (; data.table[i].text != 0; i = (i + 1) & mask) {
        Entry& entry = data.table[i];
        if (entry.hash == hash && entry.length == length &&
            std::memcmp(&data.texts[entry.text], text, length) == 0) {
            break;
        }
    }
    Entry& entry = data.table[i];
    if (entry.text == 0) {
        entry.hash = hash;
        entry.text = static_cast<uint32_t>(data.texts.size());
        entry.length = static_cast<uint8_t>(length);
        data.texts.insert(data.texts.end(), text, text + length);
        ++data.words;
    }
    entry.count = count;
    for (uint8_t k = 0; k < 4; ++k) entry.tags[k] = k < count ? tags[k] : kTagCount;
}

// Reads "VB|NN|VBP" into up to four tags; false for an empty list, an unknown tag
// or more than four.
bool parse_tag_list(const char* text, PartOfSpeech* tags, uint8_t& count) {
    count = 0;
    char name[kWordMax + 1];
    for (const char* p = text;;) {
        const char* end = std::strchr(p, '|');
        size_t length = end == nullptr ? std::strlen(p) : static_cast<size_t>(end - p);
        if (length == 0 || length > kWordMax || count == 4) return false;
        std::memcpy(name, p, length);
        name[length] = '\0';
        PartOfSpeech tag = tag_of_name(name);
        if (tag == kTagCount) return false;
        tags[count++] = tag;
        if (end == nullptr) return true;
        p = end + 1;
    }
}

// Reads one token of at most a word's length; false at the end of the input, and
// `too_long` when it was longer.
bool next_token(Input& input, char (&token)[kWordMax + 1], bool& too_long) {
    int64_t length = read_token(input, token, sizeof token);
    if (length < 0) return false;
    too_long = length > kWordMax;
    return true;
}

constexpr size_t kWordSlots = 1 << 16;

// The number of a rule word (lower case), 0 for none.
uint16_t find_rule_word(uint32_t hash, const char* text, size_t length, bool fold) {
    if (data.word_slots.empty()) return 0;
    for (size_t i = hash & (kWordSlots - 1); data.word_slots[i] != 0;
         i = (i + 1) & (kWordSlots - 1)) {
        const RuleWord& word = data.rule_words[data.word_slots[i] - 1];
        if (word.hash != hash || word.text[length] != '\0') continue;
        size_t k = 0;
        while (k < length && (fold ? lower(text[k]) : text[k]) == word.text[k]) ++k;
        if (k == length) return data.word_slots[i];
    }
    return 0;
}

// The number of a rule word, added when new; 0 when no more fit.
uint16_t rule_word(const char* text) {
    char folded[kWordMax + 1] = {};
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) folded[i] = lower(text[i]);
    uint32_t hash = hash_bytes(folded, length);
    uint16_t known = find_rule_word(hash, folded, length, false);
    if (known != 0) return known;
    if (data.rule_words.size() + 1 >= kWordSlots / 2) return 0;
    if (data.word_slots.empty()) data.word_slots.assign(kWordSlots, 0);
    RuleWord word{};
    word.hash = hash;
    std::memcpy(word.text, folded, length);
    data.rule_words.push_back(word);
    data.rules_of_word.emplace_back();
    uint16_t number = static_cast<uint16_t>(data.rule_words.size());
    size_t i = hash & (kWordSlots - 1);
    while (data.word_slots[i] != 0) i = (i + 1) & (kWordSlots - 1);
    data.word_slots[i] = number;
    return number;
}

bool parse_argument(const char* text, char kind, Argument& argument) {
    if (kind == 'T') {
        argument.tag = tag_of_name(text);
        return argument.tag != kTagCount;
    }
    argument.word = rule_word(text);
    return argument.word != 0;
}

// Reads the rules section: seven tokens a rule. Gives false when it was damaged.
bool read_rules(Input& input) {
    bool whole = true;
    char field[7][kWordMax + 1];
    while (data.rules.size() < kRulesMax) {
        bool too_long = false, any_too_long = false;
        if (!next_token(input, field[0], too_long)) return false;  // no end marker
        if (is_token(field[0], MARK_END)) return whole;
        any_too_long = too_long;
        for (int k = 1; k < 7; ++k) {
            if (!next_token(input, field[k], too_long)) return false;
            any_too_long = any_too_long || too_long;
        }
        Rule rule{};
        rule.from = tag_of_name(field[0]);
        rule.to = tag_of_name(field[1]);
        int context = 0;
        while (context < kTemplateCount && std::strcmp(kTemplates[context].name, field[2]) != 0)
            ++context;
        bool ok = !any_too_long && rule.from != kTagCount && rule.to != kTagCount &&
                  context < kTemplateCount &&
                  (is_token(field[6], "check") || is_token(field[6], "-"));
        if (ok) {
            rule.context = static_cast<Template>(context);
            rule.check = is_token(field[6], "check");
            const char* kinds = kTemplates[context].arguments;
            for (int k = 0; k < 3; ++k) {
                if (kinds[k] == '\0') {
                    ok = ok && is_token(field[3 + k], "-");
                    for (int rest = k + 1; rest < 3; ++rest)
                        ok = ok && is_token(field[3 + rest], "-");
                    break;
                }
                ok = ok && parse_argument(field[3 + k], kinds[k], rule.arguments[k]);
            }
        }
        if (!ok) {
            whole = false;
            continue;
        }
        rule.before = tag_asked_before(rule);
        uint32_t index = static_cast<uint32_t>(data.rules.size());
        if (names_own_word(rule.context)) {
            data.rules_of_word[rule.arguments[0].word - 1].push_back(index);
        } else {
            data.rules_from[rule.from].push_back(index);
        }
        data.rules.push_back(rule);
    }
    return false;
}

// Reads the words section; gives false when it was damaged, `ended` when its end
// marker came.
bool read_words(Input& input, bool& ended) {
    bool whole = true;
    ended = false;
    char word[kWordMax + 1];
    char tags[kWordMax + 1];
    while (data.words < kWordsMax) {
        bool word_too_long = false, tags_too_long = false;
        if (!next_token(input, word, word_too_long)) return false;
        if (is_token(word, MARK_END)) {
            ended = true;
            return whole;
        }
        if (!next_token(input, tags, tags_too_long)) return false;
        PartOfSpeech list[4];
        uint8_t count = 0;
        if (word_too_long || tags_too_long || !parse_tag_list(tags, list, count)) {
            whole = false;
            continue;
        }
        add_entry(word, std::strlen(word), list, count);
    }
    return false;
}

bool tag_in(const Token& token, PartOfSpeech tag) {
    for (uint8_t k = 0; k < token.known_tags; ++k) {
        if (token.tags[k] == tag) return true;
    }
    return false;
}

// Whether token i's text is the rule argument's word; false outside the sentence.
bool word_at(const std::vector<Token>& tokens, size_t count, ptrdiff_t i, const Argument& word) {
    if (i < 0 || static_cast<size_t>(i) >= count) return false;
    return tokens[static_cast<size_t>(i)].rule_word == word.word;
}

bool tag_at(const std::vector<Token>& tokens, size_t count, ptrdiff_t i, PartOfSpeech tag) {
    return i >= 0 && static_cast<size_t>(i) < count && tokens[static_cast<size_t>(i)].tag == tag;
}

bool rule_holds(const Rule& rule, const std::vector<Token>& tokens, size_t count, ptrdiff_t i) {
    const Argument* a = rule.arguments;
    auto tag = [&](ptrdiff_t at, int k) { return tag_at(tokens, count, at, a[k].tag); };
    auto word = [&](ptrdiff_t at, int k) { return word_at(tokens, count, at, a[k]); };
    switch (rule.context) {
        case kPrevTag:
            return tag(i - 1, 0);
        case kNextTag:
            return tag(i + 1, 0);
        case kPrev2Tag:
            return tag(i - 2, 0);
        case kNext2Tag:
            return tag(i + 2, 0);
        case kPrev1Or2Tag:
            return tag(i - 1, 0) || tag(i - 2, 0);
        case kNext1Or2Tag:
            return tag(i + 1, 0) || tag(i + 2, 0);
        case kPrev1Or2Or3Tag:
            return tag(i - 1, 0) || tag(i - 2, 0) || tag(i - 3, 0);
        case kNext1Or2Or3Tag:
            return tag(i + 1, 0) || tag(i + 2, 0) || tag(i + 3, 0);
        case kSurroundTag:
            return tag(i - 1, 0) && tag(i + 1, 1);
        case kPrevBigram:
            return tag(i - 2, 0) && tag(i - 1, 1);
        case kNextBigram:
            return tag(i + 1, 0) && tag(i + 2, 1);
        case kPrevBigramNextTag:
            return tag(i - 2, 0) && tag(i - 1, 1) && tag(i + 1, 2);
        case kPrevWord:
            return word(i - 1, 0);
        case kNextWord:
            return word(i + 1, 0);
        case kPrev2Word:
            return word(i - 2, 0);
        case kNext2Word:
            return word(i + 2, 0);
        case kPrev1Or2Word:
            return word(i - 1, 0) || word(i - 2, 0);
        case kNext1Or2Word:
            return word(i + 1, 0) || word(i + 2, 0);
        case kCurrentWord:
            return word(i, 0);
        case kStartWord:
            return i == 0 && word(i, 0);
        case kEnd:
            return static_cast<size_t>(i) + 1 == count;
        case kWordPrevTag:
            return word(i, 0) && tag(i - 1, 1);
        case kWordNextTag:
            return word(i, 0) && tag(i + 1, 1);
        case kWordPrevWord:
            return word(i, 0) && word(i - 1, 1);
        case kWordNextWord:
            return word(i, 0) && word(i + 1, 1);
        case kPrevWordPrevTag:
            return word(i - 1, 0) && tag(i - 1, 1);
        case kPrev2Words:
            return word(i - 1, 0) && word(i - 2, 1);
        case kTemplateCount:
            break;
    }
    return false;
}

bool ends_with(const char* text, size_t length, const char* suffix) {
    size_t n = std::strlen(suffix);
    return length >= n && std::memcmp(text + length - n, suffix, n) == 0;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Words that carry "is" or "has" after "'s" rather than a possessive.
bool is_pronoun_contraction(const char* text, size_t stem) {
    static const char* const kPronouns[] = {"he",  "she",   "it",   "that", "there", "what",
                                            "who", "where", "here", "how",  "let"};
    for (const char* pronoun : kPronouns) {
        size_t n = std::strlen(pronoun);
        if (n != stem) continue;
        size_t i = 0;
        while (i < n && lower(text[i]) == pronoun[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// The tag of a word the data does not list, from its form: a number, a name, a
// possessive, a verb form of the verb lexicon, or its ending.
PartOfSpeech guess_tag(const Token& token, bool first) {
    const char* text = token.word->text;
    size_t length = token.length;
    if (is_digit(text[0]) ||
        ((text[0] == '-' || text[0] == '+') && length > 1 && is_digit(text[1]))) {
        return kCD;
    }
    size_t apostrophe = length;
    if (ends_with(text, length, "'s")) apostrophe = length - 2;
    if (ends_with(text, length, "\xE2\x80\x99s")) apostrophe = length - 4;
    if (apostrophe < length && apostrophe > 0) {
        return is_pronoun_contraction(text, apostrophe) ? kPRP : kPRPS;
    }
    if (length > 2 && ends_with(text, length, "s'")) return kPRPS;
    if (!first && text[0] >= 'A' && text[0] <= 'Z') return kNNP;
    if (token.length == std::strlen(text)) {
        int i = verb_index(token.word);
        if (i != 0) {
            switch (verb_time[i]) {
                case 1:
                    return kVBD;
                case 2:
                    return kMD;
                case kTimeInSubject:
                    return ends_with(text, length, "ing") ? kVBG : kVBN;
                default:
                    return text[length - 1] == 's' ? kVBZ : kVBP;
            }
        }
    }
    // A long word in "-ly" opening the sentence is mostly an adverb ("Historically"),
    // a shorter one as often a name ("Kelly").
    if (first && length >= 8 && ends_with(text, length, "ly")) return kRB;
    if (first && text[0] >= 'A' && text[0] <= 'Z') return kNNP;
    if (length > 4 && ends_with(text, length, "ing")) return kVBG;
    if (length > 3 && ends_with(text, length, "ed")) return kVBD;
    if (length > 3 && ends_with(text, length, "ly")) return kRB;
    static const char* const kAdjectiveEndings[] = {"able", "ible", "ful", "ous", "ive",
                                                    "less", "ic",   "al",  "ish"};
    for (const char* ending : kAdjectiveEndings) {
        if (length > std::strlen(ending) + 2 && ends_with(text, length, ending)) return kJJ;
    }
    if (length > 3 && text[length - 1] == 's' && text[length - 2] != 's') return kNNS;
    return kNN;
}

// Sets the token's tags from the data or from its form.
void initial_tags(Token& token, bool first, const Word* name) {
    const char* text = token.word->text;
    token.known_tags = 0;
    if (name != nullptr && !token.mark && token.length == std::strlen(text) &&
        same_word(token.word, name)) {
        token.tag = kPRP;
        return;
    }
    const Entry* entry = find_entry(text, token.length, hash_bytes(text, token.length));
    if (entry == nullptr && text[0] >= 'A' && text[0] <= 'Z') {
        char lowered[kWordMax + 1];
        for (size_t i = 0; i < token.length; ++i) lowered[i] = lower(text[i]);
        entry = find_entry(lowered, token.length, token.hash);
        // Inside a sentence a capital word that the data lists only in lower case is
        // mostly a name.
        if (entry != nullptr && !first) entry = nullptr;
    }
    if (entry == nullptr) {
        token.tag = guess_tag(token, first);
        return;
    }
    token.known_tags = entry->count;
    for (uint8_t k = 0; k < 4; ++k) token.tags[k] = entry->tags[k];
    token.tag = entry->tags[0];
}

void apply_rules(std::vector<Token>& tokens) {
    size_t count = tokens.size();
    static const std::vector<uint32_t> kNoRules;
    for (size_t i = 0; i < count; ++i) {
        Token& token = tokens[i];
        if (token.mark) continue;
        const PartOfSpeech before = i > 0 ? tokens[i - 1].tag : kTagCount;
        const std::vector<uint32_t>& own =
            token.rule_word == 0 ? kNoRules : data.rules_of_word[token.rule_word - 1];
        // The rules for the token's tag, in file order: those for any word merged with
        // those for its own; once one changes the tag, the later rules for the new tag
        // are tried.
        uint32_t after = 0;
        for (;;) {
            const std::vector<uint32_t>& general = data.rules_from[token.tag];
            auto g = general.begin();
            auto o = own.begin();
            bool changed = false;
            while (g != general.end() || o != own.end()) {
                uint32_t index;
                if (o == own.end() || (g != general.end() && *g < *o)) {
                    index = *g++;
                } else {
                    index = *o++;
                }
                if (index < after) continue;
                const Rule& rule = data.rules[index];
                if (rule.from != token.tag) continue;
                if (rule.before != kTagCount && rule.before != before) continue;
                if (rule.check && token.known_tags > 0 && !tag_in(token, rule.to)) continue;
                if (!rule_holds(rule, tokens, count, static_cast<ptrdiff_t>(i))) continue;
                token.tag = rule.to;
                after = index + 1;
                changed = true;
                break;
            }
            if (!changed) break;
        }
    }
}

PartOfSpeech mark_tag(char mark) {
    return mark == ',' ? kComma : kColon;
}

}  // namespace

const char* tag_name(PartOfSpeech tag) {
    return tag < kTagCount ? kTagNames[tag] : "?";
}

PartOfSpeech tag_of_name(const char* name) {
    for (int tag = 0; tag < kTagCount; ++tag) {
        if (std::strcmp(kTagNames[tag], name) == 0) return static_cast<PartOfSpeech>(tag);
    }
    return kTagCount;
}

void free_tags() {
    data.table.clear();
    data.texts.clear();
    data.words = 0;
    data.rules.clear();
    for (std::vector<uint32_t>& list : data.rules_from) list.clear();
    data.rule_words.clear();
    data.rules_of_word.clear();
    data.word_slots.clear();
}

namespace {
// Reads the data from `input`, opened on `name`, in place of what was loaded before.
TagsLoad load_tags_of(Input& input, const char* name) {
    TagsLoad load;
    load.file = name;
    data.texts.push_back('\0');  // offset 0 marks a free slot
    bool ended = false;
    bool whole = read_words(input, ended);
    if (ended) whole = read_rules(input) && whole;
    load.read_failed = read_failed(input);
    close_file_input(input);
    if (load.read_failed) {
        free_tags();  // a part of the file would tag otherwise than the whole
    } else {
        load.words = data.words;
        load.rules = data.rules.size();
        load.damaged = !whole || !ended;
    }
    return load;
}
}  // namespace

const char* tags_file_to_read() {
    return here_or_installed(kTagsFile, installed_tags_file);
}

TagsLoad load_tags() {
    free_tags();
    Input input;
    const char* name = open_here_or_installed(input, kTagsFile, installed_tags_file);
    if (name == nullptr) {
        TagsLoad load;
        load.read_failed = read_failed(input);
        return load;
    }
    return load_tags_of(input, name);
}

bool token_is(const Token& token, const char* text) {
    const char* bytes = token.word->text + token.start;
    for (size_t i = 0; i < token.length; ++i) {
        if (text[i] == '\0' || lower(bytes[i]) != text[i]) return false;
    }
    return text[token.length] == '\0';
}

void tag_sentence(const Word* sentence, const Word* name, std::vector<Token>& tokens) {
    tokens.clear();
    for (const Word* word = sentence; word != nullptr; word = word->next) {
        size_t length = std::strlen(word->text);
        char last = length > 1 ? word->text[length - 1] : '\0';
        bool split = last == ',' || last == ';' || last == ':';
        Token token{};
        token.word = word;
        token.length = static_cast<uint8_t>(split ? length - 1 : length);
        token.hash = hash_lower(word->text, token.length);
        token.rule_word = find_rule_word(token.hash, word->text, token.length, true);
        initial_tags(token, tokens.empty(), name);
        tokens.push_back(token);
        if (split) {
            Token mark{};
            mark.word = word;
            mark.start = static_cast<uint8_t>(length - 1);
            mark.length = 1;
            mark.mark = true;
            mark.tag = mark_tag(last);
            mark.hash = hash_bytes(&word->text[length - 1], 1);
            mark.rule_word = find_rule_word(mark.hash, &word->text[length - 1], 1, true);
            tokens.push_back(mark);
        }
    }
    // A lone mark is a token of its own and keeps the tag the data gives it.
    apply_rules(tokens);
}
