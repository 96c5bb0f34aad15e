// Fuzz target: "forms.ia" of arbitrary bytes. The load must end without a fault;
// every word gives at least one and at most kBaseFormsMax base forms, none of them
// twice and each a word the table knows; and the table must go whole.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/verb_forms.h"
#include "conversation/start_shut.h"
#include "fuzz_support.h"
#include "io/file_names.h"
#include "io/token_reader.h"
#include "words/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_with_file(kFormsFile, data, size);
    FUZZ_CHECK(load_verb_forms() == 1);
    // Every token of the file, as a word typed would hold it, is looked up.
    Input input;
    open_memory_input(input, reinterpret_cast<const char*>(data), size);
    char word[kWordMax + 1];
    while (read_token(input, word, sizeof word) >= 0) {
        BaseForms bases = base_forms_of(word);
        FUZZ_CHECK(bases.count >= 1 && bases.count <= kBaseFormsMax);
        for (int i = 0; i < bases.count; ++i) {
            FUZZ_CHECK(std::strlen(bases.text[i]) <= static_cast<size_t>(kWordMax));
            if (bases.text[i] != word) FUZZ_CHECK(is_known_verb_form(bases.text[i]));
            for (int j = 0; j < i; ++j) FUZZ_CHECK(std::strcmp(bases.text[i], bases.text[j]) != 0);
        }
    }
    close_input(input);
    free_verb_forms();
    FUZZ_CHECK(verb_form_count() == 0);
    reset_program_state();
    FUZZ_CHECK(live_word_count() == 0);
    return 0;
}
