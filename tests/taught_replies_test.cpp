// Special answers and special commands in the dialogue: teaching, exact matching,
// which rule acts, the script file, and where a command's output lands.
#include "rules/taught_replies.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "conversation/conversation_loop.h"
#include "conversation/start_shut.h"
#include "io/console.h"
#include "io/token_reader.h"
#include "rules/rule_file.h"
#include "support/test_support.h"

namespace {

// In a saved rule file, K opens a record and is followed by its key words, S stands before the
// words of the reply or command, and one E closes the whole file. Each token has a line of its
// own.
const std::string K = marker('k'), S = marker('s'), E = marker('e');

// One table row. `want` leaves out the output up to the first prompt, because expect_dialogues
// puts opening() in front of it.
struct Dialogue {
    const char* what;
    const char* input;  // after the name "anna"
    const char* want;   // printed after the first prompt
};

void expect_dialogues(const Dialogue* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Dialogue& c = cases[i];
        // Each row gets its own directory, because a run saves its rules to files that the next
        // run in the same place would load.
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        std::string printed = converse(std::string("anna\n") + c.input);
        std::string want = opening() + c.want;
        // EXPECT lets the remaining rows run after a failure, and `what` then tells which row it
        // was.
        EXPECT_EQ(printed, want) << c.what << "\n got:\n"
                                 << visible(printed) << "\n want:\n"
                                 << visible(want);
    }
}

TEST(SpecialAnswer, IsTaughtAndAnswered) {
    // To read a row, take the first. "special answer ." prints a line end and "You:", the keys
    // "how are you ?" bring "I:", and the reply "fine thanks ." brings the next ">>". Asking "how
    // are you ?" then prints the reply with two blanks after each word, a line end and ">>". A
    // sentence that has nothing to print adds just ">>", as "the ." does at the end of the row on
    // empty keys, where "." and "," and "?" alone have each matched before it.
    const Dialogue cases[] = {
        {"over several lines", "special answer .\nhow are you ?\nfine thanks .\nhow are you ?\n",
         "\nYou:I:>>fine  thanks  \n>>"},
        {"on one line", "special answer . hello . hi there . hello .\n",
         "\nYou:I:>>hi  there  \n>>"},
        {"a word per line", "special\nanswer\n.\nhello\n.\nhi\nthere\n.\nhello\n.\n",
         "\nYou:I:>>hi  there  \n>>"},
        {"words after the second are not looked at", "special answer please . hi . yo . hi .",
         "\nYou:I:>>yo  \n>>"},
        {"? is a word of the reply", "special answer . what ? it is ? maybe . what ?\n",
         "\nYou:I:>>it  is  ?  maybe  \n>>"},
        {"the closing token plays no part; a comma's line end comes first",
         "special answer . hello ? hi . hello . hello , hello ?\n",
         "\nYou:I:>>hi  \n>>\nhi  \n>>hi  \n>>"},
        {"empty keys match a closing token alone",
         "special answer . . nothing said . . , ? the .\n",
         "\nYou:I:>>nothing  said  \n>>\nnothing  said  \n>>nothing  said  \n>>>>"},
        {"keys ended by ? alone are empty", "special answer . ? quiet . ?\n",
         "\nYou:I:>>quiet  \n>>"},
        {"empty words print the line end alone", "special answer . hello . . hello .\n",
         "\nYou:I:>>\n>>"},
        {"the rules see the sentence before persons are rewritten",
         "special answer . I am tired . rest . I am tired .\n", "\nYou:I:>>rest  \n>>"},
        {"the newest rule with the same keys acts",
         "special answer . hello . one . special answer . hello . two . hello .\n",
         "\nYou:I:>>\nYou:I:>>two  \n>>"},
        {"a matched sentence is neither stored nor answered from memory",
         "special answer . john is happy . yes . john is happy . who is happy ?\n",
         "\nYou:I:>>yes  \n>>I don't know\n>>"},
        {"a matched sentence leaves the current fact alone",
         "john is happy . special answer . x . y . x . he is rich . who is rich ?\n",
         ">>\nYou:I:>>y  \n>>>>john    is    rich  \n>>"},
        {"bye . never reaches the rules", "special answer . bye . no . bye . hello .\n",
         "\nYou:I:>>"},
        {"special answer . never reaches the rules",
         "special answer . special answer . x . special answer . a . b . a .\n",
         "\nYou:I:>>\nYou:I:>>b  \n>>"},
    };
    expect_dialogues(cases, std::size(cases));
}

