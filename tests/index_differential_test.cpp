// The fact index against plain walks over the lists: on many random trees, exact
// lookups, insertion, recall and the lookup by number must give exactly what walking
// from the heads of the lists gives, down to the printed bytes.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "io/console.h"
#include "memory/fact_tree.h"
#include "memory/memory_file.h"
#include "memory/recall.h"
#include "support/test_support.h"
#include "support/tree_fixture.h"
#include "words/phrase_match.h"

namespace {

// A stored phrase as a list of Words of its own, for the plain walks to compare.
struct WordsOf {
    explicit WordsOf(Phrase phrase) : list(phrase_words(phrase)) {}
    ~WordsOf() { free_words(list); }
    WordList list;
};

// The plain walks, as the lists define them.
template <typename Node>
Node* walk_find(const Word* phrase, Node* first, PhraseMatch wanted) {
    for (Node* node = first; node != nullptr; node = node->next) {
        if (compare_phrases(phrase, WordsOf(node->phrase).list) == wanted) return node;
    }
    return nullptr;
}

int walk_recall(const Word* subject, const Word* verb, const Word* object, FactRef& fact) {
    int result = 0;
    for (SubjectNode* s = memory; s != nullptr; s = s->next) {
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                int count = (compare_phrases(WordsOf(s->phrase).list, subject) != kMatchNone) +
                            (compare_phrases(WordsOf(v->phrase).list, verb) != kMatchNone) +
                            (compare_phrases(WordsOf(o->phrase).list, object) != kMatchNone);
                if (count < 2) continue;
                fact = FactRef{s, v, o};
                print_fact_line(fact);
                result = 1;
            }
        }
    }
    return result;
}

int walk_show_fact(FactNumber number, FactRef& fact) {
    // 0 is the number of every fact that has none, so no fact bears it.
    for (SubjectNode* s = number == FactNumber{} ? nullptr : memory; s != nullptr; s = s->next) {
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                if (o->number != number) continue;
                fact = FactRef{s, v, o};
                print_fact_line(fact);
                return 1;
            }
        }
    }
    console_print("I don't know.\n");
    return 0;
}

template <typename Node>
Node* last_of(Node* first) {
    while (first != nullptr && first->next != nullptr) first = first->next;
    return first;
}

bool same_fact(const FactRef& a, const FactRef& b) {
    return a.subject == b.subject && a.verb == b.verb && a.object == b.object;
}

// Random phrases over a small vocabulary, so that exact repeats, loose matches
// (filler words, which the first four words are) and near misses (letter case) are
// frequent. A wider vocabulary makes bigger trees with fewer repeats.
class RandomTrees : public EmptyTreeTest {
  protected:
    WordList phrase(std::mt19937& random, int vocabulary, int longest = 3) {
        static const char* const kWords[] = {"the", "a",   "of",   "in",   "cat", "dog",
                                             "Cat", "is",  "has",  "john", "red", "big",
                                             "sat", "mat", "blue", "tree", "sky", "over"};
        constexpr int kKnown = sizeof kWords / sizeof kWords[0];
        WordList list = nullptr;
        int length = static_cast<int>(random() % static_cast<unsigned>(longest + 1));
        for (int i = 0; i < length; ++i) {
            int pick = static_cast<int>(random() % static_cast<unsigned>(vocabulary));
            std::string text = pick < kKnown ? kWords[pick] : "w" + std::to_string(pick);
            append_word(list, text.c_str());
        }
        return list;
    }

    // What a printing call gives: its result, the bytes it printed, the fact left.
    struct Printed {
        int result;
        std::string bytes;
        FactRef fact;
    };
    template <typename Call>
    Printed capture(Call call, const FactRef& start) {
        printed_.clear();
        Printed got{0, "", start};
        got.result = call(got.fact);
        got.bytes = printed_;
        return got;
    }

