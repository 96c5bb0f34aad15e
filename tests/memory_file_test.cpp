// Memory file: exact layout, round trips, damaged files and what each keeps, the
// .bak copy of a damaged file, and saves that fail without harming the old file.
#include "memory/memory_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "conversation/exit_status.h"
#include "io/byte_sink.h"
#include "io/damaged_files.h"
#include "io/data_files.h"
#include "memory/fact_tree.h"
#include "support/test_random.h"
#include "support/test_support.h"
#include "words/phrase_match.h"

namespace {

// Joins the entries in stored order with commas, so the order and repeats of links show in the
// comparison: two links to 4294967295 give "4294967295,4294967295", and an empty span gives "".
std::string numbers(LinkSpan links) {
    std::string text;
    for (uint32_t i = 0; i < links.count; ++i) {
        text += (i ? "," : "") + std::to_string(links.entries[i].value);
    }
    return text;
}

// One line per fact in tree order with every attribute.
std::string describe_tree() {
    // A fact without links still prints its letters, as in "john|is|happy t1 T0 g0 n0 w s". A line
    // is made per object, so a subject without verbs or a verb without objects leaves no trace
    // here; tree_is_consistent() looks for those.
    std::string text;
    for (const SubjectNode* s = memory; s != nullptr; s = s->next) {
        for (const VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (const ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                text += text_of(s->phrase) + "|" + text_of(v->phrase) + "|" + text_of(o->phrase) +
                        " t" + std::to_string(v->type) + " T" + std::to_string(v->time) + " g" +
                        std::to_string(o->good) + " n" + std::to_string(o->number.value) + " w" +
                        numbers(fact_links(o, kLinkWhy)) + " s" + numbers(fact_links(o, kLinkSo)) +
                        "\n";
            }
        }
    }
    return text;
}

// The invariants of the tree: every subject has a verb, every verb an object, no
// phrase twice on one level, and arrays present exactly when their count is not 0.
bool tree_is_consistent() {
    for (const SubjectNode* s = memory; s != nullptr; s = s->next) {
        if (s->verbs == nullptr) return false;
        // Each node is compared with the later ones on its level, which covers each pair once. The
        // cost grows with the square of the level's size, so this suits the small trees of these
        // tests.
        for (const SubjectNode* t = s->next; t != nullptr; t = t->next) {
            if (s->phrase == t->phrase) return false;
        }
        for (const VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            if (v->objects == nullptr) return false;
            // Verbs are compared within one subject and objects within one verb: the same phrase
            // may well stand under two different parents.
            for (const VerbNode* w = v->next; w != nullptr; w = w->next) {
                if (v->phrase == w->phrase) return false;
            }
            for (const ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                for (const ObjectNode* p = o->next; p != nullptr; p = p->next) {
                    if (o->phrase == p->phrase) return false;
                }
                for (LinkList list : {kLinkWhy, kLinkSo}) {
                    LinkSpan links = fact_links(o, list);
                    // Fails in both directions: a count without an array, and an array left behind
                    // with a count of 0.
                    if ((links.count == 0) != (links.entries == nullptr)) return false;
                }
            }
        }
    }
    return true;
}

// The tree, the counter and the record of damaged files are global and outlive a test. All three
// go back to their starting state together, or one load would be judged by what an earlier one
// left.
void forget_memory() {
    free_memory();
    next_number = FactNumber{};
    forget_file_damage();
}

// Gives each test an empty tree and a directory of its own. SetUp clears what earlier tests in the
// process left, and TearDown frees what this one built.
class MemoryFile : public ::testing::Test {
  protected:
    void SetUp() override { forget_memory(); }
    void TearDown() override { forget_memory(); }

    // Writes `bytes` as memory.ia and loads it into an empty tree.
    int load(const std::string& bytes) {
        // Must come before the load: the cases that expect an empty tree or a counter of 0 would
        // otherwise see the facts and number of the previous bytes.
        forget_memory();
        write_file("memory.ia", bytes);
        return load_memory();
    }
    // The result of the save is not looked at here. A save that failed shows in the text that
    // comes back, which is whatever memory.ia held before.
    std::string save() {
        save_memory();
        return read_file("memory.ia");
    }

