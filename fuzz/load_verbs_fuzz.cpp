// Fuzz target: "verbs.ia" of arbitrary bytes. The load must end without a fault
// and hold at most 9999 verbs, and every verb must be found at the position of the
// first verb with its text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/verb_lexicon.h"
#include "conversation/start_shut.h"
#include "fuzz_support.h"
#include "io/file_names.h"
#include "words/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_with_file(kVerbsFile, data, size);
    load_verbs();
    FUZZ_CHECK(count_words(verb_list) <= kVerbSlots - 1);
    FUZZ_CHECK(verb_index(nullptr) == 0);
    const Word* positions[kVerbSlots];
    int position = 1;
    for (const Word* word = verb_list; word != nullptr; word = word->next, ++position) {
        positions[position] = word;
        int found = verb_index(word);
        FUZZ_CHECK(found >= 1 && found <= position);
        FUZZ_CHECK(std::strcmp(positions[found]->text, word->text) == 0);
        for (int earlier = 1; earlier < found; ++earlier) {
            FUZZ_CHECK(std::strcmp(positions[earlier]->text, word->text) != 0);
        }
    }
    reset_program_state();
    FUZZ_CHECK(live_word_count() == 0);  // every Word went back to the pool
    return 0;
}