    // Inserts a random fact and checks the result and nodes against walks.
    // Subjects and verb phrases are at most one of the first `narrow` words when it
    // is set, so that few verb nodes gather many objects.
    void insert_and_check(std::mt19937& random, int vocabulary, int narrow = 0) {
        int parts = narrow != 0 ? narrow : vocabulary, longest = narrow != 0 ? 1 : 3;
        WordList s = phrase(random, parts, longest), v = phrase(random, parts, longest),
                 o = phrase(random, vocabulary);
        SubjectNode* want_subject = walk_find(s, memory, kMatchExact);
        VerbNode* want_verb =
            want_subject ? walk_find(v, want_subject->verbs, kMatchExact) : nullptr;
        ObjectNode* want_object =
            want_verb ? walk_find(o, want_verb->objects, kMatchExact) : nullptr;
        int want = want_subject == nullptr ? 1 : want_verb == nullptr ? 2 : want_object ? 0 : 3;
        EXPECT_EQ(find_subject(s, memory, kMatchExact), want_subject);
        if (want_subject != nullptr) {
            EXPECT_EQ(find_verb(v, want_subject->verbs, kMatchExact), want_verb);
        }
        if (want_verb != nullptr) {
            EXPECT_EQ(find_object(o, want_verb->objects, kMatchExact), want_object);
        }

        const std::string given[] = {text_of(s), text_of(v), text_of(o)};
        // A third of the facts under a known subject go in as the memory file's reader
        // stores them, through the insertion core under the subject node and, half of
        // those, the verb node too; the core takes no list over.
        FactRef fact;
        int result;
        bool by_phrases = want_subject != nullptr && random() % 3 == 0;
        if (by_phrases) {
            FactRef known{want_subject, random() % 2 == 0 ? want_verb : nullptr, nullptr};
            FactPhrases phrases{Phrase{}, known.verb == nullptr ? intern_phrase(v) : Phrase{},
                                intern_phrase(o)};
            result = insert_phrases(phrases, FactCodes{1, 0, 0}, known, fact);
        } else {
            result = insert_fact(s, v, o, fact, 1, 0, 0);
        }
        ASSERT_EQ(result, want) << given[0] << " | " << given[1] << " | " << given[2];
        // Known nodes are the ones the walks found; new ones stand at the tails of
        // their lists and hold the phrases given.
        EXPECT_EQ(fact.subject, want_subject != nullptr ? want_subject : last_of(memory));
        EXPECT_EQ(fact.verb, want_verb != nullptr ? want_verb : last_of(fact.subject->verbs));
        EXPECT_EQ(fact.object, want_object != nullptr ? want_object : last_of(fact.verb->objects));
        EXPECT_EQ(text_of(fact.subject->phrase), given[0]);
        EXPECT_EQ(text_of(fact.verb->phrase), given[1]);
        EXPECT_EQ(text_of(fact.object->phrase), given[2]);
        // A list taken is emptied; one not taken is still the caller's, as it was.
        const bool taken[] = {!by_phrases && result == kNewSubject,
                              !by_phrases && (result == kNewSubject || result == kNewVerb),
                              !by_phrases && result != kFactKnown};
        EXPECT_EQ(text_of(s), taken[0] ? "" : given[0]);
        EXPECT_EQ(text_of(v), taken[1] ? "" : given[1]);
        EXPECT_EQ(text_of(o), taken[2] ? "" : given[2]);
        free_words(s);
        free_words(v);
        free_words(o);
    }

    // Asks random questions of the tree and compares recall with the walk.
    void compare_recall(std::mt19937& random, int vocabulary, int questions, int narrow = 0) {
        const FactRef untouched{memory, nullptr, nullptr};
        int parts = narrow != 0 ? narrow : vocabulary, longest = narrow != 0 ? 1 : 3;
        for (int q = 0; q < questions; ++q) {
            WordList s = phrase(random, parts, longest), v = phrase(random, parts, longest),
                     o = phrase(random, vocabulary);
            Printed want = capture([&](FactRef& f) { return walk_recall(s, v, o, f); }, untouched);
            Printed got = capture([&](FactRef& f) { return recall(s, v, o, f); }, untouched);
            EXPECT_EQ(got.result, want.result);
            EXPECT_EQ(visible(got.bytes), visible(want.bytes))
                << text_of(s) << " | " << text_of(v) << " | " << text_of(o);
            EXPECT_TRUE(same_fact(got.fact, want.fact));
            free_words(s);
            free_words(v);
            free_words(o);
        }
    }

    // Compares show_fact with the walk for every number up to a little past the last,
    // and for those written directly (from 1000 on).
    void compare_show_fact() {
        const FactRef untouched{memory, nullptr, nullptr};
        std::vector<FactNumber> numbers;
        for (uint32_t n = 0; n <= next_number.value + 2; ++n) numbers.push_back(FactNumber{n});
        for (uint32_t n = 1000; n < 1300; n += 7) numbers.push_back(FactNumber{n});
        for (FactNumber number : numbers) {
            Printed want =
                capture([&](FactRef& f) { return walk_show_fact(number, f); }, untouched);
            Printed got = capture([&](FactRef& f) { return show_fact(number, f); }, untouched);
            EXPECT_EQ(got.result, want.result) << number.value;
            EXPECT_EQ(visible(got.bytes), visible(want.bytes)) << number.value;
            EXPECT_TRUE(same_fact(got.fact, want.fact)) << number.value;
        }
    }

