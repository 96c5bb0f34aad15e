// Fuzz target: a rule file of arbitrary bytes. The load must end without a fault;
// every rule loaded must answer its own keys; the list must save to a file that
// loads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "io/console.h"
#include "io/file_names.h"
#include "rules/rule_file.h"
#include "rules/taught_replies.h"
#include "words/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_with_file(kAnswersFile, data, size);
    FUZZ_CHECK(load_rules(kAnswersFile, special_answers) == 1);

    // The front rule's keys, as a sentence, get that rule's reply.
    if (special_answers != nullptr) {
        std::string printed;
        Output out;
        out.capture = &printed;
        console_out = &out;
        FUZZ_CHECK(try_special_answers(special_answers->keys) == 1);
        console_out = nullptr;
    }
    FUZZ_CHECK(saved_files_reload_unchanged());
    FUZZ_CHECK(live_word_count() == 0);  // every Word went back to the pool
    return 0;
}
