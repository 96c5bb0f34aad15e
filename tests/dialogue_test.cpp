// Whole conversations: statements, links and their numbers, pronouns, questions,
// the order of the dispatch table, the end of a run and of the input, the cutting
// of long tokens and names, white space, and the real program's console and files.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>

#include "conversation/conversation_loop.h"
#include "conversation/start_shut.h"
#include "io/token_reader.h"
#include "support/test_support.h"

extern char** environ;

namespace {

const std::string E = marker('e');

// What a run prints after the name prompt, for the typed lines after the name.
struct Talk {
    const char* typed;    // after the name "anna"
    const char* printed;  // after "\nYour name:\n"
};

// What a run leaves in memory.ia, as tokens for file_of ("@o" and so on for markers).
struct Learnt {
    const char* typed;   // after the name "anna"; "bye ." is added
    const char* memory;  // tokens of memory.ia after the run
};

class Dialogue : public ::testing::Test {
  protected:
    void SetUp() override { write_file("verbs.ia", kTestVerbs); }

    // Removes what an earlier run of the same test saved, so each run starts afresh.
    static void forget_saved_files() {
        for (const char* name : {"memory.ia", "commands.ia", "spdans.ia"}) std::remove(name);
    }

    // Runs a conversation in-process and checks the exit status it gives.
    static std::string talk(const std::string& input) {
        int status = 0;
        std::string printed = converse(input, &status);
        EXPECT_EQ(status, 1) << visible(input);
        return printed;
    }

    static void expect_talks(const Talk* talks, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            forget_saved_files();
            std::string printed = talk(std::string("anna\n") + talks[i].typed);
            std::string want = std::string("\nYour name:\n") + talks[i].printed;
            EXPECT_EQ(printed, want) << talks[i].typed << "\ngot:\n"
                                     << visible(printed) << "\nwant:\n"
                                     << visible(want);
        }
    }

    static void expect_learnt(const Learnt* cases, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            forget_saved_files();
            talk(std::string("anna\n") + cases[i].typed + " bye .\n");
            std::string want = file_of(cases[i].memory);
            std::string got = read_file("memory.ia");
            EXPECT_EQ(got, want) << cases[i].typed << "\ngot:\n"
                                 << visible(got) << "\nwant:\n"
                                 << visible(want);
        }
    }

    ScratchDirectory directory_;
};

TEST_F(Dialogue, PromptsCommaLineEndsAndAnswers) {
    const Talk talks[] = {
        // A stored statement prints nothing; the prompt follows at once.
        {"john is happy .\nbye .\n", ">>>>"},
        // Sentences on one line: their prompts follow one another.
        {"john is happy . mary is sad .\nbye .\n", ">>>>>>"},
        // A sentence over several lines gets no prompt until its closing token.
        {"john\nis\nhappy\n.\nbye .\n", ">>>>"},
        // A comma prints a line end before anything else.
        {"john is happy ,\nbye .\n", ">>\n>>"},
        {"john is happy , mary is sad , bye .", ">>\n>>\n>>"},
        {"john is happy , who is happy ? bye .", ">>\n>>john    is    happy  \n>>"},
        // Questions print fact lines; the prompt follows the last line directly.
        {"john is happy . who is happy ? bye .", ">>>>john    is    happy  \n>>"},
        {"john is happy . WHO is happy ? bye .", ">>>>john    is    happy  \n>>"},
        // Only the verb phrase matches at first; subject and object exchanged find it.
        {"john is happy . what is john ? bye .", ">>>>john    is    happy  \n>>"},
        {"john is happy . john is sad . mary is happy . john is ? bye .",
         ">>>>>>>>john    is    happy  \njohn    is    sad  \n>>"},
        {"john is happy . is john happy ? bye .", ">>>>I don't know\n>>"},
        {"who is happy ? bye .", ">>I don't know\n>>"},
        {"john is happy . john ? what ? ? bye .",
         ">>>>Sorry, I do not understand...\n>>Sorry, I do not understand...\n"
         ">>Sorry, I do not understand...\n>>"},
        // Only the first question word goes: "what john" is asked, not "john".
        {"john is happy . what what john ? bye .", ">>>>I don't know\n>>"},
        // "Why" with a capital is a question word, not a walk of the links.
        {"john is happy . Why is john happy ? bye .", ">>>>I don't know\n>>"},
        // Questions are rewritten for the speaker too.
        {"i am happy . who am i ? bye .", ">>>>anna    is    happy  \n>>"},
        // The last fact printed becomes current.
        {"john is happy . mary is happy . who is happy ? she is rich . who is rich ? bye .",
         ">>>>>>john    is    happy  \nmary    is    happy  \n>>>>mary    is    rich  \n>>"},
    };
    expect_talks(talks, std::size(talks));
}