    // Picks a random fact of the tree.
    static FactRef some_fact(std::mt19937& random) {
        std::vector<FactRef> all;
        for (SubjectNode* s = memory; s != nullptr; s = s->next) {
            for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
                for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                    all.push_back(FactRef{s, v, o});
                }
            }
        }
        return all.empty() ? FactRef{} : all[random() % all.size()];
    }
};

TEST_F(RandomTrees, InsertAndExactLookupsAgreeWithWalks) {
    struct Shape {
        int vocabulary;
        int facts;
        int trees;
        int narrow;
    };
    // Small vocabularies repeat phrases often; the wide one grows every table; the
    // narrow ones put many objects under each verb node.
    const Shape shapes[] = {{6, 60, 60, 0},    {12, 300, 30, 0}, {18, 600, 10, 0},
                            {400, 2500, 2, 0}, {18, 300, 10, 3}, {60, 1000, 2, 6}};
    for (const Shape& shape : shapes) {
        for (int seed = 1; seed <= shape.trees; ++seed) {
            SCOPED_TRACE("vocabulary " + std::to_string(shape.vocabulary) + ", seed " +
                         std::to_string(seed));
            free_memory();
            std::mt19937 random(static_cast<unsigned>(seed));
            for (int i = 0; i < shape.facts; ++i) {
                insert_and_check(random, shape.vocabulary, shape.narrow);
                if (HasFatalFailure()) return;
            }
            // Exact lookups of random phrases, also from the middle of a list (a walk)
            // and asking for the loose result, agree with walking.
            for (int i = 0; i < 200; ++i) {
                WordList p = phrase(random, shape.vocabulary);
                FactRef some = some_fact(random);
                SubjectNode* subject = some.subject;
                VerbNode* verb = some.verb;
                ObjectNode* fact = some.object;
                for (PhraseMatch wanted : {kMatchExact, kMatchLoose, kMatchNone}) {
                    EXPECT_EQ(find_subject(p, memory, wanted), walk_find(p, memory, wanted));
                    EXPECT_EQ(find_subject(p, subject, wanted), walk_find(p, subject, wanted));
                    EXPECT_EQ(find_verb(p, subject->verbs, wanted),
                              walk_find(p, subject->verbs, wanted));
                    EXPECT_EQ(find_verb(p, verb, wanted), walk_find(p, verb, wanted));
                    EXPECT_EQ(find_object(p, verb->objects, wanted),
                              walk_find(p, verb->objects, wanted));
                    EXPECT_EQ(find_object(p, fact, wanted), walk_find(p, fact, wanted));
                }
                free_words(p);
            }
        }
    }
}

TEST_F(RandomTrees, RecallPrintsWhatTheWalkPrints) {
    struct Shape {
        int vocabulary;
        int facts;
        int trees;
        int narrow;
    };
    const Shape shapes[] = {
        {6, 40, 60, 0}, {12, 200, 30, 0}, {18, 500, 10, 0}, {60, 2000, 2, 0}, {18, 300, 10, 3}};
    for (const Shape& shape : shapes) {
        for (int seed = 1; seed <= shape.trees; ++seed) {
            SCOPED_TRACE("vocabulary " + std::to_string(shape.vocabulary) + ", seed " +
                         std::to_string(seed));
            free_memory();
            std::mt19937 random(static_cast<unsigned>(seed) * 7919u);
            // Recall's index is made at the first question and kept up to date after
            // it: ask from the empty tree on, or first when half the facts are in.
            const bool from_the_start = seed % 2 == 1;
            if (from_the_start) compare_recall(random, shape.vocabulary, 3, shape.narrow);
            for (int i = 0; i < shape.facts; ++i) {
                insert_and_check(random, shape.vocabulary, shape.narrow);
                if (HasFatalFailure()) return;
                bool asking = from_the_start || i >= shape.facts / 2;
                if (asking && i % 50 == 0) {
                    compare_recall(random, shape.vocabulary, 5, shape.narrow);
                }
            }
            compare_recall(random, shape.vocabulary, 100, shape.narrow);
        }
    }
}

