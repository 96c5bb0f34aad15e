// Talking about the current fact: judgements, why/so walks, the "!" details and
// the "^" listing, as whole dialogues with the exact bytes they print.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

// Facts a to e with numbers 1 to 4 (e has none) and link lists that name missing
// facts (9), the unnumbered 0, and the same fact twice.
const char kLinkedMemory[] =
    "5 @o a @v 1 0 is @a 0 1 0 1 2 one "
    "@o b @v 1 0 is @a 0 2 3 9 1 1 0 two "
    "@o c @v 1 0 is @a 0 3 2 1 2 2 4 5 three "
    "@o d @v 1 0 is @a 0 4 2 1 0 0 four "
    "@o e @v 1 0 is @a 0 0 0 0 five @e";

// One row of a test table, run by expect_dialogues as a conversation of its own.
struct Dialogue {
    const char* what;
    // A null here leaves memory.ia unwritten, so the row starts with no facts; otherwise file_of
    // turns the tokens into the file's bytes.
    const char* memory;   // tokens of memory.ia, or null for none
    // Must end in a closing token, "!" or "^". Words left open would make the added "bye" part of
    // their sentence, and it ends the run only as a first word.
    const char* typed;    // after the name
    // Ends with the ">>" at which the added "bye ." is read.
    const char* printed;  // after the first prompt
};

void expect_dialogues(const Dialogue* dialogues, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Dialogue& d = dialogues[i];
        // Made anew for each row, because "bye ." saves memory.ia and the next row would otherwise
        // load those facts.
        ScratchDirectory directory;
        write_file("verbs.ia", kTestVerbs);
        if (d.memory != nullptr) write_file("memory.ia", file_of(d.memory));
        // The line end before "bye" keeps it a separate token when the typed text ends without
        // white space, as in "^".
        std::string printed = converse(std::string("anna\n") + d.typed + "\nbye .\n");
        std::string want = opening() + d.printed;
        EXPECT_EQ(printed, want) << d.what << "\ngot:\n"
                                 << visible(printed) << "\nwant:\n"
                                 << visible(want);
    }
}

TEST(CurrentFact, LinkWalks) {
    const Dialogue dialogues[] = {
        {"why and and so walk one step each way", nullptr,
         "the sky is grey . so the street is wet . why ? and so ?",
         ">>>>the  sky    is    grey  \n>>the  street    is    wet  \n>>"},
        {"longer why and and so sentences walk the same", nullptr,
         "the sky is grey . so the street is wet . why is the sky grey ? and so what ?",
         ">>>>the  sky    is    grey  \n>>the  street    is    wet  \n>>"},
        {"that is why links the other way round", nullptr,
         "the street is wet . that is why the sky is grey . and so ? why ?",
         ">>>>the  street    is    wet  \n>>the  sky    is    grey  \n>>"},
        {"an empty list answers with a full stop and keeps the current fact", nullptr,
         "john is happy . why ? and so ? !",
         ">>I don't know.\n>>I don't know.\n>>number:0\nwhy_number:0\nwhy:\nso_number:0\nso:\n>>"},
        {"a missing number, then a fact named twice: the last one becomes current", kLinkedMemory,
         "b is two ? why ? !",
         "b    is    two  \n>>I don't know.\na    is    one  \na    is    one  \n>>"
         "number:1\nwhy_number:0\nwhy:\nso_number:1\nso:2\n>>"},
        {"the walk prints only the current fact's own entries", kLinkedMemory,
         "c is three ? why ? !",
         "c    is    three  \n>>a    is    one  \nb    is    two  \n>>"
         "number:2\nwhy_number:3\nwhy:911\nso_number:0\nso:\n>>"},
        {"after a last entry that names no fact there is no current fact", kLinkedMemory,
         "d is four ? why ? ! . ^",
         "d    is    four  \n>>a    is    one  \nI don't know.\n>>>>"
         "a  \t(type:1 time:0) is  \t(good:0) one   1 0 1 (2) \n"
         "b  \t(type:1 time:0) is  \t(good:0) two   2 3 (9) 0 \n"
         "c  \t(type:1 time:0) is  \t(good:0) three   3 2 (1) 2 (4) \n"
         "d  \t(type:1 time:0) is  \t(good:0) four   4 2 (1) 0 \n"
         "e  \t(type:1 time:0) is  \t(good:0) five   0 0 0 \n>>"},
        {"a capital And is a question, not a walk", nullptr,
         "the sky is grey . so the street is wet . And so ?", ">>>>I don't know\n>>"},
        {"why with no current fact is a question", nullptr, "why ?",
         "Sorry, I do not understand...\n>>"},
    };
    expect_dialogues(dialogues, std::size(dialogues));
}