    // As a member it exists before SetUp runs and is destroyed after TearDown, so it lasts for the
    // whole test body.
    ScratchDirectory directory_;
};

// Puts the attributes before the fact it fills in, while insert_words takes them after it. Type
// and time belong to the verb, good to the object.
void insert(const char* subject, const char* verb, const char* object, int32_t type, int32_t time,
            int32_t good, FactRef& fact) {
    insert_words(subject, verb, object, fact, type, time, good);
}

TEST_F(MemoryFile, EmptyTreeSavesAsCounterAndEndMarker) {
    EXPECT_EQ(save(), "0\n" + marker('e') + "\n");
    // A counter and an end marker make a complete file, so the load succeeds although it yields no
    // fact.
    EXPECT_EQ(load(read_file("memory.ia")), 1);
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(next_number.value, 0u);
    EXPECT_FALSE(file_is_damaged("memory.ia"));

    // The counter does not depend on the facts: 17 is kept with an empty tree, so numbers given
    // out earlier are not used again.
    EXPECT_EQ(load(file_of("17 @e")), 1);
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(next_number.value, 17u);
}

TEST_F(MemoryFile, RoundTripKeepsEveryAttributeAndTheBytes) {
    FactRef fact, other;
    // The smallest 32-bit time is written as a subtraction because 2147483648 does not fit an int.
    // The object "12" must come back as a phrase although the fields before it in the record are
    // numbers too.
    insert("the big dog", "has been", "12", -3, -2147483647 - 1, -1, fact);  // number-like
    // The verb "has been" is already there, so its node keeps the time of the first insert: the 0
    // given here does not appear in the expected tree, which shows T-2147483648 for both objects.
    insert("the big dog", "has been", "", -3, 0, 0, other);                  // empty object
    add_link(fact.object, kLinkWhy, FactNumber{4294967295u});
    add_link(fact.object, kLinkWhy, FactNumber{4294967295u});  // repeated entry
    // A link to fact number 0 is a real entry and prints as "s0", unlike an empty list, which
    // prints as "s".
    add_link(other.object, kLinkSo, FactNumber{});
    insert("the big dog", "likes", "-7 0 cats", 2147483647, 5, 2, fact);
    set_fact_number(fact.object, FactNumber{9});
    insert("12", "is", "", 1, 0, 1, fact);  // a subject that looks like a number
    add_link(fact.object, kLinkSo, FactNumber{9});
    add_link(fact.object, kLinkWhy, FactNumber{1});
    next_number = FactNumber{10};
    // Taken before the save and the load, since load() frees this tree. It is the reference for
    // both reloads below.
    const std::string tree = describe_tree();
    EXPECT_EQ(tree,
              "the big dog|has been|12 t-3 T-2147483648 g-1 n0 w4294967295,4294967295 s\n"
              "the big dog|has been| t-3 T-2147483648 g0 n0 w s0\n"
              "the big dog|likes|-7 0 cats t2147483647 T5 g2 n9 w s\n"
              "12|is| t1 T0 g1 n0 w1 s9\n");
    const std::string saved = save();

    EXPECT_EQ(load(saved), 1);
    EXPECT_FALSE(file_is_damaged("memory.ia"));
    EXPECT_EQ(describe_tree(), tree);
    EXPECT_EQ(next_number.value, 10u);
    // Saving what was loaded must give the same bytes, which also catches a change in the order of
    // records or links that the tree comparison might share with the loader.
    EXPECT_EQ(save(), saved) << visible(saved);

    // The line structure plays no part: spaces, tabs, blank lines and CR LF.
    std::string spread;
    int n = 0;
    // Replaces each line end by the next of four gaps in turn: the first becomes a space, the
    // second three line ends, the third a mix with CR LF, the fourth two spaces, and then the
    // first again.
    for (char c : saved) {
        const char* gaps[] = {" ", "\n\n\n", "\t \r\n", "  "};
        spread += c == '\n' ? gaps[n++ % 4] : std::string(1, c);
    }
    EXPECT_EQ(load("\n\n" + spread), 1);
    EXPECT_EQ(describe_tree(), tree);
    EXPECT_EQ(save(), saved);
}

// The file that a real dialogue leaves behind, line by line.
TEST_F(MemoryFile, DialogueLeavesItsFactsLineByLine) {
    write_file("verbs.ia", kTestVerbs);  // is: type 1 time 0; likes: type 2 time 0
    // The "so" sentence ties the last two facts together: "mary likes john" gets number 1 and a so
    // link to 2, "john is happy" gets number 2 and a why link to 1. That leaves 3 as the next
    // number. "john is tall" takes part in no link and stays at 0, and "good ." sets the good
    // value of "happy" to 1.
    converse("anna\njohn is tall .\nmary likes john .\nso john is happy .\ngood .\nbye .\n");
    const std::string expected = file_of(
        "3 @o john @v 1 0 is @a 0 0 0 0 tall @a 1 2 1 1 0 happy "
        "@o mary @v 2 0 likes @a 0 1 0 1 2 john @e");
    // One token a line: the counter, 19 tokens for john, 13 for mary and the end marker make 34.
    // This checks the layout of the expected text itself before the file is held against it.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 34);
    EXPECT_EQ(read_file("memory.ia"), expected) << visible(read_file("memory.ia"));

    converse("anna\nbye .\n");  // loaded and saved again unchanged
    EXPECT_EQ(read_file("memory.ia"), expected);
    EXPECT_FALSE(file_exists("memory.ia.bak"));
    EXPECT_EQ(temporaries(), "");
}

TEST_F(MemoryFile, DamagedFilesKeepTheirWholeRecords) {
    struct Case {
        const char* what;
        std::string bytes;
        // 1 when the loader reached the end marker, even if it left records out on the way; 0 when
        // it stopped before that. It is therefore separate from the damage flag, and many cases
        // have 1 together with damage.
        int result;
        bool damaged;
        const char* tree;
        // The file's counter or one more than the highest number a kept fact bears, whichever is
        // larger. With a counter of 3 and a fact numbered 5 it is 6; with no counter and a highest
        // number of 7 it is 8.
        uint32_t next_number;
    };
    // 26 letters, of which the loader keeps the first 19, "a" to "s". The cut word still forms a
    // usable phrase, whereas a number that is too long makes its record be dropped, even if its
    // value is small.
    const std::string over_long = "abcdefghijklmnopqrstuvwxyz";
    // An object record reads: good, number, count of why links, those links, count of so links,
    // those links, phrase. So "@a 2 5 1 7 0 happy" is good 2, number 5, one why link to 7, no so
    // links. A count larger than the numbers that follow makes the reader meet a word or a marker
    // where a link belongs, and that record is left out.
    const Case cases[] = {
        {"empty file", "", 0, true, "", 0},
        {"object before any verb record",
         file_of("3 @o john @a 0 0 0 0 lost @v 1 0 is @a 0 0 0 0 happy @e"), 1, true,
         "john|is|happy t1 T0 g0 n0 w s\n", 3},
        {"objects after a verb record with a bad code",
         file_of("3 @o john @v x 0 is @a 0 0 0 0 lost @v 1 0 likes @a 0 0 0 0 mary @e"), 1, true,
         "john|likes|mary t1 T0 g0 n0 w s\n", 3},
        {"a verb record where the first subject record belongs",
         file_of("3 @v 1 0 is @a 0 0 0 0 happy @o john @v 1 0 is @a 0 0 0 0 sad @e"), 0, true, "",
         3},
        {"words where the first marker belongs",
         file_of("3 hello @o john @v 1 0 is @a 0 0 0 0 sad @e"), 0, true, "", 3},
        {"a subject record with nothing under it",
         file_of("3 @o john @o mary @v 1 0 is @a 0 0 0 0 x @e"), 1, true,
         "mary|is|x t1 T0 g0 n0 w s\n", 3},
        {"a verb record with nothing under it",
         file_of("3 @o john @v 1 0 is @v 2 0 likes @a 0 0 0 0 x @e"), 1, true,
         "john|likes|x t2 T0 g0 n0 w s\n", 3},
        {"a huge why count that runs into the phrase",
         file_of("9 @o john @v 1 0 is @a 0 5 4000000000 1 2 0 happy @a 0 0 0 0 sad @e"), 1, true,
         "john|is|sad t1 T0 g0 n0 w s\n", 9},
        {"a huge so count that runs into the next record",
         file_of("9 @o john @v 1 0 is @a 0 5 0 4000000000 1 2 @a 0 0 0 0 sad @e"), 1, true,
         "john|is|sad t1 T0 g0 n0 w s\n", 9},
        {"numbers that do not fit or are no numbers",
         file_of("9 @o j @v 1 0 is @a x 0 0 0 a @a 0 -1 0 0 b @a 0 4294967296 0 0 c "
                 "@a 2147483648 0 0 0 d @a 0 0 1 1.5 0 e @a 0 0 0 +1 f @a 0 0 0 0 kept @e"),
         1, true, "j|is|kept t1 T0 g0 n0 w s\n", 9},
        {"the extreme numbers that fit",
         file_of("4294967295 @o j @v -2147483648 2147483647 is @a -2147483648 4294967294 1 "
                 "4294967295 0 x @e"),
         1, false, "j|is|x t-2147483648 T2147483647 g-2147483648 n4294967294 w4294967295 s\n",
         4294967295u},
        {"over-long words are kept cut",
         file_of("3 @o " + over_long + " @v 1 0 is @a 0 0 0 0 x @e"), 1, true,
         "abcdefghijklmnopqrs|is|x t1 T0 g0 n0 w s\n", 3},
        {"an over-long number is no number",
         file_of("3 @o j @v 1 0 is @a 0 000000000000000000002 0 0 x @a 0 0 0 0 y @e"), 1, true,
         "j|is|y t1 T0 g0 n0 w s\n", 3},
        {"a fact met twice takes its later values",
         file_of("3 @o john @v 1 0 is @a 1 1 0 0 happy @o john @v 2 0 is @a 2 5 1 7 0 happy @e"), 1,
         true, "john|is|happy t1 T0 g2 n5 w7 s\n", 6},
        {"a number a fact met twice no longer bears is not the highest",
         file_of("3 @o john @v 1 0 is @a 0 9 0 0 happy @o john @v 1 0 is @a 0 5 0 0 happy @e"), 1,
         true, "john|is|happy t1 T0 g0 n5 w s\n", 6},
        {"a missing counter follows the highest number",
         file_of("@o john @v 1 0 is @a 0 7 0 0 happy @a 0 3 0 0 sad @e"), 1, true,
         "john|is|happy t1 T0 g0 n7 w s\njohn|is|sad t1 T0 g0 n3 w s\n", 8},
        {"a NUL byte separates words like white space",
         file_of("3 @o") + "jo" + std::string(1, '\0') + "hn\n" + std::string(1, '\0') +
             file_of("x @v 1 0 is @a 0 0 0 0 happy @e"),
         1, false, "jo hn x|is|happy t1 T0 g0 n0 w s\n", 3},
        {"tokens after the end marker are not loaded, but the file counts as damaged",
         file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e @o garbage"), 1, true,
         "john|is|happy t1 T0 g0 n0 w s\n", 3},
        {"a cut marker is a word, and the record with it is cut off",
         file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy") + marker('a').substr(0, 4), 0, true, "",
         3},
    };
    // The checks are EXPECTs labelled with the case, so one failing case does not hide the others;
    // load() starts each from an empty tree.
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.bytes), c.result) << c.what;
        EXPECT_EQ(file_is_damaged("memory.ia"), c.damaged) << c.what;
        EXPECT_EQ(describe_tree(), c.tree) << c.what;
        EXPECT_EQ(next_number.value, c.next_number) << c.what;
        // Needed beside the tree text, which would not show a subject or verb left without
        // anything under it.
        EXPECT_TRUE(tree_is_consistent()) << c.what;
    }
}

