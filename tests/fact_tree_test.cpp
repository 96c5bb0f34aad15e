// Fact tree (insertion, numbering, links, release) and recall with its fact line.
#include "memory/fact_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/recall.h"
#include "support/test_support.h"
#include "support/tree_fixture.h"

namespace {

// Every test starts from an empty tree and a counter at 0, and releases the tree.
class FactTree : public EmptyTreeTest {
  protected:
    int insert(const char* subject, const char* verb, const char* object, FactRef& fact,
               int32_t type = 1, int32_t time = 0, int32_t good = 0) {
        return insert_words(subject, verb, object, fact, type, time, good);
    }
    int insert(const char* subject, const char* verb, const char* object) {
        FactRef fact;
        return insert(subject, verb, object, fact);
    }

    // The whole tree in order: "subject: verb[object,object] verb[...]; subject: ...".
    static std::string shape() {
        std::string text;
        for (const SubjectNode* s = memory; s != nullptr; s = s->next) {
            if (!text.empty()) text += "; ";
            text += text_of(s->phrase) + ":";
            for (const VerbNode* v = s->verbs; v != nullptr; v = v->next) {
                text += " " + text_of(v->phrase) + "[";
                for (const ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                    if (o != v->objects) text += ",";
                    text += text_of(o->phrase);
                }
                text += "]";
            }
        }
        return text;
    }

