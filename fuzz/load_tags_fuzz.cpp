// Fuzz target: "tags.ia" of arbitrary bytes. The load must end without a fault, and
// with whatever it kept the cut by grammar must cut fixed sentences and the file's
// own first tokens into facts whose words are words of the sentence, each with a
// subject and a verb phrase; the data must go whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "conversation/start_shut.h"
#include "fuzz_support.h"
#include "io/file_names.h"
#include "io/token_reader.h"
#include "natural/clause_cut.h"
#include "natural/word_tagger.h"
#include "words/word_list.h"

namespace {
// Cuts `sentence` and checks the facts it gives.
void check_cut(WordList sentence, ClauseCut& cut) {
    cut_clauses(sentence, nullptr, cut);
    size_t words = 0;
    for (const ClauseFact& fact : cut.facts) {
        FUZZ_CHECK(fact.subject_words > 0 && fact.verb_words > 0);
        words += fact.subject_words + fact.verb_words + fact.object_words;
    }
    FUZZ_CHECK(words == cut.words.size());
    for (const Word& word : cut.words) {
        bool found = false;
        for (const Word* w = sentence; w != nullptr && !found; w = w->next) {
            found = std::strncmp(w->text, word.text, std::strlen(word.text)) == 0;
        }
        FUZZ_CHECK(found);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_with_file(kTagsFile, data, size);
    TagsLoad load = load_tags();
    FUZZ_CHECK(load.file != nullptr && !load.read_failed);
    ClauseCut cut;
    for (const char* text : {"the match starts at noon , and lena sent a card",
                             "my brother , who lives in porto , likes to cook",
                             "last year we went to greece because it was warm"}) {
        WordList sentence = nullptr;
        std::string words = text;
        for (size_t start = 0; start < words.size();) {
            size_t end = words.find(' ', start);
            if (end == std::string::npos) end = words.size();
            append_word(sentence, words.substr(start, end - start).c_str());
            start = end + 1;
        }
        check_cut(sentence, cut);
        free_words(sentence);
    }
    // The file's own words, as a sentence of at most 200 of them.
    Input input;
    open_memory_input(input, reinterpret_cast<const char*>(data), size);
    char token[kWordMax + 1];
    WordList sentence = nullptr;
    for (int count = 0; count < 200 && read_token(input, token, sizeof token) >= 0; ++count) {
        append_word(sentence, token);
    }
    close_input(input);
    check_cut(sentence, cut);
    free_words(sentence);
    free_tags();
    reset_program_state();
    FUZZ_CHECK(live_word_count() == 0);
    return 0;
}