// Every prefix of a good file: a fact is kept exactly when the marker after its
// object phrase was read whole.
TEST_F(MemoryFile, FileCutAtEveryByteKeepsTheFactsBeforeTheCut) {
    // Two subjects, so that there is a range of cuts at which the first fact is complete and the
    // second is not.
    const std::string whole =
        file_of("3 @o john @v 1 0 is @a 1 2 1 1 0 happy @o mary @v 2 0 likes @a 0 1 0 1 2 john @e");
    // A marker is 7 bytes long. The search starts at 5 to pass the first subject marker, which
    // stands at 2 after "3" and a line end; the second one closes the phrase "happy", and its last
    // byte makes the first fact count.
    const size_t first_kept_from = whole.find(marker('o'), 5) + 7;
    // The end marker closes the phrase of the last fact as well. It counts without the line end
    // after it, so the longest prefix tried, one byte short of the file, is already complete.
    const size_t end_marker_read_from = whole.find(marker('e')) + 7;
    const std::string first = "john|is|happy t1 T0 g1 n2 w1 s\n";
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::string cut = whole.substr(0, length);
        int result = load(cut);
        bool complete = length >= end_marker_read_from;
        EXPECT_EQ(result, complete ? 1 : 0) << length << "\n" << visible(cut);
        EXPECT_EQ(file_is_damaged("memory.ia"), !complete) << length;
        std::string want = complete ? first + "mary|likes|john t2 T0 g0 n1 w s2\n"
                           : length >= first_kept_from ? first
                                                       : "";
        EXPECT_EQ(describe_tree(), want) << length << "\n" << visible(cut);
        // A single byte is enough for the counter: the prefix "3" gives 3, and just the empty
        // prefix leaves 0.
        EXPECT_EQ(next_number.value, length == 0 ? 0u : 3u) << length;
        EXPECT_TRUE(tree_is_consistent()) << length;
    }
}

