// The command line of the real executables: what each option prints and the exit
// status it gives, that a bad command line reads and writes nothing, -C, and the one
// line said when no verb lexicon can be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "conversation/exit_status.h"
#include "conversation/start_shut.h"
#include "main/build_info.h"
#include "support/test_support.h"

namespace {

// Standard input of a whole run, one line per turn: the name asked for first, a statement to
// learn, a question only that statement answers, and the goodbye. The tests that expect an early
// exit also send it, so that a program which wrongly began to talk would have something to read.
const std::string kConversation = "anna\njohn is happy .\nwho is happy ?\nbye .\n";

// Puts each argument in its own brackets, so that a failure message shows where one ends and the
// next begins: {"-C", "talk"} becomes "[-C] [talk] ", while {"-Ctalk"} becomes "[-Ctalk] ".
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += "[" + argument + "] ";
    return text;
}

// The names in the working directory, sorted, to see that a run left it alone.
std::vector<std::string> listing(const std::string& directory = ".") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        // Subdirectories are walked too, so a file created at any depth shows up. Only names are
        // kept, relative to `directory`; a file rewritten under its old name gives the same
        // listing.
        names.push_back(entry.path().lexically_relative(directory).string());
    }
    // The order in which a directory is walked is unspecified, so two listings of the same files
    // compare equal only once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest builds a new fixture for each TEST_F, so the scratch directory lasts for one test.
// The cases looped over inside a test share it, and must clear away what an earlier case left
// behind.
class CommandLine : public ::testing::Test {
  protected:
    ScratchDirectory directory_;
};

