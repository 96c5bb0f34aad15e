// Verb lexicon: loading "verbs.ia" (or the installed lexicon) and looking words
// up. Beside the list of verbs stands a hash table from word to its first
// position, so a lookup does not walk the whole lexicon, and before it a filter
// that turns most words that are no verbs away at once.
#include "verb_lexicon.h"

#include <cstring>
#include <vector>

#include "io/data_files.h"
#include "io/file_names.h"
#include "io/markers.h"
#include "io/numbers.h"
#include "io/token_reader.h"

WordList verb_list = nullptr;
std::string installed_verbs_file;
int32_t verb_type[kVerbSlots];
int32_t verb_time[kVerbSlots];

namespace {
// A slot holds a verb's hash and position, eight bytes, so that the table of the
// whole lexicon stays in the processor's caches while a text is read; the verb's
// Word is read only when the hashes agree.
struct Slot {
    uint32_t hash;
    int32_t position;  // 0: the slot is free
};
std::vector<Slot> verb_table;               // open addressing, size a power of two
std::vector<const Word*> verb_by_position;  // the Word of each position that is in the table

// One bit per value of a hash's upper 16 bits, set for every verb: most words of a
// text are no verbs, and for most of those this table of 8 KiB, which stays in the
// nearest cache, answers without a probe of the larger one.
constexpr int kFilterShift = 16;
uint64_t verb_filter[(size_t{1} << (32 - kFilterShift)) / 64];

size_t filter_bit(uint32_t hash) {
    return hash >> kFilterShift;
}

void index_verbs() {
    int count = count_words(verb_list);
    size_t size = 16;
    // At most about two thirds full, so that a probe for a word that is no verb,
    // the most common kind, ends within a cache line or two.
    while (size * 2 < static_cast<size_t>(count) * 3) size *= 2;
    verb_table.assign(size, Slot{0, 0});
    verb_by_position.assign(static_cast<size_t>(count) + 1, nullptr);
    std::memset(verb_filter, 0, sizeof verb_filter);
    int position = 1;
    for (const Word* word = verb_list; word != nullptr; word = word->next, ++position) {
        uint32_t hash = word->hash;
        size_t i = hash & (size - 1);
        bool known = false;
        while (verb_table[i].position != 0) {
            const Slot& slot = verb_table[i];
            if (slot.hash == hash && same_word(verb_by_position[slot.position], word)) {
                known = true;  // a later record of the same verb is never found
                break;
            }
            i = (i + 1) & (size - 1);
        }
        if (!known) {
            verb_table[i] = Slot{hash, position};
            verb_by_position[position] = word;
            verb_filter[filter_bit(hash) / 64] |= uint64_t{1} << (filter_bit(hash) % 64);
        }
    }
}

// A code is a signed number, which in this hand-made file may also carry a plus.
bool parse_code(const char* text, int32_t& value) {
    if (text[0] == '+' && text[1] != '-') ++text;
    return parse_signed(text, value);
}
}  // namespace

// Opens the lexicon file for reading and gives its name; null when there is none.
static const char* open_lexicon(Input& input) {
    return open_here_or_installed(input, kVerbsFile, installed_verbs_file);
}

const char* verbs_file_to_read() {
    return here_or_installed(kVerbsFile, installed_verbs_file);
}

int load_verbs() {
    Input input;
    if (open_lexicon(input) == nullptr) return read_failed(input) ? kReadFailed : 1;
    char verb[kWordMax + 1];
    char code[kWordMax + 1];
    int position = 1;
    Word** link = &verb_list;
    while (position < kVerbSlots) {
        if (read_token(input, verb, sizeof verb) < 0 || is_token(verb, MARK_END)) break;
        int32_t type = 0, time = 0;
        if (read_token(input, code, sizeof code) < 0) break;
        bool ok = parse_code(code, type);
        if (read_token(input, code, sizeof code) < 0) break;
        ok = parse_code(code, time) && ok;
        if (!ok) continue;
        verb_type[position] = type;
        verb_time[position] = time;
        append_word(*link, verb);
        link = &(*link)->next;
        ++position;
    }
    // A lexicon cut short by a failed read would split sentences otherwise than the
    // whole one, and what is learnt so would be saved: it is not used at all.
    if (read_failed(input)) {
        free_words(verb_list);
        return kReadFailed;
    }
    close_file_input(input);
    index_verbs();
    return 1;
}

int verb_index(const Word* word) {
    if (word == nullptr || verb_table.empty()) return 0;
    size_t mask = verb_table.size() - 1;
    uint32_t hash = word->hash;
    if ((verb_filter[filter_bit(hash) / 64] >> (filter_bit(hash) % 64) & 1) == 0) return 0;
    for (size_t i = hash & mask; verb_table[i].position != 0; i = (i + 1) & mask) {
        const Slot& slot = verb_table[i];
        if (slot.hash == hash && same_word(verb_by_position[slot.position], word)) {
            return slot.position;
        }
    }
    return 0;
}

void free_verbs() {
    free_words(verb_list);
    verb_table.clear();
    verb_by_position.clear();
    std::memset(verb_filter, 0, sizeof verb_filter);
}