TEST_F(MemoryFile, GarbageNeverCrashesAndKeepsTheTreeConsistent) {
    // Chosen to meet the loader's limits: real markers, a number that fits an unsigned but not a
    // signed field, a negative one, bytes that are no UTF-8, a NUL and a word too long to keep.
    const std::string pieces[] = {marker('o'),
                                  marker('v'),
                                  marker('a'),
                                  marker('e'),
                                  "4000000000",
                                  "-5",
                                  "7",
                                  "word",
                                  " ",
                                  "\n",
                                  "\xA3",
                                  "\xFF\xFE",
                                  std::string(1, '\0'),
                                  "abcdefghijklmnopqrstuvwxyz0123"};
    // A fixed seed gives the same 300 files in each run, so a failure can be repeated.
    TestRandom random{12345};
    for (int file = 0; file < 300; ++file) {
        std::string bytes;
        // Sizes run from 0 to 59 pieces, and the 300 files go through that range five times.
        int pieces_in_file = file % 60;
        for (int i = 0; i < pieces_in_file; ++i) {
            uint32_t roll = random.next();
            // The piece comes from the upper half of the number and the space from its lowest bit,
            // so the two choices do not use the same bits.
            size_t pick = (roll >> 16) % std::size(pieces);
            bytes += pieces[pick];
            // Without the space two pieces run together: "-5" and "7" become "-57", and a marker
            // joined to "word" is no marker any more.
            bytes += (roll & 1) ? " " : "";
        }
        // Either result will do for garbage; what counts is the state of the tree afterwards.
        load(bytes);
        ASSERT_TRUE(tree_is_consistent()) << visible(bytes);
        const std::string saved = save();  // what was kept saves and loads back unchanged
        // Must be taken before the next load, which frees the tree it describes.
        const std::string kept = describe_tree();
        ASSERT_EQ(load(saved), 1) << visible(bytes);
        ASSERT_EQ(describe_tree(), kept) << visible(bytes);
    }
}

