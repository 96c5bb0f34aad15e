// Verb forms: loading "forms.ia" (or the installed table) and looking words up.
// Every word of the table, form or base form, is kept once in one block of texts
// and found through an open-addressing table of its hash; a form's base forms are
// a run of references to the texts of their own entries.
#include "verb_forms.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "io/data_files.h"
#include "io/file_names.h"
#include "io/markers.h"
#include "io/token_reader.h"
#include "words/word_list.h"

std::string installed_forms_file;

namespace {
struct Entry {
    uint32_t hash;        // hash_word_text of the word
    uint32_t text;        // where the word stands in `texts`, NUL-terminated
    uint32_t first_base;  // its base forms: base_texts[first_base ...]
    uint32_t base_count;  // 0 for a word listed only as a base form
};

std::string texts;
std::vector<Entry> entries;
std::vector<uint32_t> slots;  // an entry's index plus 1; 0 is a free slot
std::vector<uint32_t> base_texts;

const char* text_of(const Entry& entry) {
    return texts.data() + entry.text;
}

void place(uint32_t index) {
    size_t mask = slots.size() - 1;
    size_t i = entries[index].hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = index + 1;
}

// The entry of `word`, or -1 when the table has none.
int64_t find_entry(const char* word, uint32_t hash) {
    if (slots.empty()) return -1;
    size_t mask = slots.size() - 1;
    for (size_t i = hash & mask; slots[i] != 0; i = (i + 1) & mask) {
        const Entry& entry = entries[slots[i] - 1];
        if (entry.hash == hash && std::strcmp(text_of(entry), word) == 0) return slots[i] - 1;
    }
    return -1;
}

// The entry of `word`, made when it is new; the table is kept at most 70% full.
uint32_t intern(const char* word) {
    uint32_t hash = hash_word_text(word);
    int64_t known = find_entry(word, hash);
    if (known >= 0) return static_cast<uint32_t>(known);
    if ((entries.size() + 1) * 10 > slots.size() * 7) {
        slots.assign(slots.empty() ? 1024 : slots.size() * 2, 0);
        for (uint32_t i = 0; i < entries.size(); ++i) place(i);
    }
    auto index = static_cast<uint32_t>(entries.size());
    entries.push_back(Entry{hash, static_cast<uint32_t>(texts.size()), 0, 0});
    texts.append(word, std::strlen(word) + 1);
    place(index);
    return index;
}

struct Record {
    uint32_t form;  // entry indices
    uint32_t base;
};

// Gives each form the run of its base forms, in the order of the file's first
// record of each, at most kBaseFormsMax of them.
void link_bases(std::vector<Record>& records) {
    // The entry indices follow the order in which words were first read.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.form < b.form; });
    base_texts.reserve(records.size());
    for (size_t i = 0; i < records.size();) {
        Entry& form = entries[records[i].form];
        form.first_base = static_cast<uint32_t>(base_texts.size());
        size_t end = i;
        while (end < records.size() && records[end].form == records[i].form) ++end;
        for (size_t j = i; j < end; ++j) {
            uint32_t base = entries[records[j].base].text;
            bool known = std::find(base_texts.begin() + form.first_base, base_texts.end(), base) !=
                         base_texts.end();
            if (!known && form.base_count < static_cast<uint32_t>(kBaseFormsMax)) {
                base_texts.push_back(base);
                ++form.base_count;
            }
        }
        i = end;
    }
}
}  // namespace

const char* forms_file_to_read() {
    return here_or_installed(kFormsFile, installed_forms_file);
}

int load_verb_forms() {
    Input input;
    if (open_here_or_installed(input, kFormsFile, installed_forms_file) == nullptr) {
        return read_failed(input) ? kReadFailed : 0;
    }
    char form[kWordMax + 1];
    char base[kWordMax + 1];
    std::vector<Record> records;
    while (records.size() < static_cast<size_t>(kFormRecordsMax)) {
        if (read_token(input, form, sizeof form) < 0 || is_token(form, MARK_END)) break;
        if (read_token(input, base, sizeof base) < 0 || is_token(base, MARK_END)) break;
        uint32_t form_entry = intern(form);
        records.push_back(Record{form_entry, intern(base)});
    }
    // A table cut short by a failed read is not used: verbs would meet in some forms
    // and not in others.
    if (read_failed(input)) {
        free_verb_forms();
        return kReadFailed;
    }
    close_file_input(input);
    link_bases(records);
    return 1;
}

BaseForms base_forms_of(const char* word) {
    BaseForms bases{{word}, 1};
    int64_t index = find_entry(word, hash_word_text(word));
    if (index < 0 || entries[index].base_count == 0) return bases;
    const Entry& entry = entries[index];
    bases.count = static_cast<int>(entry.base_count);
    for (uint32_t i = 0; i < entry.base_count; ++i) {
        bases.text[i] = texts.data() + base_texts[entry.first_base + i];
    }
    return bases;
}

bool is_known_verb_form(const char* word) {
    return find_entry(word, hash_word_text(word)) >= 0;
}

uint32_t verb_form_count() {
    return static_cast<uint32_t>(entries.size());
}

void free_verb_forms() {
    std::string().swap(texts);
    std::vector<Entry>().swap(entries);
    std::vector<uint32_t>().swap(slots);
    std::vector<uint32_t>().swap(base_texts);
}