TEST_F(Dialogue, OnlyTheTwelveQuestionWordsAreDropped) {
    // "<word> john ?" keeps two words, and so gets an answer, unless the word goes.
    for (const char* word : {"what", "which", "where", "who", "why", "how", "What", "Which",
                             "Where", "Who", "Why", "How"}) {
        forget_saved_files();
        std::string printed = talk(std::string("anna\n") + word + " john ?");
        EXPECT_EQ(printed, opening() + "Sorry, I do not understand...\n>>") << word;
    }
    for (const char* word : {"WHAT", "whose", "when", "Whom", "HOW"}) {
        forget_saved_files();
        std::string printed = talk(std::string("anna\n") + word + " john ?");
        EXPECT_EQ(printed, opening() + "I don't know\n>>") << word;
    }
}

TEST_F(Dialogue, StatementsAreRewrittenSplitStoredAndLinked) {
    const Learnt cases[] = {
        {"john is happy .", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        // The codes of the verb phrase: type of the last verb word, time of the first.
        {"john has been happy .", "0 @o john @v 1 1 has been @a 0 0 0 0 happy @e"},
        {"i am happy . my dog likes you .",
         "0 @o anna @v 1 0 is @a 0 0 0 0 happy @o anna's dog @v 2 0 likes @a 0 0 0 0 i @e"},
        // Sentences that cannot be split are dropped.
        {"john . is john happy . the big dog . ! . good .", "0 @e"},
        {"john is happy . so john is rich .",
         "3 @o john @v 1 0 is @a 0 1 0 1 2 happy @a 0 2 1 1 0 rich @e"},
        {"john is happy . that is why mary is sad .",
         "3 @o john @v 1 0 is @a 0 1 1 2 0 happy @o mary @v 1 0 is @a 0 2 0 1 1 sad @e"},
        // A known fact becomes current and is the one linked to.
        {"john is happy . mary is sad . john is happy . so john is rich .",
         "3 @o john @v 1 0 is @a 0 1 0 1 2 happy @a 0 2 1 1 0 rich "
         "@o mary @v 1 0 is @a 0 0 0 0 sad @e"},
        // A fact linked to itself; repeated links are added again.
        {"john is happy . so john is happy .", "2 @o john @v 1 0 is @a 0 1 1 1 1 1 happy @e"},
        {"john is happy . so john is rich . john is happy . so john is rich .",
         "3 @o john @v 1 0 is @a 0 1 0 2 2 2 happy @a 0 2 2 1 1 0 rich @e"},
        // The comma stores and the full stop's "so" links to what it stored.
        {"john is happy , so he is rich .",
         "3 @o john @v 1 0 is @a 0 1 0 1 2 happy @a 0 2 1 1 0 rich @e"},
        // Openings that do not link: no current fact, a comma, a capital letter.
        {"so john is rich .", "0 @o so john @v 1 0 is @a 0 0 0 0 rich @e"},
        {"that is why mary is sad .", "0 @o that @v 1 0 is is @a 0 0 0 0 why mary sad @e"},
        {"john is happy . so john is rich ,",
         "0 @o john @v 1 0 is @a 0 0 0 0 happy @o so john @v 1 0 is @a 0 0 0 0 rich @e"},
        {"john is happy . So john is rich .",
         "0 @o john @v 1 0 is @a 0 0 0 0 happy @o So john @v 1 0 is @a 0 0 0 0 rich @e"},
        // An opening whose rest cannot be split is lost with it: nothing numbered.
        {"john is happy . so . so mary .", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        // Judgements look at the first word only, and need a current fact.
        {"john is happy . good morning .", "0 @o john @v 1 0 is @a 1 0 0 0 happy @e"},
        {"john is happy . good . bad weather today .", "0 @o john @v 1 0 is @a 2 0 0 0 happy @e"},
        {"good . john is happy .", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
    };
    expect_learnt(cases, std::size(cases));
}

TEST_F(Dialogue, PronounsStandForTheCurrentFactsSubject) {
    struct Case {
        const char* pronoun;
        const char* subject_printed;
    };
    const Case cases[] = {
        {"this", "big  john  "},    {"This", "big  john  "},    {"he", "big  john  "},
        {"she", "big  john  "},     {"it", "big  john  "},      {"He", "big  john  "},
        {"She", "big  john  "},     {"It", "big  john  "},      {"his", "big  john  's  "},
        {"her", "big  john  's  "}, {"its", "big  john  's  "}, {"His", "big  john  's  "},
        {"Her", "big  john  's  "}, {"Its", "big  john  's  "}, {"HE", "HE  "},
        {"that", "that  "},         {"him", "him  "},
    };
    for (const Case& c : cases) {
        std::string typed =
            std::string("anna\nbig john is tall . ") + c.pronoun + " likes mary . who likes mary ?";
        std::string want = opening() + ">>>>" + c.subject_printed + "  likes    mary  \n>>";
        forget_saved_files();
        std::string printed = talk(typed);
        EXPECT_EQ(printed, want) << c.pronoun << "\n" << visible(printed);
    }
    const Learnt learnt[] = {
        // With no current fact a pronoun is a word.
        {"he is rich .", "0 @o he @v 1 0 is @a 0 0 0 0 rich @e"},
        // A pronoun stands for the subject of the fact current when it is read.
        {"john is happy . mary is sad . he is rich .",
         "0 @o john @v 1 0 is @a 0 0 0 0 happy @o mary @v 1 0 is @a 0 0 0 0 sad @a 0 0 0 0 rich "
         "@e"},
        {"john is happy . she likes me .",
         "0 @o john @v 1 0 is @a 0 0 0 0 happy @v 2 0 likes @a 0 0 0 0 anna @e"},
    };
    expect_learnt(learnt, std::size(learnt));
}

TEST_F(Dialogue, DispatchRowsAreTriedInTheirOrder) {
    const Talk talks[] = {
        // Words after the tested ones play no part.
        {"read a file now . nosuchfile bye .", ">>\nFile name:\n>>"},
        {"read a file special answer . nosuchfile bye .", ">>\nFile name:\n>>"},
        {"special answer please . hello . hi there . hello . bye .", ">>\nYou:I:>>hi  there  \n>>"},
        {"special command . x . true . bye .", ">>\nYou:Command:>>"},
        // Too few words, or the wrong closing token: no request.
        {"read a . special . bye .", ">>>>>>"},
        {"special answer ? bye .", ">>I don't know\n>>"},
        // A walk needs a current fact; without one the sentence is a question.
        {"john is happy . why is john happy ? bye .", ">>>>I don't know.\n>>"},
        {"why is john happy ? bye .", ">>I don't know\n>>"},
        {"john is happy . and so what ? bye .", ">>>>I don't know.\n>>"},
        {"john is happy . And so ? bye .", ">>>>I don't know\n>>"},
        {"and so ? bye .", ">>I don't know\n>>"},
        // Substituted words count as first words.
        {"why is here . it ? bye .", ">>>>I don't know.\n>>"},
        // "^" acts at once and keeps the words typed before it.
        {"john ^ is happy . who is happy ? bye .", ">>>>>>john    is    happy  \n>>"},
        {"john is happy . ^ bye .",
         ">>>>john  \t(type:1 time:0) is  \t(good:0) happy   0 0 0 \n>>"},
        // "!" is a word without a current fact, and acts at once with one.
        {"john ! is happy . who is happy ? bye .", ">>>>john  !    is    happy  \n>>"},
        {"john is happy . mary ! is sad . who is sad ? bye .",
         ">>>>number:0\nwhy_number:0\nwhy:\nso_number:0\nso:\n>>>>mary    is    sad  \n>>"},
    };
    expect_talks(talks, std::size(talks));
}

TEST_F(Dialogue, OnlyByeAsFirstWordBeforeAFullStopEndsTheRun) {
    const Learnt cases[] = {
        {"bye . john is happy .", "0 @e"},
        {"bye for now . john is happy .", "0 @e"},
        {"Bye . john is happy .", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        {"bye , john is happy .", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        {"bye ? john is happy .", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        {"hello bye . john is happy .", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        {"john is happy . goodbye . byebye .", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
    };
    expect_learnt(cases, std::size(cases));
    EXPECT_EQ(talk("anna\nbye . john is happy . who is happy ?"), opening());
    EXPECT_EQ(read_file("commands.ia"), E + "\n");
    EXPECT_EQ(read_file("spdans.ia"), E + "\n");
}

TEST_F(Dialogue, ByeRightAfterStartUpWritesBackWhatWasLoaded) {
    const std::string memory_tokens =
        "4 @o john @v 1 0 is @a 1 3 1 2 0 happy @a 0 0 0 0 @o the cat @v -2 7 likes @a 2 2 0 1 3 "
        "fish @e";
    const std::string rule_tokens = "@k how are you @s fine thanks @k hello @s @e";
    // Written with spaces, tabs and blank lines instead of one token per line.
    auto spread = [](const std::string& file) {
        std::string bytes;
        for (char byte : file)
            bytes += byte == '\n' ? std::string(" \t\n\n ") : std::string(1, byte);
        return bytes;
    };
    write_file("memory.ia", spread(file_of(memory_tokens)));
    write_file("commands.ia", spread(file_of(rule_tokens)));
    write_file("spdans.ia", spread(file_of(rule_tokens)));
    EXPECT_EQ(talk("anna\nbye .\n"), opening());
    EXPECT_EQ(read_file("memory.ia"), file_of(memory_tokens));
    EXPECT_EQ(read_file("commands.ia"), file_of(rule_tokens));
    EXPECT_EQ(read_file("spdans.ia"), file_of(rule_tokens));
}

TEST_F(Dialogue, EndOfInputBeforeTheNameReadsAndWritesNothing) {
    const std::string old_memory = "not a memory file";
    for (const char* input : {"", " \n\t\r\n\v\f"}) {
        write_file("memory.ia", old_memory);
        EXPECT_EQ(talk(input), "\nYour name:") << visible(input);
        EXPECT_EQ(read_file("memory.ia"), old_memory);
        EXPECT_FALSE(file_exists("memory.ia.bak"));
        EXPECT_FALSE(file_exists("commands.ia"));
        EXPECT_FALSE(file_exists("spdans.ia"));
    }
}

TEST_F(Dialogue, EndOfInputLaterShutsDownAsByeDoes) {
    struct Case {
        const char* input;
        const char* printed;  // after "\nYour name:"
        const char* memory;
    };
    const Case cases[] = {
        {"anna", "\n>>", "0 @e"},
        {"anna\njohn is happy . mary is", "\n>>>>", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        {"anna\njohn is happy . bye", "\n>>>>", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        {"anna\njohn is happy . special answer . hello",
         "\n>>>>\nYou:", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
        {"anna\njohn is happy . read a file .",
         "\n>>>>\nFile name:", "0 @o john @v 1 0 is @a 0 0 0 0 happy @e"},
    };
    for (const Case& c : cases) {
        forget_saved_files();
        std::string printed = talk(c.input);
        EXPECT_EQ(printed, std::string("\nYour name:") + c.printed) << c.input << "\n"
                                                                    << visible(printed);
        EXPECT_EQ(read_file("memory.ia"), file_of(c.memory)) << c.input;
        EXPECT_EQ(read_file("commands.ia"), E + "\n") << c.input;
        EXPECT_EQ(read_file("spdans.ia"), E + "\n") << c.input;
    }
}

TEST_F(Dialogue, LongTokensAreCutTo19BytesNeverInsideACharacter) {
    const std::string a = "aaaaaaaaaaaaaaaaaaaaaaaaa";
    const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
    struct Case {
        std::string typed;
        std::string kept;
    };
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs"},  // the rest is no word
        {a.substr(0, 19), a.substr(0, 19)},
        {a.substr(0, 17) + e_acute, a.substr(0, 17) + e_acute},
        {a.substr(0, 18) + e_acute, a.substr(0, 18)},
        {a.substr(0, 17) + e_acute + "b", a.substr(0, 17) + e_acute},
        {a.substr(0, 16) + euro, a.substr(0, 16) + euro},
        {a.substr(0, 17) + euro, a.substr(0, 17)},
        {a.substr(0, 18) + euro, a.substr(0, 18)},
        {a.substr(0, 15) + smile, a.substr(0, 15) + smile},
        {a.substr(0, 16) + smile + smile, a.substr(0, 16)},
        {e_acute + e_acute + e_acute + e_acute + e_acute + e_acute + e_acute + e_acute + e_acute +
             e_acute,
         e_acute + e_acute + e_acute + e_acute + e_acute + e_acute + e_acute + e_acute + e_acute},
        // Bytes that form no well-formed sequence are cut like any others.
        {a.substr(0, 18) + "\xC3(", a.substr(0, 18) + "\xC3"},
        {a.substr(0, 18) + "\xA9\xA9", a.substr(0, 18) + "\xA9"},
        {a.substr(0, 18) + "\xE0\x80\x80", a.substr(0, 18) + "\xE0"},
    };
    for (const Case& c : cases) {
        forget_saved_files();
        std::string printed = talk("anna\n" + c.typed + " is happy . who is happy ?");
        std::string want = opening() + ">>" + c.kept + "    is    happy  \n>>";
        EXPECT_EQ(printed, want) << visible(c.typed) << "\ngot:\n" << visible(printed);
    }
}

TEST_F(Dialogue, TheNameIsOneTokenCutTo17Bytes) {
    struct Case {
        const char* typed;            // the first line
        const char* subject_printed;  // for "my dog is big ."
    };
    const Case cases[] = {
        {"anna", "anna's  dog  "},
        {"Anna", "Anna's  dog  "},
        {"abcdefghijklmnopq", "abcdefghijklmnopq's  dog  "},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopq's  dog  "},  // the rest is dropped
        {"aaaaaaaaaaaaaaaa\xC3\xA9", "aaaaaaaaaaaaaaaa's  dog  "},
        {"  anna  ", "anna's  dog  "},
        {"anna maria", "maria  anna's  dog  "},  // the second word starts the first sentence
    };
    for (const Case& c : cases) {
        forget_saved_files();
        std::string printed = talk(std::string(c.typed) + "\nmy dog is big . who is big ?");
        std::string want = opening() + ">>" + c.subject_printed + "  is    big  \n>>";
        EXPECT_EQ(printed, want) << visible(c.typed) << "\ngot:\n" << visible(printed);
    }
}

TEST_F(Dialogue, EveryCLocaleWhiteSpaceSeparatesTokens) {
    // The lexicon with CRLF line ends reads the same.
    std::string crlf_verbs;
    for (char byte : std::string(kTestVerbs)) {
        if (byte == '\n') crlf_verbs += '\r';
        crlf_verbs += byte;
    }
    write_file("verbs.ia", crlf_verbs);
    std::string printed =
        talk("anna\r\njohn\tis\vhappy\f.\r\nwho\t\tis happy\v?\r\n\r\nbye\f.\r\n");
    EXPECT_EQ(printed, opening() + ">>john    is    happy  \n>>") << visible(printed);
    EXPECT_EQ(read_file("memory.ia"), file_of("0 @o john @v 1 0 is @a 0 0 0 0 happy @e"));
}

// A console that hands over one byte per read, so every token and every UTF-8
// sequence straddles the ends of the input buffer.
size_t refill_one_byte(Input& input) {
    if (input.memory_position >= input.memory_size) return 0;
    input.buffer[0] = input.memory[input.memory_position++];
    return 1;
}

std::string converse_byte_by_byte(const std::string& typed) {
    Input in;
    open_memory_input(in, typed.data(), typed.size());
    in.refill = refill_one_byte;
    int status = 0;
    std::string printed = converse_on(in, &status);
    EXPECT_EQ(status, 1);
    return printed;
}

TEST_F(Dialogue, InputArrivingByteByByteReadsTheSame) {
    const std::string long_word =
        "aaaaaaaaaaaaaaaaa\xE2\x82\xAC"
        "bbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    const std::string typed = "anna\r\n" + long_word + "\tis\vhappy\f.\r\nwho is happy ?" +
                              " abcdefghijklmnopqrstuvwxyz likes " + long_word + " , so it is" +
                              " sad . why ? bye .\n";
    forget_saved_files();
    std::string whole = talk(typed);
    std::string whole_memory = read_file("memory.ia");
    ASSERT_NE(whole_memory.find("abcdefghijklmnopqrs\n"), std::string::npos) << visible(whole);
    forget_saved_files();
    std::string pieces = converse_byte_by_byte(typed);
    EXPECT_EQ(pieces, whole) << visible(pieces);
    EXPECT_EQ(read_file("memory.ia"), whole_memory);
}

TEST_F(Dialogue, SentencesOfAHundredThousandWordsAreHandled) {
    std::string subject;
    for (int i = 0; i < 100000; ++i) subject += "w" + std::to_string(i) + " ";
    std::string printed =
        talk("anna\n" + subject + "is happy . so " + subject + "is rich . who is rich ? bye .");
    std::string line;
    for (int i = 0; i < 100000; ++i) line += "w" + std::to_string(i) + "  ";
    EXPECT_EQ(printed, opening() + ">>>>" + line + "  is    rich  \n>>");
    std::string saved = read_file("memory.ia");
    EXPECT_EQ(saved.substr(0, 2), "3\n");
    EXPECT_NE(saved.find("w99999\n" + marker('v')), std::string::npos);
}

// The example dialogue of the README, with the lexicon the program ships with: what
// follows ">>" on a line is typed, every other line is printed. Lines that start
// with "-- " are the notes of a terminal, which pipes do not get.
TEST(Readme, TheExampleDialogueRunsAsShown) {
    const std::string readme = read_file(FACTCHAT_SOURCE_DIR "/README.md");
    const std::string verbs = read_file(FACTCHAT_SOURCE_DIR "/data/verbs.ia");
    size_t start = readme.find("\n    >>");
    ASSERT_NE(start, std::string::npos);
    size_t end = readme.find("\n\n", start);
    std::string typed = "anna\n", want = "\nYour name:\n";
    size_t line_start = start + 1;
    while (line_start < end) {
        size_t line_end = readme.find('\n', line_start);
        std::string line = readme.substr(line_start + 4, line_end - line_start - 4);
        if (line.rfind("-- ", 0) == 0) {
            // a note: printed at a terminal only
        } else if (line.rfind(">>", 0) == 0) {
            want += ">>";
            if (line.size() > 2) typed += line.substr(2) + "\n";
        } else {
            want += line + "\n";
        }
        line_start = line_end + 1;
    }
    ScratchDirectory directory;
    write_file("verbs.ia", verbs);
    std::string printed = converse(typed + "bye .\n");
    EXPECT_EQ(printed, want) << "typed:\n" << typed << "got:\n" << visible(printed);
}

// The real executable, run with its standard input from a file.
TEST_F(Dialogue, TheProgramPrintsItsBannerOnceAndEndsWithStatusOne) {
    const std::string banner = kBanner;
    ASSERT_FALSE(banner.empty());
    EXPECT_EQ(banner.find('\n'), banner.size() - 1) << "one line, ended by a line end";

    int status = 0;
    std::string printed = run_program("anna\nbye .\n", &status);
    EXPECT_EQ(printed, banner + "\nYour name:\n>>") << visible(printed);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file("memory.ia"), "0\n" + E + "\n");
    EXPECT_EQ(read_file("commands.ia"), E + "\n");
    EXPECT_EQ(read_file("spdans.ia"), E + "\n");

    printed = run_program(
        "anna\njohn is happy , so he is rich . who is rich ?\nwhat is john ? "
        "bye .\njohn is sad .\n",
        &status);
    EXPECT_EQ(printed, banner +
                           "\nYour name:\n>>\n>>>>john    is    rich  \n"
                           ">>john    is    happy  \njohn    is    rich  \n>>")
        << visible(printed);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file("memory.ia"),
              file_of("3 @o john @v 1 0 is @a 0 1 0 1 2 happy @a 0 2 1 1 0 rich @e"));

    // The next run starts from what was saved.
    printed = run_program("anna\njohn is ? mary", &status);
    EXPECT_EQ(printed, banner + "\nYour name:\n>>john    is    happy  \njohn    is    rich  \n>>")
        << visible(printed);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file("memory.ia"),
              file_of("3 @o john @v 1 0 is @a 0 1 0 1 2 happy @a 0 2 1 1 0 rich @e"));
}

TEST_F(Dialogue, TheProgramWritesNoFileWhenInputEndsBeforeTheName) {
    int status = 0;
    std::string printed = run_program("", &status);
    EXPECT_EQ(printed, std::string(kBanner) + "\nYour name:") << visible(printed);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(file_exists("memory.ia"));
    EXPECT_FALSE(file_exists("commands.ia"));
    EXPECT_FALSE(file_exists("spdans.ia"));
}

TEST_F(Dialogue, PromptsAreShownBeforeTheProgramWaitsForInput) {
    LiveRun run;
    ASSERT_TRUE(run.started());
    const std::string banner = kBanner;
    ASSERT_TRUE(run.wait_for_ending(banner + "\nYour name:")) << visible(run.seen());
    run.type("anna\n");
    ASSERT_TRUE(run.wait_for_ending("\n>>")) << visible(run.seen());
    run.type("john is happy . who is happy ?\n");
    ASSERT_TRUE(run.wait_for_ending(">>john    is    happy  \n>>")) << visible(run.seen());
    run.type("mary is\n");  // half a sentence: nothing is printed while it waits
    run.type("sad ,\n");
    ASSERT_TRUE(run.wait_for_ending(">>\n>>")) << visible(run.seen());
    run.close_input();
    int status = run.wait_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(run.seen(), banner + "\nYour name:\n>>>>john    is    happy  \n>>\n>>");
    EXPECT_EQ(read_file("memory.ia"), file_of("0 @o john @v 1 0 is @a 0 0 0 0 happy @o mary @v 1 "
                                              "0 is @a 0 0 0 0 sad @e"));
}

TEST_F(Dialogue, AnInterruptedOrKilledRunSavesNothing) {
    for (int number : {SIGINT, SIGTERM, SIGKILL}) {
        LiveRun run;
        ASSERT_TRUE(run.started());
        run.type("anna\njohn is happy .\n");
        ASSERT_TRUE(run.wait_for_ending("\n>>>>")) << visible(run.seen());
        run.signal(number);
        int status = run.wait_end();
        ASSERT_TRUE(WIFSIGNALED(status)) << number;
        EXPECT_EQ(WTERMSIG(status), number);
        EXPECT_FALSE(file_exists("memory.ia")) << number;
        EXPECT_FALSE(file_exists("commands.ia")) << number;
        EXPECT_FALSE(file_exists("spdans.ia")) << number;
    }
}

}  // namespace
