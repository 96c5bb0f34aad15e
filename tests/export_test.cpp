// factchat-export: each output form read back by a real parser (Python's json and
// csv modules, Graphviz's dot), the command line, errors and damaged files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace {

struct ExportRun {
    int status;
    std::string out;
    std::string err;
};

// Runs factchat-export with `arguments` in the working directory.
ExportRun run_export(std::vector<std::string> arguments) {
    int out = open(".out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(".err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::string program = FACTCHAT_EXPORT_BINARY;
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    close(err);
    int wait_status = 0;
    if (spawned == 0) waitpid(child, &wait_status, 0);
    ExportRun run{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, read_file(".out"),
                  read_file(".err")};
    std::remove(".out");
    std::remove(".err");
    return run;
}

// Runs a shell command; gives its exit status.
int shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Feeds `bytes` to the reader script in `mode`; gives what it printed, or the
// parser's complaint with a marker line when it failed.
std::string read_back(const std::string& mode, const std::string& bytes) {
    write_file(".in", bytes);
    std::string script = std::string(FACTCHAT_SOURCE_DIR) + "/tests/support/read_export.py";
    int status = shell("python3 '" + script + "' " + mode + " < .in > .read 2>&1");
    std::string printed = read_file(".read");
    return status == 0 ? printed : "PARSER FAILED\n" + printed;
}

// Links (9 and 0 name no fact; 1 is named twice), judgements, an empty object,
// number-like words, quotes, a comma, a backslash, an entity and bytes that are not
// UTF-8 (a stray 0xFF and 0xA3, and a cut three-byte sequence) and a control byte.
const char kSample[] =
    "6 @o john @v 1 0 is @a 1 2 1 1 0 happy @a 0 0 0 0 @v 2 0 likes @a 0 1 0 2 2 9 mary "
    "@o the \"big\" cat, @v -1 -4 is @a 2 3 2 1 1 0 back\\slash&amp; "
    "@o 12 @v 1 0 is @a 0 4 0 0 -7 "
    "@o caf\xC3\xA9 \xFF\xA3x @v 1 0 is @a 0 5 0 1 0 ok\xE2\x82\x01 @e";

class Export : public ::testing::Test {
  protected:
    ScratchDirectory directory_;
};

TEST_F(Export, JsonReadsBackWithEveryField) {
    write_file("memory.ia", file_of(kSample));
    ExportRun run = run_export({"--format", "json"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_back("json", run.out),
              R"~(next_number 6
["john"] ["is"] ["happy"] 1 0 1 2 [1] []
["john"] ["is"] [] 1 0 0 0 [] []
["john"] ["likes"] ["mary"] 2 0 0 1 [] [2, 9]
["the", "\"big\"", "cat,"] ["is"] ["back\\slash&amp;"] -1 -4 2 3 [1, 1] []
["12"] ["is"] ["-7"] 1 0 0 4 [] []
["caf\u00e9", "\ufffd\ufffdx"] ["is"] ["ok\ufffd\ufffd\u0001"] 1 0 0 5 [] [0]
)~") << visible(run.out);

    write_file("memory.ia", file_of("0 @e"));
    run = run_export({"--format=json"});
    EXPECT_EQ(read_back("json", run.out), "next_number 0\n") << run.out;
}

TEST_F(Export, CsvReadsBackWithQuotingAndAHeader) {
    write_file("memory.ia", file_of(kSample));
    ExportRun run = run_export({"--format", "csv", "memory.ia"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_back("csv", run.out),
              R"~(["subject", "verb", "object", "type", "time", "good", "number", "why", "so"]
["john", "is", "happy", "1", "0", "1", "2", "1", ""]
["john", "is", "", "1", "0", "0", "0", "", ""]
["john", "likes", "mary", "2", "0", "0", "1", "", "2 9"]
["the \"big\" cat,", "is", "back\\slash&amp;", "-1", "-4", "2", "3", "1 1", ""]
["12", "is", "-7", "1", "0", "0", "4", "", ""]
["caf\u00e9 \ufffd\ufffdx", "is", "ok\ufffd\ufffd\u0001", "1", "0", "0", "5", "", "0"]
)~") << visible(run.out);
    EXPECT_NE(run.out.find("\r\n\"the \"\"big\"\" cat,\",is,back\\slash&amp;,-1,-4,2,3,1 1,\r\n"),
              std::string::npos)
        << visible(run.out);
}

TEST_F(Export, DotIsAcceptedByGraphvizAndDrawsEveryLinkOnce) {
    write_file("memory.ia", file_of(kSample));
    ExportRun run = run_export({});
    EXPECT_EQ(run.status, 0);
    write_file("memory.dot", run.out);
    ASSERT_EQ(shell("dot -Tjson0 memory.dot > laid-out.json 2> dot.err"), 0) << run.out;
    ASSERT_EQ(shell("dot -Tsvg memory.dot > memory.svg 2>> dot.err"), 0) << run.out;
    EXPECT_EQ(read_file("dot.err"), "");  // no warning either, e.g. about bad UTF-8

    EXPECT_EQ(read_back("graph", read_file("laid-out.json")),
              R"~(cluster "john" f1 f2 f3
cluster "the \"big\" cat," f4
cluster "12" f5
cluster "caf\u00e9 \ufffd\ufffdx" f6
node f1 "john is happy\\n(good)" box rounded,filled #c6efce
node f2 "john is" box rounded,filled #ffffff
node f3 "john likes mary" box rounded,filled #ffffff
node f4 "the \"big\" cat, is back\\\\slash&amp;amp;\\n(bad)" box rounded,filled,bold #ffc7ce
node f5 "12 is -7" box rounded,filled #ffffff
node f6 "caf\u00e9 \ufffd\ufffdx is ok\ufffd\ufffd\ufffd" box rounded,filled #ffffff
node m0 "?" circle dashed #ffffff (outside)
node m9 "?" circle dashed #ffffff (outside)
edge f3 -> f1
edge f3 -> f4
edge f3 -> m9
edge f6 -> m0
)~") << run.out;
    // What a viewer shows: the words exactly as stored, the judgement in words.
    EXPECT_EQ(read_back("svg", read_file("memory.svg")),
              R"~(cluster cluster_1 ["john"]
cluster cluster_2 ["the \"big\" cat,"]
cluster cluster_3 ["12"]
cluster cluster_4 ["caf\u00e9 \ufffd\ufffdx"]
node f1 ["john is happy", "(good)"]
node f2 ["john is"]
node f3 ["john likes mary"]
node f4 ["the \"big\" cat, is back\\slash&amp;", "(bad)"]
node f5 ["12 is -7"]
node f6 ["caf\u00e9 \ufffd\ufffdx is ok\ufffd\ufffd\ufffd"]
node m0 ["?"]
node m9 ["?"]
)~");
}

TEST_F(Export, DotLaysOutAFewHundredLinkedFacts) {
    // 40 subjects with 8 facts each; facts form chains of four reasons, each chain
    // running through four subjects, and a third of them are judged.
    std::string tokens = "321 ";
    for (int s = 0; s < 40; ++s) {
        tokens += "@o person" + std::to_string(s) + " @v 1 0 is ";
        for (int o = 0; o < 8; ++o) {
            int number = o * 40 + s + 1;  // the next in a chain is in the next subject
            int place = s % 4;
            tokens += "@a " + std::to_string(number % 3) + " " + std::to_string(number) + " ";
            tokens += place > 0 ? "1 " + std::to_string(number - 1) + " " : "0 ";
            tokens += place < 3 ? "1 " + std::to_string(number + 1) + " " : "0 ";
            tokens += "state" + std::to_string(o) + " ";
        }
    }
    write_file("memory.ia", file_of(tokens + "@e"));
    ExportRun run = run_export({});
    ASSERT_EQ(run.status, 0);
    write_file("memory.dot", run.out);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(shell("dot -Tsvg memory.dot > memory.svg 2> dot.err"), 0);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(read_file("dot.err"), "");
    EXPECT_LT(seconds, 60.0);
    std::string svg = read_file("memory.svg");
    size_t nodes = 0, edges = 0;
    for (size_t at = 0; (at = svg.find("class=\"node\"", at)) != std::string::npos; ++at) ++nodes;
    for (size_t at = 0; (at = svg.find("class=\"edge\"", at)) != std::string::npos; ++at) ++edges;
    EXPECT_EQ(nodes, 320u);
    EXPECT_EQ(edges, 240u);  // each link is in two lists and drawn once
    // Chains of four give four columns of boxes: a picture one scrolls down, not
    // a strip thousands of boxes wide.
    unsigned width = 0, height = 0;
    size_t at = svg.find("<svg width=\"");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(svg.c_str() + at, "<svg width=\"%upt\" height=\"%upt\"", &width, &height),
              2);
    EXPECT_LT(width, 2000u) << width << "x" << height;
}

TEST_F(Export, HelpNamesEveryFormWithAnExample) {
    ExportRun run = run_export({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* example : {"factchat-export | dot -Tsvg", "factchat-export --format json",
                                "factchat-export --format csv"}) {
        EXPECT_NE(run.out.find(example), std::string::npos) << example << "\n" << run.out;
    }
}

TEST_F(Export, ErrorsGoToStandardErrorWithAFailingStatus) {
    write_file("memory.ia", file_of("0 @e"));
    ASSERT_EQ(mkdir("folder", 0755), 0);
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"missing.ia"}, 1, "cannot read missing.ia: No such file or directory"},
        {{"folder"}, 1, "cannot read folder: it is a directory"},
        {{"--format", "xml"}, 2, "unknown format 'xml' (dot, json or csv)"},
        {{"--format=JSON"}, 2, "unknown format 'JSON' (dot, json or csv)"},
        {{"--format"}, 2, "option '--format' needs a form"},
        {{"--colour"}, 2, "unknown option '--colour'"},
        {{"memory.ia", "memory.ia"}, 2, "more than one file named: 'memory.ia'"},
        // A bad command line wins over --help and --version, wherever they stand.
        {{"--help", "--colour"}, 2, "unknown option '--colour'"},
        {{"--format", "xml", "--version"}, 2, "unknown format 'xml'"},
    };
    for (const Case& c : cases) {
        ExportRun run = run_export(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(run.err.rfind(std::string("factchat-export: ") + c.message, 0), 0u) << run.err;
        // One line, which points at the help when the command line is at fault.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.err.find("; try 'factchat-export --help'") != std::string::npos,
                  c.status == 2)
            << run.err;
    }

    std::remove("memory.ia");  // no file named and none in the working directory
    ExportRun run = run_export({});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot read memory.ia"), std::string::npos) << run.err;

    write_file("memory.ia", file_of("0 @e"));
    std::string program = FACTCHAT_EXPORT_BINARY;
    EXPECT_EQ(shell("'" + program + "' > /dev/full 2> write.err"), 1);
    EXPECT_NE(read_file("write.err").find("cannot write the output"), std::string::npos);

    // A named pipe with no writer is refused at once instead of waiting for one (the
    // time limit turns a wait into status 124).
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    EXPECT_EQ(shell("timeout 10 '" + program + "' pipe 2> pipe.err"), 1);
    EXPECT_NE(read_file("pipe.err").find("cannot read pipe: it is not a regular file"),
              std::string::npos)
        << read_file("pipe.err");
}