// Runs each argument list with a full conversation waiting on standard input and a lexicon in
// place, then checks that none of the input was taken and that the directory lists the same names
// as before.
TEST_F(CommandLine, HelpAndVersionPrintWhatWasAskedAndReadNothing) {
    write_file("verbs.ia", kTestVerbs);
    const std::vector<std::string> before = listing();
    struct Case {
        std::vector<std::string> arguments;
        bool help;  // else the version
    };
    // Two of the rows hold both options in opposite order, which pins down that the first one
    // given decides: "-h --version" prints the help, "--version --plain --help" the version.
    const Case cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--plain", "-h", "--version"}, true},   // the first of them
        {{"-C", "nowhere", "--version"}, false},  // not entered
        {{"--version", "--plain", "--help"}, false},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, c.arguments, kConversation);
        EXPECT_EQ(run.status, kExitHelp) << joined(c.arguments);
        EXPECT_EQ(run.err, "") << joined(c.arguments);
        EXPECT_EQ(run.input_read, 0) << joined(c.arguments);
        if (c.help) {
            // rfind with position 0 can only match at the very start, so this asks whether the
            // text begins with the prefix. The same idiom checks standard error in the tests
            // below.
            EXPECT_EQ(run.out.rfind("Usage: factchat ", 0), 0u) << visible(run.out);
        } else {
            EXPECT_EQ(run.out, "factchat " FACTCHAT_VERSION "\n");
        }
        EXPECT_EQ(listing(), before) << joined(c.arguments);
    }
    // regex_match must cover the whole string, so "1.2.3" passes while "1.2" and "1.2.3-rc" do
    // not.
    EXPECT_TRUE(std::regex_match(FACTCHAT_VERSION, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
}

TEST_F(CommandLine, HelpNamesEveryOptionAndEveryExitStatus) {
    std::string help = run_with_arguments(FACTCHAT_BINARY, {"--help"}).out;
    for (const char* option :
         {"-C DIR", "--directory DIR", "--plain", "--natural", "-h, --help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The status is looked for as the start of a table row, with a line break, two spaces, the
    // number and two spaces, so that the same digit elsewhere in the help does not count.
    for (int status : {kExitHelp, kExitNormal, kExitUsage, kExitSaveFailed, kExitDirectoryBusy}) {
        EXPECT_NE(help.find("\n  " + std::to_string(status) + "  "), std::string::npos) << status;
    }
    // Every example sentence is closed by its own "." or "?".
    for (const char* example : {"john is happy .", "who is happy ?", "bye ."}) {
        EXPECT_NE(help.find(example), std::string::npos) << example;
    }
    // Goes up from the executable to the installation's root: /opt/x/bin/factchat gives /opt/x,
    // and so /opt/x/share/factchat/verbs.ia. canonical resolves symbolic links first, and throws
    // if the executable does not exist.
    const std::filesystem::path installed =
        std::filesystem::canonical(FACTCHAT_BINARY).parent_path().parent_path() /
        "share/factchat/verbs.ia";
    EXPECT_NE(help.find("\n                           " + installed.string() + "\n"),
              std::string::npos)
        << "names the installed lexicon it falls back on: " << visible(help);
    // The help fits a terminal of 80 columns, but for the installed lexicon's path,
    // which is as long as the place of the installation makes it.
    for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
         start = end + 1) {
        // `end` is the position of the line break, which is left out of the measured line. For
        // "ab\ncd\n" the passes give "ab" (0 to 2) and "cd" (3 to 5); the search from 6 then finds
        // nothing and the loop ends.
        std::string line = help.substr(start, end - start);
        if (line.find("/share/factchat/verbs.ia") == std::string::npos) {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

// Each case must give the usage status, an empty standard output and one line on standard error,
// with the input unread and no file name added or removed.
TEST_F(CommandLine, ABadCommandLineSaysSoInOneLineAndTouchesNothing) {
    write_file("verbs.ia", kTestVerbs);
    // Serves two cases: as an argument that no option takes, and as a name given to -C that exists
    // but is not a directory.
    write_file("notes.txt", "john is tall .");
    const std::vector<std::string> before = listing();
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
        // True when the command line itself is malformed, where the message refers to the help.
        // False when it is well formed but the directory cannot be entered.
        bool points_to_help;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'", true},
        {{"-x"}, "unknown option '-x'", true},
        {{"--plain", "--helpme"}, "unknown option '--helpme'", true},
        // An error wins over --help and --version, wherever it stands.
        {{"--help", "--bogus"}, "unknown option '--bogus'", true},
        {{"--bogus", "--version"}, "unknown option '--bogus'", true},
        {{"--version", "stray"}, "unexpected argument 'stray'", true},
        {{"-h", "-C"}, "option '-C' needs a directory", true},
        {{"-C"}, "option '-C' needs a directory", true},
        {{"--directory"}, "option '--directory' needs a directory", true},
        {{"notes.txt"}, "unexpected argument 'notes.txt'", true},
        {{"--", "--help"}, "unexpected argument '--help'", true},
        {{"-C", "nowhere"}, "cannot enter directory 'nowhere'", false},
        {{"-C", "notes.txt"}, "cannot enter directory 'notes.txt'", false},
        {{"--directory="}, "cannot enter directory ''", false},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, c.arguments, kConversation);
        EXPECT_EQ(run.status, kExitUsage) << joined(c.arguments);
        EXPECT_EQ(run.out, "") << joined(c.arguments);
        EXPECT_EQ(run.err.rfind(std::string("factchat: ") + c.says, 0), 0u) << visible(run.err);
        // The first line break must be the last character, hence exactly one line. For an empty
        // text both sides would be npos and compare equal, so it is the prefix check before this
        // that demands some output.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << visible(run.err);
        // Compares two truth values, so a hint at the help that is missing and one that is out of
        // place both fail.
        EXPECT_EQ(run.err.find("'factchat --help'") != std::string::npos, c.points_to_help)
            << visible(run.err);
        EXPECT_EQ(run.input_read, 0) << joined(c.arguments);
        EXPECT_EQ(listing(), before) << joined(c.arguments);
    }
}

TEST_F(CommandLine, TheConversationTakesPlaceInTheDirectoryNamedByC) {
    // Piped input is not echoed, so the prompts run together. After the name comes ">>", the
    // statement is learnt without a reply and the next ">>" follows directly, then the answer on
    // its line and the ">>" at which "bye ." is read.
    const std::string transcript =
        std::string(kBanner) + "\nYour name:\n>>>>john    is    happy  \n>>";
    struct Case {
        std::vector<std::string> arguments;
        const char* where;  // the directory talked in
    };
    // The first four rows are spellings of the same option, separate or joined to its value, and
    // must behave alike. The last two reach talk/deeper, by repeating the option and by a path
    // with ".." in it.
    const Case cases[] = {
        {{"-C", "talk"}, "talk"},
        {{"--directory", "talk"}, "talk"},
        {{"--directory=talk"}, "talk"},
        {{"-Ctalk"}, "talk"},
        {{"-C", "talk", "-C", "deeper"}, "talk/deeper"},  // each from the one before
        {{"-C", "talk/../talk/deeper", "--plain"}, "talk/deeper"},
    };
    for (const Case& c : cases) {
        // Both directories are made afresh for every case, so no memory.ia of an earlier case is
        // loaded. The lexicon is written only where the talk should take place, so a run in the
        // wrong one of the two would not find it there.
        std::filesystem::remove_all("talk");
        std::filesystem::create_directories("talk/deeper");
        write_file(std::string(c.where) + "/verbs.ia", kTestVerbs);
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, c.arguments, kConversation);
        EXPECT_EQ(run.status, kExitNormal) << joined(c.arguments);
        EXPECT_EQ(run.out, transcript) << joined(c.arguments) << visible(run.out);
        EXPECT_EQ(run.err, "") << joined(c.arguments);
        EXPECT_NE(read_file(std::string(c.where) + "/memory.ia").find("john"), std::string::npos)
            << joined(c.arguments);
        // Nothing beside the directory talked in.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                                std::filesystem::directory_iterator()),
                  1)
            << joined(c.arguments);
    }
}

// Gives the same input to two runs that differ only in --plain and compares output, standard error
// and the saved memory with each other, not with a fixed text.
TEST_F(CommandLine, PlainChangesNoByteOnPipes) {
    std::filesystem::create_directories("with");
    std::filesystem::create_directories("without");
    const std::string input =
        "anna\njohn is happy , so he is rich . who is rich ?\nwhy ? ! ^ good .\nbye .\n";
    write_file("with/verbs.ia", kTestVerbs);
    write_file("without/verbs.ia", kTestVerbs);
    // Each run has its own directory because a run saves memory.ia on leaving; in a shared one the
    // second would start with the facts of the first and could answer differently.
    ProgramRun plain = run_with_arguments(FACTCHAT_BINARY, {"-C", "with", "--plain"}, input);
    ProgramRun usual = run_with_arguments(FACTCHAT_BINARY, {"-C", "without"}, input);
    EXPECT_EQ(plain.status, kExitNormal);
    EXPECT_EQ(plain.out, usual.out) << visible(plain.out);
    EXPECT_EQ(plain.err, usual.err);
    EXPECT_EQ(read_file("with/memory.ia"), read_file("without/memory.ia"));
}

TEST_F(CommandLine, OneLineSaysWhenNoVerbLexiconCanBeRead) {
    enum class Here { lexicon, nothing, directory };
    struct Case {
        Here here;  // what stands at verbs.ia in the working directory
        const char* says;
        // Without a lexicon the statement is not learnt and the question finds nothing, yet the
        // conversation goes on and ends with the normal status.
        const char* answer;  // to "who is happy ?"
    };
    const Case cases[] = {
        {Here::lexicon, "", "john    is    happy  \n"},
        {Here::nothing, "factchat: no verb lexicon (verbs.ia here, or ", "I don't know\n"},
        {Here::directory, "factchat: cannot read verbs.ia", "I don't know\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("verbs.ia");
        if (c.here == Here::lexicon) write_file("verbs.ia", kTestVerbs);
        if (c.here == Here::directory) std::filesystem::create_directory("verbs.ia");
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, {}, kConversation);
        EXPECT_EQ(run.status, kExitNormal);
        EXPECT_EQ(run.out, std::string(kBanner) + "\nYour name:\n>>>>" + c.answer + ">>")
            << visible(run.out);
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << visible(run.err);
        if (c.here != Here::lexicon) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << visible(run.err);
            EXPECT_NE(run.err.find("no statement can be learnt"), std::string::npos);
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST_F(CommandLine, NaturalSaysInOneLineWhenNoTableOfVerbFormsCanBeRead) {
    // The statement says "likes" and the question "like", so the fact is found only when the two
    // are known as forms of one verb. That makes the answer show whether the table was used.
    const std::string input = "anna\njohn likes jazz .\ndoes john like jazz ?\nbye .\n";
    const std::string found = "john    likes    jazz  \n";
    const std::string not_found = "I don't know\n";
    enum class Here { table, nothing, directory };
    struct Case {
        Here here;  // what stands at forms.ia in the working directory
        bool natural;
        const char* says;  // the start of standard error
        std::string answer;
    };
    const Case cases[] = {
        {Here::table, true, "", found},
        {Here::nothing, true, "factchat: no table of verb forms (forms.ia here, or ", not_found},
        {Here::directory, true, "factchat: cannot read forms.ia", not_found},
        {Here::table, false, "", not_found},
        {Here::nothing, false, "", not_found},  // only --natural needs it
    };
    write_file("verbs.ia", kTestVerbs);
    // With --natural, absent part-of-speech data is reported as well. Supplying it leaves the
    // table of verb forms as the only thing to complain about, which the one-line check relies on.
    write_file("tags.ia", read_file(FACTCHAT_SOURCE_DIR "/data/tags.ia"));
    for (const Case& c : cases) {
        std::filesystem::remove_all("forms.ia");
        // The fact saved by one case must not be there for the next.
        std::remove("memory.ia");
        // The smallest table that serves the question: "likes" with its base form "like", closed
        // by the end marker.
        if (c.here == Here::table) write_file("forms.ia", "likes like " + marker('e'));
        if (c.here == Here::directory) std::filesystem::create_directory("forms.ia");
        std::vector<std::string> arguments;
        if (c.natural) arguments.push_back("--natural");
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, arguments, input);
        EXPECT_EQ(run.status, kExitNormal);
        EXPECT_EQ(run.out, std::string(c.natural ? kGrammarBanner : kBanner) +
                               "\nYour name:\n>>>>" + c.answer + ">>")
            << visible(run.out);
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << visible(run.err);
        // An empty `says` is a prefix of any text, so the check above proves nothing for such a
        // case; the else branch is what demands silence.
        if (*c.says != '\0') {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << visible(run.err);
            EXPECT_NE(run.err.find("verbs only in the forms typed"), std::string::npos);
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

// Without the part-of-speech data, --natural says so in one line and cuts statements
// as without it: a lone comma ends a sentence, "match" ends the subject. A damaged
// file or one that cannot be read is not used either.
TEST_F(CommandLine, NaturalWithoutUsablePartOfSpeechDataCutsAsWithout) {
    // Chosen so that the two ways of cutting would differ: it has a comma before "so", and
    // "match", which is a noun here but also a listed verb.
    const std::string input =
        "anna\nthe match starts at noon , so he is happy . does the match start ? why ?\nbye .\n";
    write_file("verbs.ia", read_file(FACTCHAT_SOURCE_DIR "/data/verbs.ia"));
    write_file("forms.ia", read_file(FACTCHAT_SOURCE_DIR "/data/forms.ia"));
    const std::string tags = read_file(FACTCHAT_SOURCE_DIR "/data/tags.ia");
    enum class Here { nothing, directory, damaged };
    struct Case {
        Here here;  // what stands at tags.ia in the working directory
        const char* says;
        const char* banner;
    };
    const Case cases[] = {
        {Here::nothing, "factchat: no part-of-speech data (tags.ia here, or ", kBanner},
        {Here::directory, "factchat: cannot read tags.ia", kBanner},
        // found before the banner, known to be damaged only once read
        {Here::damaged, "factchat: tags.ia: damaged part-of-speech data", kGrammarBanner},
    };
    // A reference directory with the same verbs and forms but no tags.ia. Its run without
    // --natural leaves the memory file that all three cases below must reproduce byte for byte.
    std::filesystem::create_directories("usual");
    for (const char* name : {"verbs.ia", "forms.ia"})
        std::filesystem::copy_file(name, std::string("usual/") + name);
    ProgramRun usual = run_with_arguments(FACTCHAT_BINARY, {"-C", "usual"}, input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::filesystem::remove_all("tags.ia");
        std::remove("memory.ia");
        if (c.here == Here::directory) std::filesystem::create_directory("tags.ia");
        // Keeping only the first half loses the end of the file, which makes it damaged while it
        // can still be opened and read.
        if (c.here == Here::damaged) write_file("tags.ia", tags.substr(0, tags.size() / 2));
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, {"--natural"}, input);
        EXPECT_EQ(run.status, kExitNormal);
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << visible(run.err);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << visible(run.err);
        EXPECT_NE(run.err.find("cut at their first listed verb"), std::string::npos);
        // The comma stored the first fact, so "he" stood for its subject; the question
        // finds the match's fact as without --natural, and it has no reasons.
        const std::string start = std::string(c.banner) + "\nYour name:\n>>\n>>>>";
        EXPECT_EQ(run.out, start + "the    match  starts    at  noon  \n>>I don't know.\n>>")
            << visible(run.out);
        EXPECT_EQ(read_file("memory.ia"), read_file("usual/memory.ia"));
    }
}

// What --natural learns by grammar is stored in the same memory file: run without it
// in the same directory, the memory loads and is saved back byte for byte, and its
// facts are found as any others.
TEST_F(CommandLine, AMemoryLearntByGrammarLoadsAndSavesBackWithoutNatural) {
    for (const char* name : {"verbs.ia", "forms.ia", "tags.ia"})
        write_file(name, read_file(std::string(FACTCHAT_SOURCE_DIR "/data/") + name));
    // Ordinary prose, with capitals and with punctuation attached to the words, unlike the typed
    // lines, where every mark stands apart. It is read in near the end of the conversation.
    write_file("notes.txt",
               "Last year, my brother moved to Lisbon. He found a flat which has a garden, and "
               "his wife started a bakery.\n");
    // "good ." judges the statement just before it, which is why only the traffic row below has
    // good:1. "notes.txt" after "read a file ." answers the program's question for a file name.
    const std::string taught =
        "anna\nthe match starts at noon .\nlena wrote a letter and sent a card .\n"
        "the bus was full , so i walked .\nso i was late and my boss was angry .\n"
        "that is why the traffic was bad .\ngood .\nread a file . notes.txt\nbye .\n";
    ProgramRun natural = run_with_arguments(FACTCHAT_BINARY, {"--natural"}, taught);
    EXPECT_EQ(natural.status, kExitNormal);
    EXPECT_EQ(natural.err, "");
    // Has to be read before the next run, since each run saves memory.ia again on leaving.
    const std::string learnt = read_file("memory.ia");
    // One fact a clause, linked by the openings and by the "so" inside a sentence.
    ProgramRun listed = run_with_arguments(FACTCHAT_BINARY, {}, "anna\n^\nbye .\n");
    EXPECT_EQ(listed.status, kExitNormal);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(read_file("memory.ia"), learnt);
    const std::string listing = listed.out;
    // Each text is part of a row; a fact sharing its subject with the row above leaves the subject
    // out, as "sent" does. The typed "i" and "my boss" are stored as "anna" and "anna's boss",
    // while the file's "my brother" stays. The "so" inside a sentence shows as two rows naming
    // each other: the bus is fact 1 and names (2), "walked" is fact 2 and names (1).
    for (const char* line : {
             "the  match  \t(type:5 time:0) starts  \t(good:0) at  noon   0 0 0 \n",
             "\t\t(type:5 time:1) sent  \t(good:0) a  card   0 0 0 \n",
             "the  bus  \t(type:1 time:1) was  \t(good:0) full   1 0 1 (2) \n",
             "anna  \t(type:5 time:1) walked  \t(good:0)  2 1 (1) 2 (3) \n",
             "\t(type:1 time:1) was  \t(good:0) late   3 1 (2) 0 \n",
             "anna's  boss  \t(type:1 time:1) was  \t(good:0) angry   4 2 (2) 0 \n",
             "the  traffic  \t(type:1 time:1) was  \t(good:1) bad   5 0 1 (4) \n",
             "my  brother  \t(type:5 time:1) moved  \t(good:0) to  Lisbon  Last  year   0 0 0 \n",
             "a  flat  \t(type:2 time:0) has  \t(good:0) a  garden   0 0 0 \n",
             "my  brother  's  wife  \t(type:5 time:1) started  \t(good:0) a  bakery   0 0 0 \n",
         }) {
        EXPECT_NE(listing.find(line), std::string::npos) << visible(line) << visible(listing);
    }
    // A third run, again without --natural, asks for a fact that was the second clause of its
    // sentence: "lena" was typed only before "wrote", so the answer shows that the subject was
    // carried over to "sent".
    ProgramRun asked = run_with_arguments(FACTCHAT_BINARY, {}, "anna\nwho sent a card ?\nbye .\n");
    EXPECT_NE(asked.out.find(">>lena    sent    a  card  \n>>"), std::string::npos)
        << visible(asked.out);
    EXPECT_EQ(read_file("memory.ia"), learnt);
}

TEST_F(CommandLine, TheExporterPrintsTheSameVersion) {
    // A separate executable, checked against the same version macro as the main program, so the
    // two cannot report different versions unnoticed.
    ProgramRun run = run_with_arguments(FACTCHAT_EXPORT_BINARY, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "factchat-export " FACTCHAT_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
