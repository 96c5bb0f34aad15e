// Fuzz target: a whole conversation on arbitrary console bytes, started with a
// verb lexicon, a memory of a few facts and one special command and answer. The
// run must end with status 1; unless the input can put marker tokens into what is
// learnt (an 0xA3 byte, or a text file read), the files it saves must load
// complete and save again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "conversation/conversation_loop.h"
#include "conversation/start_shut.h"
#include "fuzz_support.h"
#include "io/console.h"
#include "io/file_names.h"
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
    int status = run_conversation();
    close_input(in);
    console_out = nullptr;
    console_in = nullptr;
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