// The README's picture is drawn from docs/sample-memory.ia, which it says is what
// docs/sample-dialogue.txt leaves with the shipped lexicon: a changed lexicon or
// dialogue must bring a new sample (and picture) with it.
TEST_F(Export, TheSampleMemoryIsWhatTheSampleDialogueLeaves) {
    write_file("verbs.ia", read_file(FACTCHAT_SOURCE_DIR "/data/verbs.ia"));
    int status = 0;
    run_program(read_file(FACTCHAT_SOURCE_DIR "/docs/sample-dialogue.txt"), &status);
    EXPECT_EQ(status, 1);
    const std::string sample = read_file(FACTCHAT_SOURCE_DIR "/docs/sample-memory.ia");
    ASSERT_FALSE(sample.empty());
    EXPECT_EQ(read_file("memory.ia"), sample);
}

TEST_F(Export, DamagedFileExportsWhatTheLoaderKeepsAndSaysSo) {
    // The second record is cut off by the end of the file.
    write_file("old.ia", file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @a 1 2 0"));
    for (const char* format : {"dot", "json", "csv"}) {
        ExportRun run = run_export({"--format", format, "old.ia"});
        EXPECT_EQ(run.status, 0) << format;
        EXPECT_EQ(run.err,
                  "factchat-export: warning: old.ia is damaged; exporting the facts that could "
                  "be read\n")
            << format;
        EXPECT_NE(run.out.find("happy"), std::string::npos) << format;
    }
    ExportRun run = run_export({"--format", "csv", "old.ia"});
    EXPECT_EQ(read_back("csv", run.out),
              R"~(["subject", "verb", "object", "type", "time", "good", "number", "why", "so"]
["john", "is", "happy", "1", "0", "0", "0", "", ""]
)~");
}

}  // namespace