TEST(SpecialAnswer, MatchesOnlyTheExactWords) {
    // In the first row four prompts stand before "noon": one ends the teaching and three follow
    // the near misses "time", "The time" and "the time now". A match that ignored case or filler
    // words would print "noon" too early.
    const Dialogue cases[] = {
        // "time", "The time" and "the time now" are ordinary statements that cannot
        // be cut, so they print nothing at all.
        {"filler words, letter case and extra words",
         "special answer . the time . noon . time . The time . the time now . the time .\n",
         "\nYou:I:>>>>>>>>noon  \n>>"},
        {"a capital letter makes it an ordinary question",
         "special answer . how are you ? fine . How are you ?\n", "\nYou:I:>>I don't know\n>>"},
    };
    expect_dialogues(cases, std::size(cases));
}

// The teaching prompts appear before the input they ask for is waited for. Each
// chunk is handed over only when the program asks for more input; the transcript
// shows what was printed by then, and each chunk in brackets.
std::vector<std::string>* feed_chunks;
// Index of the next chunk to hand over. The refill function receives nothing but the Input, so its
// state lives in these globals, and transcript_of must set all four before a run.
size_t feed_next;
std::string* feed_transcript;
// How much of the captured output is already in the transcript, so that each call copies just what
// was printed since the call before.
size_t feed_printed_seen;

// Serves as the refill of the console input. It first copies the new output and then adds the
// chunk in brackets, so a prompt printed too late would show up behind the wrong bracket. Output
// printed after the last call does not reach the transcript.
size_t feed_one_chunk(Input& input) {
    const std::string& printed = *console_out->capture;
    *feed_transcript += printed.substr(feed_printed_seen);
    feed_printed_seen = printed.size();
    // This check comes after the copying, so that a request for input beyond the last chunk still
    // records what was printed before it.
    if (feed_next == feed_chunks->size()) return 0;
    const std::string& chunk = (*feed_chunks)[feed_next++];
    *feed_transcript += "[" + chunk + "]";
    // A chunk is copied in one go to the start of the buffer, so it has to fit there whole.
    std::memcpy(input.buffer, chunk.data(), chunk.size());
    return chunk.size();
}

// The chunks are taken by value and the transcript is a local, and the globals point at both. They
// are therefore valid only while this function runs.
std::string transcript_of(std::vector<std::string> chunks) {
    std::string transcript;
    feed_chunks = &chunks;
    feed_next = 0;
    feed_transcript = &transcript;
    feed_printed_seen = 0;
    Input in;
    in.refill = feed_one_chunk;
    converse_on(in);
    return transcript;
}

TEST(SpecialAnswer, PromptsAppearAsSoonAsTheTokenBeforeIsRead) {
    ScratchDirectory dir;
    EXPECT_EQ(transcript_of({"anna\n", "special ", "answer ", ". ", "hello ", ". ", "hi ", ". ",
                             "hello ", ". ", "bye ", ". "}),
              "\nYour name:[anna\n]\n>>[special ][answer ][. ]\nYou:[hello ][. ]I:[hi ][. ]>>"
              "[hello ][. ]hi  \n>>[bye ][. ]");
    // The second transcript runs in the same directory as the first. The rule taught there does
    // not matter, since "hello" is not typed again, and the new command is taught but never
    // called.
    EXPECT_EQ(
        transcript_of({"anna\n", "special command .\n", "x y ?\n", ": z\n", ".\n", "bye .\n"}),
        "\nYour name:[anna\n]\n>>[special command .\n]\nYou:[x y ?\n]Command:[: z\n][.\n]>>"
        "[bye .\n]");
}