TEST_F(MemoryFile, DamagedFileIsKeptAsBakBeforeTheSave) {
    write_file("verbs.ia", kTestVerbs);
    const std::string good = file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e");
    // The 9 bytes are the line end after "happy", the 7 of the marker and the last line end. With
    // no marker after it the phrase is not known to be whole, so the fact about john is not
    // loaded.
    const std::string cut = good.substr(0, good.size() - 9);  // end marker lost

    converse("anna\nbye .\n");  // no file at start: nothing to keep
    EXPECT_FALSE(file_exists("memory.ia.bak"));

    write_file("memory.ia", good);
    converse("anna\nbye .\n");  // a complete file is not copied
    EXPECT_FALSE(file_exists("memory.ia.bak"));

    write_file("memory.ia.bak", "an older copy");
    write_file("memory.ia", cut);
    converse("anna\nmary is sad .\nbye .\n");
    EXPECT_EQ(read_file("memory.ia.bak"), cut);  // replaces the older copy
    // Just the new fact is here, but the counter 3 was read from the damaged file before the cut
    // and is carried on.
    EXPECT_EQ(read_file("memory.ia"), file_of("3 @o mary @v 1 0 is @a 0 0 0 0 sad @e"));

    converse("anna\nbye .\n");  // the saved file was complete: the copy stays as it was
    EXPECT_EQ(read_file("memory.ia.bak"), cut);
}

TEST_F(MemoryFile, NoNewFileWhenTheDamagedOneCannotBeKept) {
    write_file("verbs.ia", kTestVerbs);
    const std::string cut = file_of("3 @o john @v 1 0 is @a 0 0 0 0");
    write_file("memory.ia", cut);
    // A directory under the backup's name stands in the way of the copy. The old bytes then exist
    // in memory.ia alone, so the save must give up the new fact about mary rather than replace
    // them.
    ASSERT_EQ(mkdir("memory.ia.bak", 0755), 0);
    converse("anna\nmary is sad .\nbye .\n");
    EXPECT_EQ(read_file("memory.ia"), cut);
    EXPECT_EQ(temporaries(), "");
}

