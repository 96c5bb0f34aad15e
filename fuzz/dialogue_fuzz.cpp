// Fuzz target: a whole conversation on arbitrary console bytes, started with a
// verb lexicon, a table of verb forms, a memory of a few facts and one special
// command and answer; when the first byte is odd, questions are read as English
// too (--natural), and when its second bit is set as well, a little part-of-speech
// data is there, so that statements and texts are cut by their grammar. The
// run must end with status 1; unless the input can put marker tokens into what is
// learnt (an 0xA3 byte, or a text file read), the files it saves must load
// complete and save again to the same bytes. Every file that "read a file ." opens
// must be exactly the name typed, which holds at most 199 bytes: a longer name opens
// nothing.
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "conversation/conversation_loop.h"
#include "conversation/start_shut.h"
#include "fuzz_support.h"
#include "io/console.h"
#include "io/file_names.h"
#include "io/token_reader.h"
#include "natural/english_questions.h"
#include "natural/word_tagger.h"
#include "words/word_list.h"

namespace {
const char kMemory[] =
    "3\n\xA3$#o#$\xA3\njohn\n\xA3$#v#$\xA3\n1\n0\nis\n\xA3$#a#$\xA3\n0\n0\n0\n0\ntall\n"
    "\xA3$#a#$\xA3\n1\n2\n1\n1\n0\nhappy\n\xA3$#o#$\xA3\nmary\n\xA3$#v#$\xA3\n2\n0\nlikes\n"
    "\xA3$#a#$\xA3\n0\n1\n0\n1\n2\njohn\n\xA3$#e#$\xA3\n";
const char kForms[] =
    "likes like liked like is be was be are be am be been be has have had have does do "
    "did do running run\n\xA3$#e#$\xA3\n";
const char kCommands[] = "\xA3$#k#$\xA3\nshow\nthe\ndate\n\xA3$#s#$\xA3\ndate\n\xA3$#e#$\xA3\n";
const char kAnswers[] =
    "\xA3$#k#$\xA3\nhow\nare\nyou\n\xA3$#s#$\xA3\nfine\nthanks\n\xA3$#k#$\xA3\nhello\n"
    "\xA3$#s#$\xA3\n\xA3$#e#$\xA3\n";
// The run under way, for the check of the file names that it opens.
const uint8_t* typed = nullptr;
const Input* typed_input = nullptr;
const std::string* shown = nullptr;
size_t prompts_answered = 0;  // file name prompts whose opened name was checked
size_t last_prompt_end = 0;   // where the output stood at the last checked open

bool separates_tokens(uint8_t byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == 0;
}

// The first file opened for reading once a file name prompt has its line end is
// the named file; the token just read from the console, which ends where the
// console's reading stands, is the name typed.
void check_named_file(const char* path, int flags) {
    static const std::string kAnswered = "\nFile name:\n";
    if ((flags & O_ACCMODE) != O_RDONLY || shown == nullptr) return;
    if (shown->size() < kAnswered.size() || shown->size() == last_prompt_end ||
        shown->compare(shown->size() - kAnswered.size(), kAnswered.size(), kAnswered) != 0) {
        return;
    }
    last_prompt_end = shown->size();
    ++prompts_answered;
    size_t end = typed_input->memory_position - (typed_input->length - typed_input->position);
    size_t start = end;
    while (start > 0 && !separates_tokens(typed[start - 1])) --start;
    FUZZ_CHECK(end - start <= 199);
    FUZZ_CHECK(std::string(reinterpret_cast<const char*>(typed + start), end - start) == path);
}

size_t count_of(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clear_scratch_directory();
    write_scratch_file(kVerbsFile, kFuzzVerbs);
    write_scratch_file(kMemoryFile, kMemory);
    write_scratch_file(kCommandsFile, kCommands);
    write_scratch_file(kAnswersFile, kAnswers);
    write_scratch_file(kFormsFile, kForms);
    if (size > 0 && (data[0] & 3) == 3) write_scratch_file(kTagsFile, kFuzzTags);
    reset_program_state();
    natural_on = size > 0 && (data[0] & 1) != 0;

    std::string printed;
    Output out;
    out.capture = &printed;
    Input in;
    open_memory_input(in, reinterpret_cast<const char*>(data), size);
    console_out = &out;
    console_in = &in;
    typed = data;
    typed_input = &in;
    shown = &printed;
    prompts_answered = 0;
    last_prompt_end = 0;
    open_observer = check_named_file;
    int status = run_conversation();
    natural_on = false;
    open_observer = nullptr;
    shown = nullptr;
    close_input(in);
    console_out = nullptr;
    console_in = nullptr;
    // A prompt answered by a name too long for its field opens nothing.
    FUZZ_CHECK(prompts_answered <= count_of(printed, "\nFile name:\n"));
    reset_program_state();
    FUZZ_CHECK(live_word_count() == 0);  // every Word went back to the pool
    FUZZ_CHECK(status == 1);
    FUZZ_CHECK(printed.compare(0, 11, "\nYour name:") == 0);

    bool may_learn_markers =
        std::memchr(data, 0xA3, size) != nullptr || contains(data, size, "read");
    bool started = printed.size() > 11;  // a name was read, so the files were saved
    if (started && !may_learn_markers) FUZZ_CHECK(saved_files_reload_unchanged());
    return 0;
}
