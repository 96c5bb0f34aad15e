// Ctrl-C as the console input reports it: a refill that gives scripted pieces of
// input and reports an interrupt between them, as the line editor does when Ctrl-C
// drops the line being typed. The token reader must report it once and go on, and
// the conversation must drop what was being typed at each prompt and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/token_reader.h"
#include "support/test_support.h"

namespace {

// The script: pieces of input; kInterrupt stands for one Ctrl-C.
const char kInterrupt[] = "<Ctrl-C>";
std::vector<std::string> script;
size_t script_step = 0;
size_t piece_position = 0;

size_t scripted_refill(Input& input) {
    while (script_step < script.size()) {
        const std::string& piece = script[script_step];
        if (piece == kInterrupt) {
            ++script_step;
            input.interrupted = true;
            return 0;
        }
        if (piece_position < piece.size()) {
            size_t take = std::min(input.capacity, piece.size() - piece_position);
            std::copy_n(piece.data() + piece_position, take, input.buffer);
            piece_position += take;
            return take;
        }
        ++script_step;
        piece_position = 0;
    }
    return 0;
}

void start_script(Input& in, std::vector<std::string> pieces) {
    script = std::move(pieces);
    script_step = piece_position = 0;
    open_memory_input(in, nullptr, 0);  // the refill gives every byte
    in.refill = scripted_refill;
}

TEST(Interrupt, IsReportedOnceAndDropsATokenItCuts) {
    struct Case {
        std::vector<std::string> pieces;
        const char* want;  // the tokens read, "^C" for each interrupt, then "$" at the end
    };
    const Case cases[] = {
        {{"john is ", kInterrupt, " mary ."}, "john is ^C mary . $"},
        {{"john is", kInterrupt, "mary ."}, "john ^C mary . $"},  // "is" may go on: cut
        {{"john hap", kInterrupt, "py ."}, "john ^C py . $"},     // the cut "hap" goes
        {{kInterrupt, kInterrupt, "a"}, "^C ^C a $"},
        {{"a", kInterrupt}, "^C $"},  // the last token is cut by it too
        {{"a\n", kInterrupt}, "a ^C $"},
    };
    for (const Case& c : cases) {
        Input in;
        start_script(in, c.pieces);
        std::string got;
        char token[20];
        for (int guard = 0; guard < 20; ++guard) {
            int64_t length = read_token(in, token, sizeof token);
            if (length == -1) break;
            got += length == kTokenInterrupted ? std::string("^C") : std::string(token);
            got += ' ';
        }
        got += '$';
        EXPECT_EQ(got, c.want) << c.want;
        close_input(in);
    }
}

TEST(Interrupt, DropsWhatIsTypedAtEachPromptAndKeepsTheRest) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    Input in;
    start_script(in, {
                         "anna\njohn is happy . mary is\n",
                         kInterrupt,  // drops "mary is" and the line being typed
                         "sad .\nspecial answer . hello\n",
                         kInterrupt,  // drops the rule being taught
                         "read a file .\n",
                         kInterrupt,  // cancels the reading
                         "mary is glad .\nbye .\n",
                     });
    int status = 0;
    // Without notes the dialogue prints only a fresh prompt after each interrupt.
    EXPECT_EQ(converse_on(in, &status), opening() + ">>>>>>\nYou:>>\nFile name:>>>>");
    EXPECT_EQ(status, 1);
    // Stored as if the dropped parts had never been typed.
    std::string kept = read_file("memory.ia");
    EXPECT_EQ(converse("anna\njohn is happy . sad .\nmary is glad .\nbye .\n"),
              opening() + ">>>>>>");
    EXPECT_EQ(kept, read_file("memory.ia"));
    EXPECT_EQ(read_file("spdans.ia"), read_file("commands.ia"));  // no rule in either
}

}  // namespace