// The facts that share one part with a question that no fact matches on two: each
// one found shares the part it is said to share, each comes once, and every kind of
// part that some fact shares (as the walk finds) is among the first ones given.
TEST_F(RandomTrees, FactsSharingAPartAreFoundThroughTheIndex) {
    int asked_with_sharers = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        free_memory();
        std::mt19937 random(static_cast<unsigned>(seed) * 613u);
        const int vocabulary = seed % 2 == 0 ? 14 : 40;
        for (int i = 0; i < 150; ++i) {
            insert_and_check(random, vocabulary);
            if (HasFatalFailure()) return;
        }
        for (int q = 0; q < 60; ++q) {
            WordList s = phrase(random, vocabulary), v = phrase(random, vocabulary),
                     o = phrase(random, vocabulary);
            // Whether a stored fact shares a part of kind `part` with the question, as
            // recall's two tries compare them; an empty asked part shares nothing.
            auto shares = [&](const FactRef& fact, int part) {
                auto same = [](Phrase stored, const Word* asked) {
                    return asked != nullptr &&
                           compare_phrases(WordsOf(stored).list, asked) != kMatchNone;
                };
                if (part == kSharedSubject) {
                    return same(fact.subject->phrase, s) || same(fact.subject->phrase, o);
                }
                if (part == kSharedVerb) return same(fact.verb->phrase, v);
                return same(fact.object->phrase, o) || same(fact.object->phrase, s);
            };
            FactRef ignored;
            printed_.clear();
            if (recall(s, v, o, ignored) == 0 && recall(o, v, s, ignored) == 0) {
                bool kinds[3] = {false, false, false};  // by SharedPart, as the walk finds
                for (SubjectNode* x = memory; x != nullptr; x = x->next) {
                    for (VerbNode* y = x->verbs; y != nullptr; y = y->next) {
                        for (ObjectNode* z = y->objects; z != nullptr; z = z->next) {
                            for (int part = 0; part < 3; ++part) {
                                kinds[part] = kinds[part] || shares(FactRef{x, y, z}, part);
                            }
                        }
                    }
                }
                std::vector<FactSharingAPart> found;
                EXPECT_TRUE(find_facts_sharing_a_part(s, v, o, found, 3));
                EXPECT_LE(found.size(), 3u);
                const std::string asked = text_of(s) + " | " + text_of(v) + " | " + text_of(o);
                for (size_t i = 0; i < found.size(); ++i) {
                    const FactRef& fact = found[i].fact;
                    EXPECT_TRUE(shares(fact, found[i].part)) << asked;
                    // A whole fact of the tree, each once.
                    EXPECT_NE(walk_find(WordsOf(fact.verb->phrase).list, fact.subject->verbs,
                                        kMatchExact),
                              nullptr);
                    bool under_its_verb = false;
                    for (ObjectNode* z = fact.verb->objects; z != nullptr; z = z->next) {
                        under_its_verb = under_its_verb || z == fact.object;
                    }
                    EXPECT_TRUE(under_its_verb) << asked;
                    for (size_t j = 0; j < i; ++j) EXPECT_NE(found[j].fact.object, fact.object);
                }
                // Every kind of part that some fact shares is shared by one given.
                for (int part = 0; part < 3; ++part) {
                    bool given = false;
                    for (const FactSharingAPart& entry : found) {
                        given = given || shares(entry.fact, part);
                    }
                    EXPECT_EQ(given, kinds[part]) << "part " << part << " of " << asked;
                }
                if (!found.empty()) ++asked_with_sharers;
            }
            free_words(s);
            free_words(v);
            free_words(o);
        }
    }
    EXPECT_GT(asked_with_sharers, 100);  // the search was tried, not only the empty case
}

// Nodes appended directly may repeat a sibling's phrase; lookups still give the
// first in list order, and recall prints both.
TEST_F(RandomTrees, RepeatedPhrasesAddedDirectlyKeepListOrder) {
    SubjectNode* first = add_subject(words("the cat"));
    VerbNode* is = add_verb(words("is"), first, 1, 0);
    ObjectNode* black = add_object(words("black"), is, 0);
    add_object(words("black"), is, 0);
    add_verb(words("is"), first, 1, 0);
    SubjectNode* second = add_subject(words("the cat"));
    add_object(words("black"), add_verb(words("is"), second, 1, 0), 0);

    WordList s = words("the cat"), v = words("is"), o = words("black");
    FactRef fact;
    EXPECT_EQ(insert_fact(s, v, o, fact, 1, 0, 0), 0);
    EXPECT_TRUE(same_fact(fact, FactRef{first, is, black}));
    free_words(s);
    free_words(v);
    free_words(o);

    std::mt19937 random(5);
    compare_recall(random, 6, 200);
    WordList cat = words("cat"), is_words = words("is"), none = nullptr;
    Printed got = capture([&](FactRef& f) { return recall(cat, is_words, none, f); }, FactRef{});
    EXPECT_EQ(visible(got.bytes), visible("the  cat    is    black  \n"
                                          "the  cat    is    black  \n"
                                          "the  cat    is    black  \n"));
    free_words(cat);
    free_words(is_words);
}