TEST_F(MemoryFile, SaveIntoAPlaceTakenByADirectoryFailsAndLeavesIt) {
    // The temporary is made, but cannot replace a directory: it is removed again.
    ASSERT_EQ(mkdir("target", 0755), 0);
    write_file("target/inside", "x");
    // The reason is a global that keeps its text between calls, so it is emptied to be sure that
    // the message below comes from this save.
    save_failure.clear();
    EXPECT_EQ(save_file_atomically("target", "bytes"), 0);
    EXPECT_EQ(save_failure, "Is a directory");
    EXPECT_EQ(temporaries(), "");
    EXPECT_EQ(read_file("target/inside"), "x");

    // A save over a file keeps the old file's mode.
    FactRef fact;
    insert("john", "is", "happy", 1, 0, 0, fact);
    // Gives the save an old file to replace. Its mode is narrowed to 0600 next, so that a new file
    // made with wider default permissions would show.
    write_file("memory.ia", file_of("0 @e"));
    chmod("memory.ia", 0600);
    EXPECT_EQ(save_memory(), 1);
    EXPECT_EQ(temporaries(), "");
    EXPECT_EQ(read_file("memory.ia"), file_of("0 @o john @v 1 0 is @a 0 0 0 0 happy @e"));
    struct stat info;
    ASSERT_EQ(stat("memory.ia", &info), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Runs the real program on `input` in a child process with limits that the test
// itself must not live under. Gives the exit status, or -signal when killed.
struct ChildLimits {
    // Needs a test run with the right to change user, that is, as root; otherwise the child ends
    // with 120.
    bool as_nobody = false;
    // Both limits are in bytes, and RLIM_INFINITY means that the limit is not touched.
    rlim_t address_space = RLIM_INFINITY;
    rlim_t file_size = RLIM_INFINITY;
};

// `err`, when given, receives what the program wrote on standard error.
int run_limited(const std::string& input, const ChildLimits& limits, std::string* err = nullptr) {
    // Written and opened before the fork, so neither the file size limit nor the change of user
    // can get in the way: the child inherits an open descriptor.
    write_file(".stdin", input);
    int in = open(".stdin", O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    // A pipe, which no file size limit cuts short; its few lines fit its buffer.
    int err_pipe[2];
    if (pipe(err_pipe) != 0) std::abort();
    pid_t child = fork();
    if (child == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err_pipe[1], 2);
        close(err_pipe[0]);
        if (limits.file_size != RLIM_INFINITY) {
            // An ignored signal stays ignored across execv, as do the limits. With the default
            // action the program would be killed at the limit and could not report the failed
            // save.
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            struct rlimit limit = {limits.file_size, limits.file_size};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.address_space != RLIM_INFINITY) {
            struct rlimit limit = {limits.address_space, limits.address_space};
            setrlimit(RLIMIT_AS, &limit);
        }
        // The group goes first, since after setuid the process no longer has the right to change
        // it. The codes 120 here and 121 below tell a failed set-up from a result of the program.
        // _exit leaves alone the output buffers and exit handlers copied from the test process.
        if (limits.as_nobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(120);
        char program[] = FACTCHAT_BINARY;
        char* arguments[] = {program, nullptr};
        execv(program, arguments);
        _exit(121);
    }
    close(in);
    close(out);
    // The parent's copy of the write end has to go, or the read loop below would never see the end
    // of the pipe.
    close(err_pipe[1]);
    int status = 0;
    // The child is waited for before its output is read, so what it writes must fit in the pipe's
    // buffer; with more, both sides would wait for each other.
    waitpid(child, &status, 0);
    std::remove(".stdin");
    std::string written;
    char block[4096];
    ssize_t got;
    while ((got = read(err_pipe[0], block, sizeof block)) > 0) written.append(block, size_t(got));
    close(err_pipe[0]);
    if (err != nullptr) *err = written;
    // A negative value cannot be mistaken for an exit status, which is 0 to 255: a child ended by
    // signal 6 gives -6.
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

TEST_F(MemoryFile, AbsurdCountsInASmallFileNeedLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#endif
#if defined(FACTCHAT_UNDER_VALGRIND)
    GTEST_SKIP() << "valgrind's own memory does not fit an address-space limit";
#endif
    write_file("verbs.ia", kTestVerbs);
    // One file has the absurd count in the why list and one in the so list. Three links follow,
    // then a marker, so the first record is left out and the fact with "sad" is kept.
    const std::string files[] = {
        file_of("3 @o john @v 1 0 is @a 0 0 4000000000 1 2 3 @a 0 0 0 0 sad @e"),
        file_of("3 @o john @v 1 0 is @a 0 0 0 4294967295 1 2 3 @a 0 0 0 0 sad @e"),
    };
    for (const std::string& bytes : files) {
        write_file("memory.ia", bytes);
        ChildLimits limits;
        // 256 MiB is plenty for the program itself, so the run ends normally just when space for
        // links follows the numbers present and not the count claimed.
        limits.address_space = 256u << 20;  // 16 GB for a link array would not fit
        EXPECT_EQ(run_limited("anna\nbye .\n", limits), 1) << visible(bytes);
        EXPECT_EQ(read_file("memory.ia"), file_of("3 @o john @v 1 0 is @a 0 0 0 0 sad @e"));
        EXPECT_EQ(read_file("memory.ia.bak"), bytes);
    }
}

TEST_F(MemoryFile, FailedSavesLeaveTheOldFileAndNoTemporary) {
    write_file("verbs.ia", kTestVerbs);
    const std::string old = file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e");
    const std::string input = "anna\nmary is sad .\nthe cat is black and white .\nbye .\n";

    // A disk that fills up: writes past 40 bytes fail; the rule files are smaller.
    write_file("memory.ia", old);
    ChildLimits full_disk;
    full_disk.file_size = 40;
    std::string err;
    // One complaint and no more: commands.ia and spdans.ia are still saved after memory.ia has
    // failed.
    EXPECT_EQ(run_limited(input, full_disk, &err), kExitSaveFailed);
    EXPECT_EQ(err, "factchat: could not save memory.ia: File too large\n");
    EXPECT_EQ(read_file("memory.ia"), old);
    EXPECT_EQ(temporaries(), "");

    // A directory the user may read but not write.
    ASSERT_EQ(chmod(".", 0755), 0);
    ChildLimits nobody;
    nobody.as_nobody = true;
    EXPECT_EQ(run_limited(input, nobody, &err), kExitSaveFailed);
    EXPECT_EQ(err,
              "factchat: could not save memory.ia: Permission denied\n"
              "factchat: could not save commands.ia: Permission denied\n"
              "factchat: could not save spdans.ia: Permission denied\n");
    EXPECT_EQ(read_file("memory.ia"), old);
    EXPECT_EQ(temporaries(), "");
}

// A memory of many 64 KiB chunks: every byte arrives across the chunk boundaries,
// and a disk that fills up after the first chunks leaves the old file whole.
TEST_F(MemoryFile, LargeMemoryIsWrittenWholeOrNotAtAll) {
    std::string tokens = "0";
    for (int i = 0; i < 6000; ++i) {
        // Three facts share a subject, and a subject record is due at each third fact: 3, 4 and 5
        // belong to "subject1", and fact 4 has the object "object4 of 28". The changing numbers
        // make a lost or repeated piece visible.
        const std::string subject = "subject" + std::to_string(i / 3);
        const std::string object = "object" + std::to_string(i) + " of " + std::to_string(i * 7);
        FactRef fact;
        insert_words(subject.c_str(), "is", object.c_str(), fact);
        if (i % 3 == 0) tokens += " @o " + subject + " @v 1 0 is";
        tokens += " @a 0 0 0 0 " + object;
    }
    const std::string expected = file_of(tokens + " @e");
    // Guards the test itself: a smaller file would not cross enough chunk boundaries to prove
    // anything.
    ASSERT_GT(expected.size(), 4 * kSinkChunk);
    EXPECT_EQ(save_memory(), 1);
    EXPECT_EQ(read_file("memory.ia"), expected);
    EXPECT_EQ(temporaries(), "");

    write_file("verbs.ia", kTestVerbs);
    ChildLimits full_disk;
    // Two chunks fit and the third fails after 100 bytes, so the failure comes when much of the
    // temporary has already been written.
    full_disk.file_size = 2 * kSinkChunk + 100;
    EXPECT_EQ(run_limited("anna\nmary is sad .\nbye .\n", full_disk), kExitSaveFailed);
    EXPECT_EQ(read_file("memory.ia"), expected);
    EXPECT_EQ(temporaries(), "");
}

// Subjects of a thousand verbs, verbs of thousands of objects and subjects of one
// fact, far past what one thread makes at a time: the bytes are those of the tree
// walked in order, every subject record before its first verb.
TEST_F(MemoryFile, UnevenLargeMemoryIsWrittenInTreeOrder) {
    struct Shape {
        int verbs;
        int objects;
    };
    // Subjects with a single fact stand between the big ones, so pieces of very uneven size must
    // be joined in the right order. One round makes 11713 facts, and three rounds make 35139.
    const Shape shapes[] = {{1, 1}, {1000, 2}, {3, 3000}, {1, 1}, {700, 1}, {2, 5}, {1, 1}};
    std::string tokens = "0";
    for (int round = 0; round < 3; ++round) {
        for (int s = 0; s < static_cast<int>(std::size(shapes)); ++s) {
            // The round is part of the name. Without it the later rounds would meet the facts of
            // the first again instead of adding subjects.
            const std::string subject = "subject" + std::to_string(round) + "_" + std::to_string(s);
            tokens += " @o " + subject;
            for (int v = 0; v < shapes[s].verbs; ++v) {
                const std::string verb = "verb" + std::to_string(v);
                tokens += " @v 1 0 " + verb;
                for (int o = 0; o < shapes[s].objects; ++o) {
                    const std::string object = "object" + std::to_string(o);
                    FactRef fact;
                    // The expected text grows in the same loops as the tree, which relies on new
                    // subjects, verbs and objects being added after the existing ones.
                    insert_words(subject.c_str(), verb.c_str(), object.c_str(), fact);
                    tokens += " @a 0 0 0 0 " + object;
                }
            }
        }
    }
    const std::string expected = file_of(tokens + " @e");
    EXPECT_EQ(save_memory(), 1);
    // Compared inside EXPECT_TRUE so that a failure does not print two very large texts.
    EXPECT_TRUE(read_file("memory.ia") == expected);
}

// Reading /proc/self/mem from its start fails with EIO: a file whose reading fails
// after it was opened. Its copy would be cut short, so no copy is made and the file
// is not replaced; nor is the link to it, as the run ends before the conversation.
TEST_F(MemoryFile, ReadErrorIsNotTakenForTheEndOfTheFile) {
    write_file("verbs.ia", kTestVerbs);
    ASSERT_EQ(symlink("/proc/self/mem", "memory.ia"), 0);
    EXPECT_EQ(keep_backup("memory.ia"), 0);
    EXPECT_FALSE(file_exists("memory.ia.bak"));

    int status = 0;
    // The 12 characters are the prompt for the name: a line end, the ten of "Your name:" and a
    // line end. Nothing of the conversation follows.
    EXPECT_EQ(converse("anna\nmary is sad .\nbye .\n", &status), opening().substr(0, 12));
    EXPECT_EQ(status, kExitSaveFailed);
    EXPECT_FALSE(file_exists("memory.ia.bak"));
    EXPECT_EQ(temporaries(), "");
    // Looks at the link itself; reading through it would fail and could not tell whether it had
    // been replaced.
    EXPECT_EQ(std::filesystem::read_symlink("memory.ia"), "/proc/self/mem");
}

TEST_F(MemoryFile, UnreadableFileIsMovedToBakAndReplaced) {
    write_file("verbs.ia", kTestVerbs);
    const std::string old = file_of("3 @o john @v 1 0 is @a 0 0 0 0 happy @e");
    write_file("memory.ia", old);
    ASSERT_EQ(chmod("memory.ia", 0600), 0);  // root's file, unreadable for nobody
    // Moving a file needs write permission on its directory, not on the file. So the program, as
    // nobody, can rename what it cannot read, and the old bytes survive without being copied.
    ASSERT_EQ(chown(".", 65534, 65534), 0);  // whose directory this is
    ChildLimits nobody;
    nobody.as_nobody = true;
    EXPECT_EQ(run_limited("anna\nmary is sad .\nbye .\n", nobody), 1);
    EXPECT_EQ(read_file("memory.ia.bak"), old);
    // The counter is 0, not 3, because nothing of the old file could be read.
    EXPECT_EQ(read_file("memory.ia"), file_of("0 @o mary @v 1 0 is @a 0 0 0 0 sad @e"));
}

}  // namespace