TEST(SpecialAnswer, EndOfInputWhileTeachingDropsTheRuleAndShutsDown) {
    struct Case {
        const char* input;
        const char* want;
    };
    // Every input begins with a fact, so that the test can tell an orderly shutdown that saves
    // memory from a plain abort. The last prompt in `want` shows how far the teaching got: "You:"
    // while the keys are open, "I:" or "Command:" once they are closed.
    const Case cases[] = {
        {"john is happy . special answer .", ">>\nYou:"},
        {"john is happy . special answer . hello", ">>\nYou:"},
        {"john is happy . special answer . hello ?", ">>\nYou:I:"},
        {"john is happy . special answer . hello ? hi there", ">>\nYou:I:"},
        {"john is happy . special command . hello . echo hi", ">>\nYou:Command:"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        // Both rule files start with one complete rule. Comparing them byte for byte afterwards
        // catches a half-taught rule that was saved as well as an old rule that was lost.
        const std::string old_rule = K + "\nold\n" + S + "\nrule\n" + E + "\n";
        write_file("spdans.ia", old_rule);
        write_file("commands.ia", old_rule);
        int status = 0;
        EXPECT_EQ(converse(std::string("anna\n") + c.input, &status), opening() + c.want)
            << c.input;
        // The same status as a run that ends with "bye .".
        EXPECT_EQ(status, 1) << c.input;
        EXPECT_EQ(read_file("spdans.ia"), old_rule) << c.input;
        EXPECT_EQ(read_file("commands.ia"), old_rule) << c.input;
        EXPECT_NE(read_file("memory.ia").find("happy"), std::string::npos) << c.input;
        EXPECT_FALSE(file_exists("exe.bat")) << c.input;
    }
}

TEST(SpecialRules, TaughtRulesAreSavedAndComeBackInTheSameOrder) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    converse(
        "anna\nspecial answer . hello . one . special answer . hello . two .\n"
        "special command . run . echo ran > ran.txt .\nbye .\n");
    // The newer rule is written first. Since the newest rule with the same keys acts, a reload
    // that turned the order round would answer "one" instead of "two".
    EXPECT_EQ(read_file("spdans.ia"),
              K + "\nhello\n" + S + "\ntwo\n" + K + "\nhello\n" + S + "\none\n" + E + "\n");
    EXPECT_EQ(read_file("commands.ia"), K + "\nrun\n" + S + "\necho\nran\n>\nran.txt\n" + E + "\n");
    // "hello ." gives "two" and a prompt, and "run ." gives a bare prompt because its output goes
    // to ran.txt. That file can only come from this second conversation, as the first one taught
    // the command without calling it.
    EXPECT_EQ(converse("anna\nhello . run .\nbye .\n"), opening() + "two  \n>>>>");
    EXPECT_EQ(read_file("ran.txt"), "ran\n");
}

TEST(SpecialRules, ADamagedRuleFileKeepsItsWholeRecordsAndABackup) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    // The second record breaks off inside its keys, with no S and no closing E. The first record
    // is whole and must survive, while "cut off ." must match nothing.
    const std::string damaged = K + "\nhello\n" + S + "\nhi\n" + K + "\ncut\noff\n";
    write_file("spdans.ia", damaged);
    EXPECT_EQ(converse("anna\nhello . cut off .\nbye .\n"), opening() + "hi  \n>>>>");
    EXPECT_EQ(read_file("spdans.ia.bak"), damaged);
    EXPECT_EQ(read_file("spdans.ia"), K + "\nhello\n" + S + "\nhi\n" + E + "\n");
    EXPECT_FALSE(file_exists("commands.ia.bak"));  // a missing file is no damage
}