TEST_F(RandomTrees, ShowFactFindsTheFirstBearerOfANumber) {
    for (int seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        free_memory();
        next_number = FactNumber{};
        std::mt19937 random(static_cast<unsigned>(seed) * 31u);
        for (int i = 0; i < 300; ++i) {
            insert_and_check(random, 14);
            if (HasFatalFailure()) return;
            ObjectNode* fact = some_fact(random).object;
            switch (random() % 6) {
                case 0:
                case 1:
                    number_fact(fact);
                    break;
                case 2:  // a number that another fact may bear already, as a file can hold
                    set_fact_number(
                        fact,
                        FactNumber{static_cast<uint32_t>(random() % (next_number.value + 2))});
                    break;
                case 3:  // a number far past the counter, which numbering must pass over
                    set_fact_number(fact, FactNumber{1000u + static_cast<uint32_t>(i)});
                    break;
                default:
                    break;
            }
            if (i % 20 == 0) compare_show_fact();
        }
        compare_show_fact();
    }
}

// The numbers of the facts in tree order.
std::vector<uint32_t> numbers_in_tree_order() {
    std::vector<uint32_t> numbers;
    for (SubjectNode* s = memory; s != nullptr; s = s->next) {
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (ObjectNode* o = v->objects; o != nullptr; o = o->next)
                numbers.push_back(o->number.value);
        }
    }
    return numbers;
}

// The memory file restores numbers, and gives each fact that bears the number of a
// fact before it in tree order a fresh one; recall and show_fact on the loaded tree
// agree with the walks, and the file saved then loads and saves again unchanged.
TEST_F(RandomTrees, LoadedTreesAgreeWithWalks) {
    ScratchDirectory directory;
    for (int seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        free_memory();
        next_number = FactNumber{};
        std::mt19937 random(static_cast<unsigned>(seed) * 131u);
        for (int i = 0; i < 400; ++i) {
            insert_and_check(random, 16);
            if (HasFatalFailure()) return;
            ObjectNode* fact = some_fact(random).object;
            if (random() % 3 == 0) number_fact(fact);
            if (random() % 9 == 0) {
                set_fact_number(fact, FactNumber{static_cast<uint32_t>(random() % 8)});
            }
        }
        save_memory();
        const std::vector<uint32_t> saved_numbers = numbers_in_tree_order();
        free_memory();
        next_number = FactNumber{};
        ASSERT_EQ(load_memory(), 1);
        compare_show_fact();
        compare_recall(random, 16, 100);
        const std::vector<uint32_t> loaded_numbers = numbers_in_tree_order();
        ASSERT_EQ(loaded_numbers.size(), saved_numbers.size());
        std::set<uint32_t> borne, loaded;
        uint32_t shared = 0;
        for (size_t i = 0; i < saved_numbers.size(); ++i) {
            uint32_t number = saved_numbers[i];
            if (number == 0 || borne.insert(number).second) {
                EXPECT_EQ(loaded_numbers[i], number) << "fact " << i;
            } else {
                ++shared;
                EXPECT_EQ(borne.count(loaded_numbers[i]), 0u) << "fact " << i;
            }
            if (loaded_numbers[i] != 0) {
                EXPECT_TRUE(loaded.insert(loaded_numbers[i]).second) << "fact " << i;
            }
        }
        EXPECT_EQ(memory_repairs.renumbered, shared);
        save_memory();
        std::string saved = read_file("memory.ia");
        free_memory();
        next_number = FactNumber{};
        ASSERT_EQ(load_memory(), 1);
        EXPECT_EQ(memory_repairs.renumbered, 0u);
        compare_show_fact();
        save_memory();
        EXPECT_EQ(read_file("memory.ia"), saved);
    }
}

}  // namespace
