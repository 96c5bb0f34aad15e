// Fuzz target: a text file of arbitrary bytes read with the text reader, cut by
// grammar with a little part-of-speech data when its first byte is odd. The work
// file must be the text with every period (by grammar, every sentence end) on a
// line of its own plus the ending; the
// reading, which cuts the text on a thread of its own, must learn what cutting it
// on one thread learns; it must leave the sentence empty unless the text holds the
// end marker; the facts learnt must save to a memory file that loads complete and
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "analysis/verb_lexicon.h"
#include "conversation/sentence.h"
#include "conversation/start_shut.h"
#include "conversation/text_reader.h"
#include "fuzz_support.h"
#include "io/console.h"
#include "io/file_names.h"
#include "io/markers.h"
#include "io/token_reader.h"
#include "memory/fact_tree.h"
#include "memory/phrase_table.h"
#include "natural/clause_cut.h"
#include "natural/sentence_ends.h"
#include "natural/word_tagger.h"
#include "words/word_list.h"

// The tree and the sentence as text: every fact with its judgement, in list order.
static std::string describe_learnt() {
    std::string text;
    auto sentence_words = [&text](const Word* words) {
        for (; words != nullptr; words = words->next) text += std::string(words->text) + " ";
        text += "|";
    };
    auto phrase = [&text](Phrase stored) {
        for_each_word(stored, [&text](const char* word) { text += std::string(word) + " "; });
        text += "|";
    };
    for (const SubjectNode* s = memory; s != nullptr; s = s->next) {
        for (const VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (const ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                phrase(s->phrase);
                phrase(v->phrase);
                phrase(o->phrase);
                text += std::to_string(o->good) + "\n";
            }
        }
    }
    sentence_words(sentence);
    return text + (sentence_too_long() ? "cut" : "");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_with_file("notes.txt", data, size);
    write_scratch_file(kVerbsFile, kFuzzVerbs);
    load_verbs();
    if (size > 0 && (data[0] & 1) != 0) {
        write_scratch_file(kTagsFile, kFuzzTags);
        FUZZ_CHECK(!load_tags().damaged);
        cut_by_grammar = true;
    }
    std::strcpy(user_name, "anna");
    std::strcpy(user_possessive, "anna's");

    static const char kName[] = "notes.txt\n";
    std::string printed;
    Output out;
    out.capture = &printed;
    Input in;
    open_memory_input(in, kName, sizeof kName - 1);
    console_out = &out;
    console_in = &in;
    TextReading result = read_text_file();
    close_input(in);
    console_out = nullptr;
    console_in = nullptr;
    FUZZ_CHECK(result == kTextRead);
    FUZZ_CHECK(printed == "\nFile name:\n");

    // By grammar only the periods a person reads as sentence ends are expanded; the
    // whole text expanded at once must equal the reader's copy block by block.
    std::string expected;
    if (cut_by_grammar) {
        expected.resize(3 * size);
        const char* text = reinterpret_cast<const char*>(data);
        expected.resize(static_cast<size_t>(expand_sentence_ends(text, size, expected.data()) -
                                            expected.data()));
    } else {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '.') {
                expected += "\n.\n";
            } else {
                expected += static_cast<char>(data[i]);
            }
        }
    }
    expected += "\n.\n";
    expected += MARK_END;
    FUZZ_CHECK(read_scratch_file(kWorkFile) == expected);

    // The reading cut the text on a thread of its own; cut on this one alone, the
    // work file gives the same tree and sentence.
    const std::string learnt = describe_learnt();
    const std::string work = read_scratch_file(kWorkFile);
    free_words(sentence);
    free_memory();
    Input again;
    open_memory_input(again, work.data(), work.size());
    learn_text_tokens(again);
    close_input(again);
    FUZZ_CHECK(describe_learnt() == learnt);

    bool has_marker_bytes = std::memchr(data, 0xA3, size) != nullptr;
    FUZZ_CHECK(subject_words == nullptr && verb_words == nullptr && object_words == nullptr);
    if (!has_marker_bytes) {
        FUZZ_CHECK(sentence == nullptr);
        FUZZ_CHECK(next_number == FactNumber{});
        FUZZ_CHECK(saved_files_reload_unchanged());
    }
    reset_program_state();
    FUZZ_CHECK(live_word_count() == 0);  // every Word went back to the pool
    return 0;
}
