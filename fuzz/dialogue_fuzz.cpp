// Fuzz target: a whole conversation on arbitrary console bytes, started with a
// verb lexicon, a memory of a few facts and one special command and answer. The
// run must end with status 1; unless the input can put marker tokens into what is
// learnt (an 0xA3 byte, or a text file read), the files it saves must load
// complete and save again to the same bytes. Every file that "read a file ." opens
// must be exactly the name typed, cut to 199 bytes between two characters.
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
#include "words/word_list.h"

namespace {
const char kMemory[] =
    "3\n\xA3$#o#$\xA3\njohn\n\xA3$#v#$\xA3\n1\n0\nis\n\xA3$#a#$\xA3\n0\n0\n0\n0\ntall\n"
    "\xA3$#a#$\xA3\n1\n2\n1\n1\n0\nhappy\n\xA3$#o#$\xA3\nmary\n\xA3$#v#$\xA3\n2\n0\nlikes\n"
    "\xA3$#a#$\xA3\n0\n1\n0\n1\n2\njohn\n\xA3$#e#$\xA3\n";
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

// Bytes of the well-formed UTF-8 character at `bytes` (of `size`), or 0.
size_t character_length(const uint8_t* bytes, size_t size) {
    uint8_t first = bytes[0];
    size_t length;
    uint8_t low = 0x80, high = 0xBF;  // bounds of the second byte
    if (first < 0x80) return 1;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (size < length || bytes[1] < low || bytes[1] > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
    }
    return length;
}

// The name field's view of a typed token: its first 199 bytes, less a character
// that would be cut in two (a byte that starts no character counts alone).
std::string cut_to_name_field(const uint8_t* token, size_t size) {
    constexpr size_t kKept = 199;
    size_t i = 0;
    while (i < size && i < kKept) {
        size_t length = character_length(token + i, size - i);
        if (length == 0) length = 1;
        if (i + length > kKept) break;
        i += length;
    }
    return std::string(reinterpret_cast<const char*>(token), i);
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
    FUZZ_CHECK(cut_to_name_field(typed + start, end - start) == path);
}

size_t count_of(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    enter_scratch_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clear_scratch_directory();
    write_scratch_file(kVerbsFile, kFuzzVerbs);
    write_scratch_file(kMemoryFile, kMemory);
    write_scratch_file(kCommandsFile, kCommands);
    write_scratch_file(kAnswersFile, kAnswers);
    reset_program_state();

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
    open_observer = nullptr;
    shown = nullptr;
    close_input(in);
    console_out = nullptr;
    console_in = nullptr;
    FUZZ_CHECK(prompts_answered == count_of(printed, "\nFile name:\n"));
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
