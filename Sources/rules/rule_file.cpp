// Rule files: reading, writing and releasing the lists of taught rules.
#include "rule_file.h"

#include <cstdlib>
#include <cstring>

#include "io/byte_sink.h"
#include "io/damaged_files.h"
#include "io/data_files.h"
#include "io/markers.h"
#include "io/token_reader.h"
#include "system_memory/out_of_memory.h"

RuleNode* special_commands = nullptr;
RuleNode* special_answers = nullptr;
RuleRepairs rule_repairs;

namespace {
// Reads one token into `token`; false at the end of the file. An over-long token is
// kept cut, and noted in `cut`.
bool next_token(Input& stream, char (&token)[kWordMax + 1], bool& cut) {
    int64_t length = read_token(stream, token, sizeof token);
    if (length > kWordMax) cut = true;
    return length >= 0;
}

void free_rule(RuleNode* node) {
    free_words(node->keys);
    free_words(node->words);
    std::free(node);
}

// A phrase being read into a list: at most a sentence's worth of words is kept, as no
// rule the program taught holds more; a longer one is damage, and its rule is dropped.
// Its words belong to whoever holds it last.
struct PhraseReading {
    WordList words = nullptr;
    Word* last = nullptr;
    size_t count = 0;
    bool too_long = false;

    void add(const char* token) {  // a token as next_token reads it, of kWordMax bytes at most
        if (count == kSentenceWordsMax) {
            too_long = true;
            return;
        }
        Word* word = make_word(token, std::strlen(token));
        if (last == nullptr) {
            words = word;
        } else {
            last->next = word;
        }
        last = word;
        ++count;
    }
};

// Reads records up to the end marker, as read_rules does; the first record's keys
// are `first` (taken over) and its words come next when `first_read`.
RuleNode* read_records(Input& stream, bool& complete, PhraseReading first, bool first_read) {
    RuleNode* head = nullptr;
    RuleNode** link = &head;
    char token[kWordMax + 1];
    bool cut = false;
    complete = false;
    uint32_t dropped = 0;
    for (;;) {
        PhraseReading keys = first;
        bool keys_read = first_read;
        first = PhraseReading{};
        first_read = false;
        PhraseReading words;
        bool ended = false;  // by the end of the file, in the record
        while (!keys_read) {
            if (!next_token(stream, token, cut)) {
                ended = true;
                break;
            }
            if (is_token(token, MARK_WORDS)) break;
            keys.add(token);
        }
        while (!ended) {
            if (!next_token(stream, token, cut)) {
                ended = true;
                break;
            }
            if (is_token(token, MARK_KEYS) || is_token(token, MARK_END)) break;
            words.add(token);
        }
        if (ended || keys.too_long || words.too_long) {
            if (!ended) ++dropped;
            free_words(keys.words);
            free_words(words.words);
            if (ended) {
                rule_repairs.too_long += dropped;
                return head;
            }
        } else {
            RuleNode* node = static_cast<RuleNode*>(
                allocate_zeroed_or_end(1, sizeof(RuleNode), "the taught rules"));
            node->keys = keys.words;
            node->words = words.words;
            *link = node;
            link = &node->next;
        }
        if (is_token(token, MARK_END)) {
            complete = !cut && dropped == 0;
            rule_repairs.too_long += dropped;
            return head;
        }
    }
}

// Reads a file whose first token, `first`, is no marker that can open it: words
// that stand outside any record. Up to the first marker they are taken for the keys
// of a first record whose opening marker is missing when that marker ends keys, and
// are left out when it opens a record or ends the file (what they meant is not known;
// they stay in the backup). Sets `outside` to how many there were and `kept` when
// they became keys.
RuleNode* read_after_words_outside(Input& stream, const char* first, bool& complete,
                                   uint32_t& outside, bool& kept) {
    PhraseReading words;
    char token[kWordMax + 1];
    std::strcpy(token, first);
    bool cut = false;
    complete = false;
    kept = false;
    outside = 0;
    for (;;) {
        if (is_token(token, MARK_WORDS)) {
            kept = true;
            return read_records(stream, complete, words, true);
        }
        if (is_token(token, MARK_KEYS) || is_token(token, MARK_END)) break;
        words.add(token);
        if (outside < UINT32_MAX) ++outside;
        if (!next_token(stream, token, cut)) {
            free_words(words.words);
            return nullptr;
        }
    }
    free_words(words.words);
    if (is_token(token, MARK_END)) {
        complete = !cut;
        return nullptr;
    }
    RuleNode* list = read_records(stream, complete, PhraseReading{}, false);
    complete = complete && !cut;
    return list;
}
}  // namespace

RuleNode* read_rules(Input& stream, bool& complete) {
    return read_records(stream, complete, PhraseReading{}, false);
}

int load_rules(const char* name, RuleNode*& list) {
    rule_repairs = RuleRepairs{};
    Input input;
    if (!open_file_input(input, name)) {
        if (read_failed(input)) return kReadFailed;
        note_file_damage(name, path_to_keep(name));
        return 0;
    }
    char token[kWordMax + 1];
    bool cut = false;
    bool complete = false;
    if (next_token(input, token, cut)) {
        if (is_token(token, MARK_END)) {
            list = nullptr;
            complete = true;
        } else if (is_token(token, MARK_KEYS)) {
            list = read_rules(input, complete);
        } else {
            rule_repairs.no_opening_marker = true;
            list = read_after_words_outside(input, token, complete, rule_repairs.words_outside,
                                            rule_repairs.taken_as_keys);
        }
    }
    // Words after the end marker are not loaded; a taught word equal to the end
    // marker puts the rules after it there, so their bytes are kept as NAME.bak.
    bool trailing = complete && next_token(input, token, cut);
    if (read_failed(input)) return kReadFailed;  // not damage: the rest is still on the disk
    note_file_damage(name, !complete || cut || trailing || rule_repairs.no_opening_marker);
    close_file_input(input);
    return 1;
}

int save_rules(const char* name, const RuleNode* list) {
    if (!keep_damaged_file(name)) return 0;
    AtomicFile file;
    if (!begin_atomic_file(file, name)) return 0;
    ByteSink& out = file.sink;
    for (const RuleNode* rule = list; rule != nullptr; rule = rule->next) {
        out.append_line(MARK_KEYS);
        write_words(rule->keys, out);
        out.append_line(MARK_WORDS);
        write_words(rule->words, out);
    }
    out.append_line(MARK_END);
    if (!finish_atomic_file(file)) return 0;
    note_file_damage(name, false);
    return 1;
}

void free_rules(RuleNode*& list) {
    while (list != nullptr) {
        RuleNode* next = list->next;
        free_rule(list);
        list = next;
    }
}