TEST(CurrentFact, DetailsAndListingInTheMiddleOfASentence) {
    // In the first row "!" shows c's so entries 4 and 5 run together as "so:45", while "^" shows
    // the count and the first entry, "2 (4)". The "c" typed before "!" survives, so "c is new" is
    // stored as a second object of c, with no number or links.
    const Dialogue dialogues[] = {
        {"! prints the links run together and keeps the sentence", kLinkedMemory,
         "c is three ? c ! is new .  ^",
         "c    is    three  \n>>number:3\nwhy_number:2\nwhy:12\nso_number:2\nso:45\n>>>>"
         "a  \t(type:1 time:0) is  \t(good:0) one   1 0 1 (2) \n"
         "b  \t(type:1 time:0) is  \t(good:0) two   2 3 (9) 0 \n"
         "c  \t(type:1 time:0) is  \t(good:0) three   3 2 (1) 2 (4) \n"
         "\t\t\t\t\t(good:0) new   0 0 0 \n"
         "d  \t(type:1 time:0) is  \t(good:0) four   4 2 (1) 0 \n"
         "e  \t(type:1 time:0) is  \t(good:0) five   0 0 0 \n>>"},
        {"^ on an empty memory prints nothing, and keeps the words before it", nullptr,
         "john ^ is happy . ^", ">>>>john  \t(type:1 time:0) is  \t(good:0) happy   0 0 0 \n>>"},
        {"! with no current fact is a word", nullptr, "! . john ! is happy . ^",
         ">>>>john  !  \t(type:1 time:0) is  \t(good:0) happy   0 0 0 \n>>"},
    };
    expect_dialogues(dialogues, std::size(dialogues));
}

TEST(CurrentFact, ListingLaysOutTabsAndSpacesExactly) {
    // A second object is indented by five tabs and a second verb by two, in place of the parts
    // they share with the line above. Each object word is followed by two spaces and the object by
    // one more, so "happy" has three before its number; the empty object leaves two between
    // "(good:-3)" and 8.
    const Dialogue dialogues[] = {
        {"a second object, a second verb and a second subject",
         "8 @o john @v 1 0 is @a 1 3 1 2 0 happy @a 0 0 0 0 tall @v 2 0 likes "
         "@a 0 5 0 2 6 7 mary @o the cat @v 1 0 is @a 0 0 0 0 black @e",
         "^",
         "john  \t(type:1 time:0) is  \t(good:1) happy   3 1 (2) 0 \n"
         "\t\t\t\t\t(good:0) tall   0 0 0 \n"
         "\t\t(type:2 time:0) likes  \t(good:0) mary   5 0 2 (6) \n"
         "the  cat  \t(type:1 time:0) is  \t(good:0) black   0 0 0 \n>>"},
        {"an empty object, negative codes and a second why entry that is not shown",
         "9 @o x @v -1 -2 is @a -3 8 2 4 9 0 @e", "^",
         "x  \t(type:-1 time:-2) is  \t(good:-3)  8 2 (4) 0 \n>>"},
    };
    expect_dialogues(dialogues, std::size(dialogues));
}

TEST(CurrentFact, JudgementsAreKeptAndSaved) {
    // "good" stores 1 and "bad" stores 2 in the current fact, shown by "^" as (good:1) and
    // (good:2). A judgement prints nothing but the next prompt.
    const Dialogue dialogues[] = {
        {"a later judgement replaces an earlier one", nullptr, "john is happy . good . bad . ^",
         ">>>>>>john  \t(type:1 time:0) is  \t(good:2) happy   0 0 0 \n>>"},
        {"only the first word counts", nullptr,
         "john is happy . good morning . mary is sad . bad weather today . ^",
         ">>>>>>>>john  \t(type:1 time:0) is  \t(good:1) happy   0 0 0 \n"
         "mary  \t(type:1 time:0) is  \t(good:2) sad   0 0 0 \n>>"},
        {"good with no current fact is a statement that cannot be stored", nullptr, "good . ^",
         ">>>>"},
        {"a judgement moves nothing: why still walks from the judged fact", nullptr,
         "the sky is grey . so the street is wet . good . why ?",
         ">>>>>>the  sky    is    grey  \n>>"},
    };
    expect_dialogues(dialogues, std::size(dialogues));

    ScratchDirectory directory;
    write_file("verbs.ia", kTestVerbs);
    // memory.ia is written as "bye ." shuts the conversation down, so it can be compared once
    // converse has returned.
    converse("anna\njohn is happy . bad .\nbye .\n");
    // The 2 after @a is the saved judgement. The leading 0 and the fact's own number stay 0
    // because nothing was linked.
    EXPECT_EQ(read_file("memory.ia"), file_of("0 @o john @v 1 0 is @a 2 0 0 0 happy @e"));
}

}  // namespace
