// Rule files: the exact bytes written, what the reader makes of every layout and
// damage, the kept backups, and saves that must not lose the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "io/console.h"
#include "io/damaged_files.h"
#include "io/data_files.h"
#include "io/token_reader.h"
#include "rules/rule_file.h"
#include "rules/taught_replies.h"
#include "support/test_support.h"

namespace {

// File text with "<k>", "<s>" and "<e>" standing for the three rule markers.
std::string with_markers(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && i + 2 < text.size() && text[i + 2] == '>') {
            bytes += marker(text[i + 1]);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The rules of a list, front first, as "keys|words" separated by " / ".
std::string rule_texts(const RuleNode* list) {
    std::string text;
    for (const RuleNode* rule = list; rule != nullptr; rule = rule->next) {
        if (!text.empty()) text += " / ";
        text += text_of(rule->keys) + "|" + text_of(rule->words);
    }
    return text;
}

// A list made the way the dialogue makes it: each lesson is what the user types
// after "special answer ." (keys, a closing token, words, "."), oldest first.
RuleNode* taught(std::initializer_list<const char*> lessons) {
    CapturedConsole console;
    RuleNode* list = nullptr;
    for (const char* lesson : lessons) {
        std::string typed = with_markers(lesson);
        Input in;
        open_memory_input(in, typed.data(), typed.size());
        console_in = &in;
        EXPECT_EQ(teach_rule(list, "I:"), 1) << lesson;
        close_input(in);
    }
    console_in = nullptr;
    return list;
}

TEST(RuleFile, WritesTheElevenLineExampleAndReadsItBack) {
    ScratchDirectory dir;
    RuleNode* list = taught({"hello . .", "how are you ? fine thanks ."});
    ASSERT_EQ(rule_texts(list), "how are you|fine thanks / hello|");
    EXPECT_EQ(save_rules("spdans.ia", list), 1);
    const std::string example =
        with_markers("<k>\nhow\nare\nyou\n<s>\nfine\nthanks\n<k>\nhello\n<s>\n<e>\n");
    EXPECT_EQ(read_file("spdans.ia"), example) << visible(read_file("spdans.ia"));
    free_rules(list);
    EXPECT_EQ(list, nullptr);

    forget_file_damage();
    EXPECT_EQ(load_rules("spdans.ia", list), 1);
    EXPECT_EQ(rule_texts(list), "how are you|fine thanks / hello|");
    EXPECT_EQ(save_rules("spdans.ia", list), 1);
    EXPECT_EQ(read_file("spdans.ia"), example);
    EXPECT_FALSE(file_exists("spdans.ia.bak"));
    free_rules(list);
}

TEST(RuleFile, EmptyKeysAndEmptyWordsSurviveARoundTrip) {
    ScratchDirectory dir;
    RuleNode* list = taught({". .", "? lonely words .", "lonely keys . ."});
    ASSERT_EQ(rule_texts(list), "lonely keys| / |lonely words / |");
    EXPECT_EQ(save_rules("commands.ia", list), 1);
    EXPECT_EQ(read_file("commands.ia"),
              with_markers("<k>\nlonely\nkeys\n<s>\n<k>\n<s>\nlonely\nwords\n<k>\n<s>\n<e>\n"))
        << visible(read_file("commands.ia"));
    free_rules(list);
    forget_file_damage();
    EXPECT_EQ(load_rules("commands.ia", list), 1);
    EXPECT_EQ(rule_texts(list), "lonely keys| / |lonely words / |");
    free_rules(list);
}

TEST(RuleFile, AnEmptyListIsTheEndMarkerAlone) {
    ScratchDirectory dir;
    EXPECT_EQ(save_rules("spdans.ia", nullptr), 1);
    EXPECT_EQ(read_file("spdans.ia"), marker('e') + "\n");
}

TEST(RuleFile, AnyWhiteSpaceSeparatesTokensAndTheSaveWritesOnePerLine) {
    ScratchDirectory dir;
    write_file("spdans.ia", with_markers("<k> how are\t\tyou\n\n<s>   fine\r\nthanks <k>\vhello "
                                         "<s>\f<e>"));
    RuleNode* list = nullptr;
    EXPECT_EQ(load_rules("spdans.ia", list), 1);
    EXPECT_EQ(rule_texts(list), "how are you|fine thanks / hello|");
    EXPECT_EQ(save_rules("spdans.ia", list), 1);
    EXPECT_EQ(read_file("spdans.ia"),
              with_markers("<k>\nhow\nare\nyou\n<s>\nfine\nthanks\n<k>\nhello\n<s>\n<e>\n"));
    EXPECT_FALSE(file_exists("spdans.ia.bak"));  // odd spacing is no damage
    free_rules(list);
}

// What the reader keeps of each file, and whether the next save first keeps the old
// bytes as a backup (only when the file did not reach its end marker whole).
TEST(RuleFile, KeepsWholeRecordsOfEveryLayoutAndBacksUpDamagedFiles) {
    struct Case {
        const char* what;
        const char* file;
        const char* rules;
        bool damaged;
    };
    const Case cases[] = {
        {"end marker alone", "<e>\n", "", false},
        {"bytes after the end marker", "<e>\n<k>\na\n<s>\nb\n<e>\n", "", true},
        // Words outside any record: the first record's opening marker is missing...
        {"no marker before the first keys", "hello\nhow\n<s>\nhi\n<e>\n", "hello how|hi", true},
        {"the words marker first: empty keys", "<s>\nhow\n<s>\nhi\n<e>\n", "|how \xA3$#s#$\xA3 hi",
         true},
        // ... or they are no part of a record, and left out.
        {"words before the first record", "stray\nwords\n<k>\nhow\n<s>\nhi\n<e>\n", "how|hi", true},
        {"words before the end marker", "stray\n<e>\n", "", true},
        {"words alone", "stray\nwords\n", "", true},
        {"end marker among keys", "<k>\na\n<e>\nb\n<s>\nc\n<e>\n", "a \xA3$#e#$\xA3 b|c", false},
        {"keys marker among keys", "<k>\na\n<k>\nb\n<s>\nc\n<e>\n", "a \xA3$#k#$\xA3 b|c", false},
        {"words marker among words is a word", "<k>\na\n<s>\nb\n<s>\nc\n<k>\nd\n<s>\n<e>\n",
         "a|b \xA3$#s#$\xA3 c / d|", false},
        {"over-long word is cut", "<k>\nabcdefghijklmnopqrstuvwxyz\n<s>\nb\n<e>\n",
         "abcdefghijklmnopqrs|b", true},
        {"empty file", "", "", true},
        {"white space only", " \n\t\n", "", true},
        {"no end marker after a whole record", "<k>\na\n<s>\nb\n<k>\n", "a|b", true},
        {"record cut in its keys", "<k>\na\n<s>\nb\n<k>\nc\nd\n", "a|b", true},
        {"record cut in its words", "<k>\na\n<s>\nb\n<k>\nc\n<s>\nd\n", "a|b", true},
        {"only record cut", "<k>\na\n<s>\nb\n", "", true},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        const std::string old_bytes = with_markers(c.file);
        write_file("spdans.ia", old_bytes);
        forget_file_damage();
        RuleNode* list = nullptr;
        EXPECT_EQ(load_rules("spdans.ia", list), 1) << c.what;
        EXPECT_EQ(rule_texts(list), c.rules) << c.what;
        EXPECT_EQ(save_rules("spdans.ia", list), 1) << c.what;
        EXPECT_EQ(file_exists("spdans.ia.bak"), c.damaged) << c.what;
        if (c.damaged) {
            EXPECT_EQ(read_file("spdans.ia.bak"), old_bytes) << c.what;
        }
        // The saved file is whole: saving again leaves the backup as it was.
        EXPECT_FALSE(file_is_damaged("spdans.ia")) << c.what;
        EXPECT_EQ(save_rules("spdans.ia", list), 1) << c.what;
        if (c.damaged) {
            EXPECT_EQ(read_file("spdans.ia.bak"), old_bytes) << c.what;
        }
        free_rules(list);
        // What was saved reads back as the same rules, with no damage.
        EXPECT_EQ(load_rules("spdans.ia", list), 1) << c.what;
        EXPECT_FALSE(file_is_damaged("spdans.ia")) << c.what;
        EXPECT_EQ(rule_texts(list), c.rules) << c.what;
        free_rules(list);
    }
}

TEST(RuleFile, ATaughtWordEqualToAMarkerIsWrittenAsItIsAndReadAsTheMarker) {
    struct Case {
        const char* lessons[2];
        const char* taught;
        const char* file;
        const char* read_back;
    };
    const Case cases[] = {
        // A keys marker among the words opens a record early; the rest of that
        // record's words become keys of the new record.
        {{"p . q .", "x . y <k> z ."},
         "x|y \xA3$#k#$\xA3 z / p|q",
         "<k>\nx\n<s>\ny\n<k>\nz\n<k>\np\n<s>\nq\n<e>\n",
         "x|y / z \xA3$#k#$\xA3 p|q"},
        // An end marker among the words ends the file there.
        {{"p . q .", "x . y <e> z ."},
         "x|y \xA3$#e#$\xA3 z / p|q",
         "<k>\nx\n<s>\ny\n<e>\nz\n<k>\np\n<s>\nq\n<e>\n",
         "x|y"},
        // A words marker among the keys ends the keys early.
        {{"a <s> b . c ."},
         "a \xA3$#s#$\xA3 b|c",
         "<k>\na\n<s>\nb\n<s>\nc\n<e>\n",
         "a|b \xA3$#s#$\xA3 c"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        RuleNode* list =
            c.lessons[1] != nullptr ? taught({c.lessons[0], c.lessons[1]}) : taught({c.lessons[0]});
        ASSERT_EQ(rule_texts(list), c.taught);
        EXPECT_EQ(save_rules("spdans.ia", list), 1);
        EXPECT_EQ(read_file("spdans.ia"), with_markers(c.file)) << visible(read_file("spdans.ia"));
        free_rules(list);
        forget_file_damage();
        EXPECT_EQ(load_rules("spdans.ia", list), 1);
        EXPECT_EQ(rule_texts(list), c.read_back);
        EXPECT_FALSE(file_exists("spdans.ia.bak"));
        free_rules(list);
    }
}

TEST(RuleFile, AMissingFileLeavesTheListAloneAndIsCreatedOnSave) {
    ScratchDirectory dir;
    RuleNode* list = nullptr;
    EXPECT_EQ(load_rules("commands.ia", list), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(save_rules("commands.ia", list), 1);
    EXPECT_EQ(read_file("commands.ia"), marker('e') + "\n");
    EXPECT_FALSE(file_exists("commands.ia.bak"));
}

TEST(RuleFile, ADirectoryInThePlaceOfTheFileIsNeitherReadNorReplaced) {
    ScratchDirectory dir;
    ASSERT_EQ(mkdir("commands.ia", 0755), 0);
    write_file("commands.ia/inside", "kept");
    RuleNode* list = taught({"a . b ."});
    forget_file_damage();
    RuleNode* loaded = nullptr;
    EXPECT_EQ(load_rules("commands.ia", loaded), 0);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(save_rules("commands.ia", list), 0);
    EXPECT_EQ(read_file("commands.ia/inside"), "kept");
    EXPECT_FALSE(file_exists("commands.ia.bak"));
    EXPECT_EQ(temporaries(), "");
    free_rules(list);
}

// Opening a named pipe for reading waits for a writer; the loader must not.
TEST(RuleFile, ANamedPipeInThePlaceOfTheFileIsNotWaitedFor) {
    ScratchDirectory dir;
    ASSERT_EQ(mkfifo("spdans.ia", 0644), 0);
    alarm(10);  // a loader that waits is stopped here and the test fails
    RuleNode* list = nullptr;
    EXPECT_EQ(load_rules("spdans.ia", list), 0);
    alarm(0);
    EXPECT_EQ(list, nullptr);
}

// Root reads every file, so the unreadable file is met by a child running as nobody.
TEST(RuleFile, AnUnreadableFileIsMovedAsideAsBackupBeforeTheSave) {
    ScratchDirectory dir;
    ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    const std::string old_bytes = with_markers("<k>\nsecret\n<s>\nrule\n<e>\n");
    write_file("spdans.ia", old_bytes);
    ASSERT_EQ(chmod("spdans.ia", 0600), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        forget_file_damage();
        RuleNode* list = nullptr;
        if (load_rules("spdans.ia", list) != 0 || list != nullptr) _exit(11);
        RuleNode* lessons = taught({"new . rule ."});
        if (save_rules("spdans.ia", lessons) != 1) _exit(12);
        free_rules(lessons);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file("spdans.ia.bak"), old_bytes);
    EXPECT_EQ(read_file("spdans.ia"), with_markers("<k>\nnew\n<s>\nrule\n<e>\n"));
}

// On a full disk neither the new file nor the backup of a damaged one can be
// written: the old file stays, no temporary is left, and the reason is noted.
TEST(RuleFile, SavesThatFindTheDiskFullLeaveTheOldFileAsItWas) {
    struct Case {
        const char* what;
        const char* old_text;
    };
    const Case cases[] = {
        {"a whole file", "<k>\nold\n<s>\nrule\n<e>\n"},
        {"a damaged file, whose backup cannot be written", "<k>\nold\n<s>\nrule\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        SmallDisk disk(64);
        if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
        const std::string old_bytes = with_markers(c.old_text);
        write_file("spdans.ia", old_bytes);
        forget_file_damage();
        RuleNode* loaded = nullptr;
        EXPECT_EQ(load_rules("spdans.ia", loaded), 1);
        free_rules(loaded);
        disk.fill();
        RuleNode* list = taught({"new . rule ."});
        save_failure.clear();
        EXPECT_EQ(save_rules("spdans.ia", list), 0);
        EXPECT_EQ(read_file("spdans.ia"), old_bytes);
        EXPECT_EQ(temporaries(), "");
        EXPECT_NE(save_failure.find("No space left on device"), std::string::npos) << save_failure;
        free_rules(list);
    }
}

TEST(RuleFile, ManyRecordsLoadAndReleaseWithoutRecursion) {
    ScratchDirectory dir;
    constexpr int kRecords = 300000;
    std::string bytes;
    for (int i = 0; i < kRecords; ++i) bytes += marker('k') + "\na\n" + marker('s') + "\nb\n";
    write_file("commands.ia", bytes + marker('e') + "\n");
    forget_file_damage();
    RuleNode* list = nullptr;
    EXPECT_EQ(load_rules("commands.ia", list), 1);
    int count = 0;
    for (const RuleNode* rule = list; rule != nullptr; rule = rule->next) ++count;
    EXPECT_EQ(count, kRecords);
    EXPECT_EQ(save_rules("commands.ia", list), 1);
    EXPECT_EQ(read_file("commands.ia"), bytes + marker('e') + "\n");
    free_rules(list);
    EXPECT_EQ(list, nullptr);
}

// Through the real program: words outside any record are damage, which standard
// error names and the save keeps the old file for; where they are the keys of a
// first rule whose marker was lost, the rule still answers with every word.
TEST(RuleFile, WordsOutsideAnyRecordAreToldAndTheOldFileKept) {
    struct Case {
        const char* what;
        const char* file;   // spdans.ia
        const char* reply;  // to "how are you ?"
        const char* told;   // on standard error, after "factchat: spdans.ia: "
        const char* saved;  // spdans.ia afterwards
    };
    const Case cases[] = {
        {"the first rule's marker is missing", "how are you <s> fine thanks <e>",
         "fine  thanks  \n",
         "the file does not start with a rule's marker; the words before the first reply were "
         "taken as the keys of its rule",
         "<k>\nhow\nare\nyou\n<s>\nfine\nthanks\n<e>\n"},
        {"a stray word before the first rule", "oops <k> how are you <s> fine thanks <e>",
         "fine  thanks  \n",
         "the file does not start with a rule's marker; the 1 word before the first rule was "
         "left out",
         "<k>\nhow\nare\nyou\n<s>\nfine\nthanks\n<e>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        write_file("verbs.ia", kTestVerbs);
        write_file("spdans.ia", with_markers(c.file));
        ProgramRun run = run_with_arguments(FACTCHAT_BINARY, {}, "anna how are you ? bye .\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  std::string("factchat: spdans.ia: ") + c.told +
                      "; the old file is kept as spdans.ia.bak when the rules are saved\n");
        EXPECT_NE(run.out.find(std::string(">>") + c.reply + ">>"), std::string::npos)
            << visible(run.out);
        EXPECT_EQ(read_file("spdans.ia.bak"), with_markers(c.file));
        EXPECT_EQ(read_file("spdans.ia"), with_markers(c.saved));
    }
}

}  // namespace
