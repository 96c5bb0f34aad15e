// Verb forms: the base forms of the verb forms listed in "forms.ia" (or in the
// installed table), so that "likes", "liked" and "like", or "sold" and "sell", can
// be told to be one verb. Questions read as English compare verbs by them.
#pragma once

#include <cstdint>
#include <string>

// The most base forms kept for one form; the table gives at most two ("found": find
// and found), and a damaged file's further ones are dropped.
constexpr int kBaseFormsMax = 4;

// The table installed with the program, read instead of "forms.ia" when the working
// directory has none; empty (the default) for none. Set before load_verb_forms.
extern std::string installed_forms_file;

// The table file that load_verb_forms reads: "forms.ia" in the working directory
// when it can be read; when nothing at all is there by that name,
// installed_forms_file when that can be read; otherwise null.
const char* forms_file_to_read();

// Reads the table file (records of a form and one of its base forms, closed by the
// end marker) into an empty table. Gives 1 when a file was read, 0 when there is
// none (the table stays empty), kReadFailed (data_files.h) when the system failed a
// read of it: then nothing is loaded either. Reading stops at the end marker, at the
// end of the file or after kFormRecordsMax records; a record cut short by the end is
// left out.
constexpr int kFormRecordsMax = 1000000;
int load_verb_forms();

// The base forms of a word: those the table lists for it, or, for a word it lists as
// no form, the word itself. The texts stay valid until free_verb_forms; `count` is
// at least 1 and `text[0]` may be `word` itself.
struct BaseForms {
    const char* text[kBaseFormsMax];
    int count;
};
BaseForms base_forms_of(const char* word);

// Whether the table lists the word as a form or as a base form of one: whether it
// knows the word to be a verb.
bool is_known_verb_form(const char* word);

// Number of distinct words (forms and base forms) in the table.
uint32_t verb_form_count();

// Empties the table.
void free_verb_forms();