// Commands run in-process write what they do to files; the test's own output is
// not the dialogue's.
TEST(SpecialCommand, WritesTheScriptAndRunsIt) {
    struct Case {
        const char* what;
        const char* input;
        const char* want;
        // The expected bytes of exe.bat, or null when no command ran and the file must not exist.
        const char* script;
        const char* result;  // out.txt, or null when it must not exist
    };
    // The script is the command's words, each followed by a blank, and then a line end, so "echo
    // ran > out.txt" becomes "echo ran > out.txt \n". Results are redirected to out.txt and do not
    // appear in `want`.
    const Case cases[] = {
        {"the script holds each word and a space", "special command . list . : dir /w . list .",
         "\nYou:Command:>>>>", ": dir /w \n", nullptr},
        {"empty words write a line end alone", "special command . list . . list .",
         "\nYou:Command:>>>>", "\n", nullptr},
        {"? is a word of the command", "special command . ask . echo ? > out.txt . ask .",
         "\nYou:Command:>>>>", "echo ? > out.txt \n", "?\n"},
        {"the command beats an answer taught after it",
         "special command . hello . echo ran > out.txt . special answer . hello . hi . hello .",
         "\nYou:Command:>>\nYou:I:>>>>", "echo ran > out.txt \n", "ran\n"},
        {"the command beats an answer taught before it",
         "special answer . hello . hi . special command . hello . echo ran > out.txt . hello .",
         "\nYou:I:>>\nYou:Command:>>>>", "echo ran > out.txt \n", "ran\n"},
        {"the newest command acts",
         "special command . go . echo one > out.txt . special command . go . echo two > "
         "out.txt . go ?",
         "\nYou:Command:>>\nYou:Command:>>>>", "echo two > out.txt \n", "two\n"},
        {"the sentence is matched as typed, question word included",
         "special command . what now . echo x > out.txt . what now ?", "\nYou:Command:>>>>",
         "echo x > out.txt \n", "x\n"},
        {"an unmatched sentence runs nothing",
         "special command . go . echo x > out.txt . Go . go now .", "\nYou:Command:>>>>>>", nullptr,
         nullptr},
        {"the command runs in the working directory",
         "special command . where . pwd > out.txt . where .", "\nYou:Command:>>>>",
         "pwd > out.txt \n", "<working directory>"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        std::string printed = converse(std::string("anna\n") + c.input);
        EXPECT_EQ(printed, opening() + c.want) << c.what << "\n" << visible(printed);
        EXPECT_EQ(file_exists("exe.bat"), c.script != nullptr) << c.what;
        // A null `script` must not reach the comparison with a string, and its meaning was already
        // checked by file_exists.
        if (c.script != nullptr) {
            EXPECT_EQ(read_file("exe.bat"), c.script) << c.what;
        }
        EXPECT_EQ(file_exists("out.txt"), c.result != nullptr) << c.what;
        if (c.result != nullptr) {
            std::string want = c.result;
            // The path differs for every scratch directory, so the table holds a placeholder that
            // is replaced here; pwd adds the line end.
            if (want == "<working directory>") want = dir.path() + "\n";
            EXPECT_EQ(read_file("out.txt"), want) << c.what;
        }
    }
}

// Minor page faults of the waited-for children: any shell started adds to them.
long child_page_faults() {
    struct rusage usage;
    // The figure is a running total for this process, so a caller has to compare a value taken
    // before with one taken after.
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

TEST(SpecialCommand, ANamedPipeInThePlaceOfTheScriptIsNotWaitedFor) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    // Opening a named pipe for writing normally blocks until someone reads it. The test therefore
    // uses the real executable with a limit of ten seconds, where a hang would give 124 instead of
    // 1.
    ASSERT_EQ(mkfifo("exe.bat", 0644), 0);
    EXPECT_EQ(run_program_for("anna\nspecial command . go . touch ran.txt .\ngo .\nbye .\n", 10),
              1);
    EXPECT_FALSE(file_exists("ran.txt"));
    EXPECT_NE(read_file("commands.ia").find("touch"), std::string::npos) << "the run was saved";
}

TEST(SpecialCommand, StartsNoShellWhenTheScriptCannotBeWritten) {
    CapturedConsole console;
    WordList command = words("touch ran.txt");
    // The pass without the obstacle is the control: it shows that a started shell does raise the
    // fault count, without which the blocked pass would prove nothing.
    for (bool blocked : {false, true}) {
        ScratchDirectory dir;
        if (blocked) {
            // A directory under the script's name cannot be opened for writing, not even by root,
            // whereas file permissions would not stop root.
            ASSERT_EQ(mkdir("exe.bat", 0755), 0);
        }
        long before = child_page_faults();
        run_command(command);
        EXPECT_EQ(child_page_faults() > before, !blocked) << "blocked: " << blocked;
        EXPECT_EQ(file_exists("ran.txt"), !blocked) << "blocked: " << blocked;
    }
    // run_command leaves the list to its caller, which is why both passes can use the same one and
    // it is released once here.
    free_words(command);
    EXPECT_EQ(console.printed, "");
}

TEST(SpecialCommand, ItsOutputLandsInItsPlaceInTheDialogue) {
    const std::string input =
        "anna\nspecial command . greet . echo hello from sh .\n"
        "greet .\njohn is happy . greet , greet ?\nbye .\n";
    // The real executable prints kBanner before the opening, unlike an in-process conversation.
    // The greeting then appears three times, and for "greet ," the comma's line end comes before
    // it.
    const std::string want = std::string(kBanner) + opening() +
                             "\nYou:Command:>>hello from sh\n>>>>\nhello from sh\n>>hello from "
                             "sh\n>>";
    // The shell writes to the same standard output by itself, so the program's earlier text has to
    // be out before the command starts. Both kinds of output are tried because C streams usually
    // buffer files and pipes in large blocks, where a wrong order would show.
    for (bool on_pipe : {false, true}) {
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        int status = 0;
        std::string printed =
            run_program(input, &status, on_pipe ? ProgramOutput::pipe : ProgramOutput::file);
        EXPECT_EQ(printed, want) << "on a pipe: " << on_pipe << "\n got:\n"
                                 << visible(printed) << "\n want:\n"
                                 << visible(want);
        EXPECT_EQ(status, 1);
    }
}

// The program ignores a closed reader (SIGPIPE) always, and interrupts while a
// command runs; the command itself gets the ordinary handling of all three.
TEST(SpecialCommand, AnInterruptDuringTheCommandDoesNotEndTheRun) {
    ScratchDirectory dir;
    write_file("verbs.ia", kTestVerbs);
    int status = 0;
    // The signals go to the parent of the shell that runs the script. grep reads its own status,
    // and because ignored signals stay ignored across exec, its mask shows what the command
    // inherited.
    std::string printed = run_program(
        "anna\nspecial command . stop . grep SigIgn /proc/self/status > mask.txt ; "
        "kill -INT $PPID ; kill -QUIT $PPID .\nstop . john is happy .\nbye .\n",
        &status);
    EXPECT_EQ(printed, std::string(kBanner) + opening() + "\nYou:Command:>>>>>>");
    EXPECT_EQ(status, 1);
    // The fact was typed after the signals, so finding it saved shows that the conversation went
    // on and shut down normally.
    EXPECT_NE(read_file("memory.ia").find("happy"), std::string::npos);
    const std::string mask_line = read_file("mask.txt");
    // The prefix is eight characters long, which is where the hexadecimal mask begins. ASSERT
    // stops here on any other text, since std::stoull would throw on it.
    ASSERT_EQ(mask_line.rfind("SigIgn:\t", 0), 0u) << mask_line;
    unsigned long long ignored = std::stoull(mask_line.substr(8), nullptr, 16);
    for (int signal_number : {SIGINT, SIGQUIT, SIGPIPE}) {
        // Signal n has bit n - 1 in the mask: SIGINT is 2 and tests 0x2, SIGQUIT is 3 and tests
        // 0x4. A zero bit means the signal is not ignored.
        EXPECT_EQ(ignored & (1ull << (signal_number - 1)), 0u) << "signal " << signal_number;
    }
}

}  // namespace