    static std::vector<uint32_t> links(const ObjectNode* object, LinkList list) {
        LinkSpan links = fact_links(object, list);
        std::vector<uint32_t> numbers;
        for (uint32_t i = 0; i < links.count; ++i) numbers.push_back(links.entries[i].value);
        return numbers;
    }
};

TEST_F(FactTree, InsertGivesWhatWasNewAndKeepsFirstInsertionOrder) {
    struct Case {
        const char* subject;
        const char* verb;
        const char* object;
        int want;
    };
    const Case cases[] = {
        {"john", "is", "happy", 1},     // empty tree: all three nodes made
        {"john", "is", "happy", 0},     // known fact
        {"john", "is", "sad", 3},       // new object after happy
        {"john", "likes", "mary", 2},   // new verb phrase after is
        {"the cat", "is", "black", 1},  //
        {"cat", "is", "black", 1},      // loose equality makes no match for the tree
        {"John", "is", "tall", 1},      // neither does letter case
        {"john", "is", "", 3},          // an empty object is stored like any other
        {"john", "is", "", 0},          // and found again
        {"john", "likes", "the mary", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(insert(c.subject, c.verb, c.object), c.want)
            << c.subject << " | " << c.verb << " | " << c.object;
    }
    EXPECT_EQ(shape(),
              "john: is[happy,sad,] likes[mary,the mary]; the cat: is[black]; cat: is[black]; "
              "John: is[tall]");
}

TEST_F(FactTree, InsertTakesOverExactlyTheListsItsResultNames) {
    struct Case {
        const char* subject;
        const char* verb;
        const char* object;
        int want;
        bool subject_taken, verb_taken, object_taken;
    };
    // Short phrases are copied into the tree and long ones kept as they are: both
    // kinds of taking must release every Word once, and never a list not taken.
    const Case cases[] = {
        {"john", "is", "happy", 1, true, true, true},
        {"john", "likes", "mary", 2, false, true, true},
        {"john", "likes", "anna", 3, false, false, true},
        {"john", "likes", "anna", 0, false, false, false},
        {"the old man of the big red house", "is", "a b c d e f g h", 1, true, true, true},
        {"the old man of the big red house", "is", "a b c d e f g h", 0, false, false, false},
        {"the old man of the big red house", "is", "a b c d e f", 3, false, false, true},
    };
    const size_t live_before = live_word_count();
    for (const Case& c : cases) {
        WordList s = words(c.subject), v = words(c.verb), o = words(c.object);
        FactRef fact;
        ASSERT_EQ(insert_fact(s, v, o, fact, 1, 0, 0), c.want) << c.verb << " " << c.object;
        // The FactRef addresses the fact whether it was new or known.
        ASSERT_NE(fact.object, nullptr);
        EXPECT_EQ(text_of(fact.subject->phrase), c.subject);
        EXPECT_EQ(text_of(fact.verb->phrase), c.verb);
        EXPECT_EQ(text_of(fact.object->phrase), c.object);
        // A list taken is emptied; one not taken is still the caller's, as it was.
        EXPECT_EQ(text_of(s), c.subject_taken ? "" : c.subject);
        EXPECT_EQ(text_of(v), c.verb_taken ? "" : c.verb);
        EXPECT_EQ(text_of(o), c.object_taken ? "" : c.object);
        free_words(s);
        free_words(v);
        free_words(o);
    }
    free_memory();
    EXPECT_EQ(live_word_count(), live_before);
}

TEST_F(FactTree, KnownNodesKeepTheirCodesAndJudgement) {
    FactRef happy;
    ASSERT_EQ(insert("john", "is", "happy", happy, 1, 0, 0), 1);
    happy.object->good = 2;
    FactRef again;
    EXPECT_EQ(insert("john", "is", "happy", again, 7, 9, 1), 0);
    EXPECT_EQ(again.object, happy.object);
    EXPECT_EQ(happy.object->good, 2);
    FactRef sad;
    EXPECT_EQ(insert("john", "is", "sad", sad, 7, 9, 1), 3);
    EXPECT_EQ(sad.verb, happy.verb);
    EXPECT_EQ(sad.verb->type, 1);
    EXPECT_EQ(sad.verb->time, 0);
    EXPECT_EQ(sad.object->good, 1);  // a new object takes the judgement given
    FactRef likes;
    EXPECT_EQ(insert("john", "likes", "mary", likes, -3, 4, 0), 2);
    EXPECT_EQ(likes.verb->type, -3);
    EXPECT_EQ(likes.verb->time, 4);
    EXPECT_EQ(likes.object->number.value, 0u);
    EXPECT_EQ(fact_links(likes.object, kLinkWhy).count, 0u);
    EXPECT_EQ(fact_links(likes.object, kLinkSo).count, 0u);
}

TEST_F(FactTree, FindWantsExactlyTheGivenResultFromTheGivenNode) {
    insert("the cat", "is", "black");
    insert("cat", "is", "grey");
    insert("a cat", "is", "white");
    WordList cat = words("cat");
    EXPECT_EQ(text_of(find_subject(cat, memory, kMatchExact)->phrase), "cat");
    EXPECT_EQ(text_of(find_subject(cat, memory, kMatchLoose)->phrase), "the cat");
    EXPECT_EQ(text_of(find_subject(cat, memory->next, kMatchLoose)->phrase), "a cat");
    EXPECT_EQ(find_subject(cat, memory->next->next->next, kMatchLoose), nullptr);
    WordList dog = words("dog");
    EXPECT_EQ(find_subject(dog, memory, kMatchExact), nullptr);
    EXPECT_EQ(text_of(find_verb(dog, memory->verbs, kMatchNone)->phrase), "is");
    EXPECT_EQ(find_object(dog, memory->verbs->objects, kMatchLoose), nullptr);
    free_words(cat);
    free_words(dog);
}

TEST_F(FactTree, NumberFactHandsOutEachNumberOnceAndNeverZero) {
    struct Case {
        uint32_t counter_before;
        uint32_t number_before;
        uint32_t want_number;
        uint32_t want_counter;
    };
    const Case cases[] = {
        {0, 0, 1, 2},  // 0 is never handed out
        {7, 0, 7, 8},
        {7, 3, 3, 7},  // a numbered fact keeps its number; the counter stays
        {0, 5, 5, 0},
    };
    FactRef fact;
    insert("john", "is", "happy", fact);
    for (const Case& c : cases) {
        next_number = FactNumber{c.counter_before};
        set_fact_number(fact.object, FactNumber{c.number_before});
        number_fact(fact.object);
        EXPECT_EQ(fact.object->number.value, c.want_number)
            << c.counter_before << " " << c.number_before;
        EXPECT_EQ(next_number.value, c.want_counter) << c.counter_before << " " << c.number_before;
    }
}

TEST_F(FactTree, AddLinkAppendsEveryNumberInOrderWithoutTests) {
    FactRef fact;
    insert("john", "is", "happy", fact);
    add_link(fact.object, kLinkWhy, FactNumber{4});
    add_link(fact.object, kLinkSo, FactNumber{9});
    add_link(fact.object, kLinkWhy, FactNumber{4});  // already there: added again
    add_link(fact.object, kLinkWhy, FactNumber{});   // no fact bears 0: added all the same
    EXPECT_EQ(links(fact.object, kLinkWhy), (std::vector<uint32_t>{4, 4, 0}));
    EXPECT_EQ(links(fact.object, kLinkSo), (std::vector<uint32_t>{9}));
}

TEST_F(FactTree, FreeMemoryReleasesALargeTreeAndTheTreeStartsAgain) {
    // Built node by node, since inserting walks the subjects for each fact.
    for (int i = 0; i < 100000; ++i) {
        SubjectNode* subject = add_subject(words("someone"));
        add_object(words("here"), add_verb(words("is"), subject, 1, 0), 0);
    }
    FactRef fact;
    insert("john", "is", "there", fact);
    add_link(fact.object, kLinkSo, FactNumber{1});
    add_link(fact.object, kLinkWhy, FactNumber{2});
    next_number = FactNumber{12};
    free_memory();
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(next_number.value, 12u);
    // The tree built afterwards holds only the new facts, in order.
    EXPECT_EQ(insert("john", "is", "happy"), 1);
    EXPECT_EQ(insert("mary", "is", "sad"), 1);
    EXPECT_EQ(shape(), "john: is[happy]; mary: is[sad]");
}

TEST_F(FactTree, FactLineHasTwoSpacesAfterEveryWordAndBetweenParts) {
    struct Case {
        const char* subject;
        const char* verb;
        const char* object;
        const char* want;
    };
    const Case cases[] = {
        {"the cat", "is", "black", "the  cat    is    black  \n"},
        {"john", "is", "", "john    is    \n"},
        {"big john", "has been", "very happy", "big  john    has  been    very  happy  \n"},
    };
    for (const Case& c : cases) {
        FactRef fact;
        insert(c.subject, c.verb, c.object, fact);
        printed_.clear();
        print_fact_line(fact);
        EXPECT_EQ(printed_, c.want) << visible(printed_);
    }
}

TEST_F(FactTree, RecallPrintsEveryFactWithTwoMatchingPartsInTreeOrder) {
    insert("john", "is", "happy");
    insert("john", "is", "sad");
    insert("john", "likes", "mary");
    insert("cat", "is", "black");
    insert("tom", "is", "");      // empty object
    insert("anna", "is", "the");  // object of filler words only
    insert("mary", "likes", "the cat");
    struct Case {
        const char* subject;
        const char* verb;
        const char* object;
        const char* want;
    };
    const Case cases[] = {
        // subject and verb phrase match, whatever the object
        {"john", "is", "rich", "john    is    happy  \njohn    is    sad  \n"},
        // verb phrase and object
        {"", "is", "happy", "john    is    happy  \n"},
        // subject and object, another verb phrase
        {"john", "has", "mary", "john    likes    mary  \n"},
        // all three
        {"cat", "is", "black", "cat    is    black  \n"},
        // one part only: nothing
        {"bob", "is", "rich", ""},
        {"john", "was", "rich", ""},
        // filler words do not count, on either side
        {"the cat", "is", "white", "cat    is    black  \n"},
        {"peter", "likes", "cat", "mary    likes    the  cat  \n"},
        // an empty part matches an empty stored part or one of filler words only
        {"zoe", "is", "", "tom    is    \nanna    is    the  \n"},
        // letter case counts
        {"John", "is", "rich", ""},
    };
    for (const Case& c : cases) {
        WordList s = words(c.subject), v = words(c.verb), o = words(c.object);
        FactRef fact;
        printed_.clear();
        int result = recall(s, v, o, fact);
        EXPECT_EQ(printed_, c.want) << c.subject << " | " << c.verb << " | " << c.object << "\n"
                                    << visible(printed_);
        EXPECT_EQ(result, printed_.empty() ? 0 : 1) << c.subject << " | " << c.verb;
        free_words(s);
        free_words(v);
        free_words(o);
    }
}

TEST_F(FactTree, RecallLeavesTheLastFactPrintedOrTheOldOne) {
    FactRef happy, sad, black;
    insert("john", "is", "happy", happy);
    insert("john", "is", "sad", sad);
    insert("cat", "is", "black", black);
    WordList s = words("john"), v = words("is"), o = words("rich");
    FactRef fact = black;
    EXPECT_EQ(recall(s, v, o, fact), 1);
    EXPECT_EQ(fact.subject, sad.subject);
    EXPECT_EQ(fact.verb, sad.verb);
    EXPECT_EQ(fact.object, sad.object);
    WordList nobody = words("nobody");
    fact = happy;
    EXPECT_EQ(recall(nobody, nobody, nobody, fact), 0);
    EXPECT_EQ(fact.object, happy.object);
    FactRef none;
    EXPECT_EQ(recall(nobody, nobody, nobody, none), 0);
    EXPECT_EQ(none.subject, nullptr);
    EXPECT_EQ(none.verb, nullptr);
    EXPECT_EQ(none.object, nullptr);
    free_words(s);
    free_words(v);
    free_words(o);
    free_words(nobody);
}

TEST_F(FactTree, RecallOnAnEmptyTreePrintsNothing) {
    WordList s = words("john"), v = words("is"), o = words("happy");
    FactRef fact;
    EXPECT_EQ(recall(s, v, o, fact), 0);
    EXPECT_EQ(printed_, "");
    EXPECT_EQ(fact.object, nullptr);
    free_words(s);
    free_words(v);
    free_words(o);
}

// The listing asks after each fact's line whether to stop, so a stopped listing is
// the whole listing's first lines, none of them cut, and tells how many facts it
// printed.
int listing_stops_after = 0;
int listing_asked = 0;
bool listing_stop() {
    return ++listing_asked >= listing_stops_after;
}

TEST_F(FactTree, AStoppedListingEndsAfterAWholeFactLine) {
    insert("john", "is", "happy");
    insert("john", "is", "tall");
    insert("john", "likes", "mary");
    insert("the cat", "is", "black");
    printed_.clear();
    list_memory();
    const std::string whole = printed_;
    EXPECT_EQ(count_facts(), 4u);
    printed_.clear();
    EXPECT_EQ(list_memory_until(nullptr), 4u);
    EXPECT_EQ(printed_, whole);
    size_t line_end = 0;
    for (int facts = 1; facts <= 4; ++facts) {
        line_end = whole.find('\n', line_end) + 1;
        listing_asked = 0;
        listing_stops_after = facts;
        printed_.clear();
        EXPECT_EQ(list_memory_until(listing_stop), static_cast<uint64_t>(facts));
        EXPECT_EQ(visible(printed_), visible(whole.substr(0, line_end))) << facts;
    }
}

}  // namespace
