// Fact index: open-addressing tables of node pointers (linear probing, a power of
// two in size, at most 70% full). A node's hashes are stored in the node, so a table
// grows without reading any phrase again. A recall group is a chain, through the
// verb nodes themselves or, for objects, through arrays beside them; the table holds
// the latest member of each group.
#include "fact_index.h"

#include <algorithm>
#include <cstddef>

#include "words/phrase_match.h"

namespace {
uint64_t mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

uint32_t combine(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(mix((static_cast<uint64_t>(a) << 32) | b));
}

bool loosely_equal(const Word* stored, const Word* asked) {
    return compare_phrases(stored, asked) != kMatchNone;
}

// Nodes are at least 8-aligned (the tree packs them so), so the low bits of their
// addresses are free: a slot keeps a few bits of its entry's key there, and a probe
// reads a node only when those bits agree.
constexpr uintptr_t kTagMask = 7;

uintptr_t tag_of(uint32_t key) {
    return (key >> 28) & kTagMask;
}

template <typename Node>
struct NodeTable {
    std::vector<uintptr_t> slots;  // node address with its tag; 0: free
    size_t count = 0;

    Node* at(size_t i) const { return reinterpret_cast<Node*>(slots[i] & ~kTagMask); }
    void put(size_t i, Node* node, uint32_t key) {
        slots[i] = reinterpret_cast<uintptr_t>(node) | tag_of(key);
    }
};

template <typename Node>
void release_table(NodeTable<Node>& table) {
    std::vector<uintptr_t>().swap(table.slots);
    table.count = 0;
}

// Makes room for one more entry, growing (and re-placing every entry by `key_of`)
// when the table would pass 70%.
template <typename Node, typename KeyOf>
void make_room(NodeTable<Node>& table, KeyOf key_of) {
    size_t size = table.slots.size();
    if ((table.count + 1) * 10 <= size * 7) return;
    size_t grown = size == 0 ? 16 : size * 2;
    std::vector<uintptr_t> slots(grown, 0);
    size_t mask = grown - 1;
    for (uintptr_t slot : table.slots) {
        if (slot == 0) continue;
        size_t i = key_of(reinterpret_cast<Node*>(slot & ~kTagMask)) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = slot;
    }
    table.slots.swap(slots);
}

// The slot of the first entry from `key`'s home that `matches`, or the free slot that
// ends the probe. The table must not be empty.
template <typename Node, typename Matches>
size_t probe(const NodeTable<Node>& table, uint32_t key, Matches matches) {
    size_t mask = table.slots.size() - 1;
    uintptr_t tag = tag_of(key);
    size_t i = key & mask;
    while (table.slots[i] != 0 && ((table.slots[i] & kTagMask) != tag || !matches(table.at(i)))) {
        i = (i + 1) & mask;
    }
    return i;
}

template <typename Node, typename Matches>
Node* find_in(const NodeTable<Node>& table, uint32_t key, Matches matches) {
    if (table.slots.empty()) return nullptr;
    return table.at(probe(table, key, matches));
}

NodeTable<SubjectNode> subject_table;        // by exact phrase
NodeTable<VerbNode> verb_table;              // by subject and exact phrase
NodeTable<ObjectNode> object_table;          // by verb node and exact phrase
NodeTable<VerbNode> subject_verb_table;      // recall: by loose subject and verb phrase
NodeTable<ObjectNode> subject_object_table;  // recall: by loose subject and object
NodeTable<ObjectNode> verb_object_table;     // recall: by loose verb phrase and object
NodeTable<ObjectNode> number_table;          // by number, numbered facts only

uint32_t subject_key(const SubjectNode* subject) {
    return subject->exact_key;
}
uint32_t verb_key(const VerbNode* verb) {
    return verb->exact_key;
}
uint32_t object_key(const ObjectNode* object) {
    return object->exact_key;
}
uint32_t subject_verb_key(const VerbNode* verb) {
    return combine(verb->subject->loose_hash, verb->loose_hash);
}
uint32_t subject_object_key(const ObjectNode* object) {
    return combine(object->verb->subject->loose_hash, object->loose_hash);
}
uint32_t verb_object_key(const ObjectNode* object) {
    return combine(object->verb->loose_hash ^ 0x5bd1e995u, object->loose_hash);
}
uint32_t number_key(uint32_t number) {
    return static_cast<uint32_t>(mix(number));
}
uint32_t numbered_key(const ObjectNode* object) {
    return number_key(object->number);
}

// Loose equality of two stored phrases with known loose hashes.
bool same_class(const Word* a, uint32_t a_hash, const Word* b, uint32_t b_hash) {
    return a == b || (a_hash == b_hash && loosely_equal(a, b));
}

// Adds `node` to the group of its key, or starts the group. `same_group` tells
// whether an entry heads the node's group; `link(node, head)` chains the node before
// the group's former head (null for a new group).
template <typename Node, typename KeyOf, typename SameGroup, typename Link>
void join_group(NodeTable<Node>& table, Node* node, KeyOf key_of, SameGroup same_group, Link link) {
    make_room(table, key_of);
    uint32_t key = key_of(node);
    size_t i = probe(table, key, same_group);
    link(node, table.at(i));
    if (table.slots[i] == 0) ++table.count;
    table.put(i, node, key);
}

// Enters `node` in an exact table unless an equal phrase is there already (which
// `equal` tells; null when the caller knows there is none).
// Gives whether the node was entered.
template <typename Node, typename KeyOf, typename Equal>
bool enter_exact(NodeTable<Node>& table, Node* node, KeyOf key_of, Equal equal, bool known_new) {
    make_room(table, key_of);
    uint32_t key = key_of(node);
    size_t i =
        known_new ? probe(table, key, [](const Node*) { return false; }) : probe(table, key, equal);
    if (table.slots[i] != 0) return false;
    table.put(i, node, key);
    ++table.count;
    return true;
}

// Tree order of two facts: by subject, then verb node, then object node.
struct Ordered {
    uint32_t subject;
    uint32_t verb;
    uint32_t object;
    ObjectNode* node;
};

Ordered order_of(ObjectNode* object) {
    return Ordered{object->verb->subject->sequence, object->verb->sequence, object->sequence,
                   object};
}

bool before(const Ordered& a, const Ordered& b) {
    if (a.subject != b.subject) return a.subject < b.subject;
    if (a.verb != b.verb) return a.verb < b.verb;
    return a.object < b.object;
}

std::vector<Ordered> recall_scratch;  // reused by every recall

// Set when a numbered fact was renumbered: the number table is rebuilt before use.
bool numbers_stale = false;

// Enters a numbered fact unless a fact earlier in tree order bears its number.
void enter_number(ObjectNode* object) {
    uint32_t number = object->number;
    make_room(number_table, numbered_key);
    size_t i = probe(number_table, number_key(number),
                     [number](const ObjectNode* entry) { return entry->number == number; });
    ObjectNode* holder = number_table.at(i);
    if (holder == nullptr) {
        ++number_table.count;
    } else if (holder == object || !before(order_of(object), order_of(holder))) {
        return;
    }
    number_table.put(i, object, number_key(number));
}

// Objects of a verb node with at most this many are found by walking its list; the
// table holds only the objects of longer lists, which saves most of its memory.
constexpr uint32_t kWalkedObjects = 8;

size_t objects_indexed = 0;  // objects the tree has made

void enter_object(ObjectNode* object, bool known_new) {
    enter_exact(
        object_table, object, object_key,
        [object](const ObjectNode* entry) {
            return entry->exact_key == object->exact_key && entry->verb == object->verb &&
                   words_equal(entry->words, object->words);
        },
        known_new);
}

// The recall groups are built when the first question is asked, in one walk over
// the tree, and kept up to date from then on: a run that asks nothing (loading a
// large memory and saying bye, or reading a text) never pays for them.
bool groups_built = false;

// The object chains of the recall groups stand beside the nodes, by sequence, so
// that a run that never asks a question does not carry them.
std::vector<ObjectNode*> next_same_subject_object;
std::vector<ObjectNode*> next_same_verb_object;

void group_verb(VerbNode* verb) {
    join_group(
        subject_verb_table, verb, subject_verb_key,
        [verb](const VerbNode* entry) {
            return same_class(entry->subject->words, entry->subject->loose_hash,
                              verb->subject->words, verb->subject->loose_hash) &&
                   same_class(entry->words, entry->loose_hash, verb->words, verb->loose_hash);
        },
        [](VerbNode* node, VerbNode* head) { node->next_same_sv = head; });
}

void group_object(ObjectNode* object) {
    uint32_t sequence = object->sequence;
    if (next_same_subject_object.size() <= sequence) {
        next_same_subject_object.resize(sequence + 1, nullptr);
        next_same_verb_object.resize(sequence + 1, nullptr);
    }
    const SubjectNode* subject = object->verb->subject;
    join_group(
        subject_object_table, object, subject_object_key,
        [object, subject](const ObjectNode* entry) {
            const SubjectNode* other = entry->verb->subject;
            return same_class(other->words, other->loose_hash, subject->words,
                              subject->loose_hash) &&
                   same_class(entry->words, entry->loose_hash, object->words, object->loose_hash);
        },
        [](ObjectNode* node, ObjectNode* head) {
            next_same_subject_object[node->sequence] = head;
        });
    const VerbNode* verb = object->verb;
    join_group(
        verb_object_table, object, verb_object_key,
        [object, verb](const ObjectNode* entry) {
            return same_class(entry->verb->words, entry->verb->loose_hash, verb->words,
                              verb->loose_hash) &&
                   same_class(entry->words, entry->loose_hash, object->words, object->loose_hash);
        },
        [](ObjectNode* node, ObjectNode* head) { next_same_verb_object[node->sequence] = head; });
}

// The next object of a chain, or null at its end.
ObjectNode* next_in(const std::vector<ObjectNode*>& chain, const ObjectNode* object) {
    return chain[object->sequence];
}

// Sizes an empty table for `entries` entries, so that filling it moves nothing.
template <typename Node>
void size_for(NodeTable<Node>& table, size_t entries) {
    size_t size = 16;
    while (size * 7 < entries * 10) size *= 2;
    table.slots.assign(size, 0);
}

void build_groups(size_t objects) {
    next_same_subject_object.assign(objects + 1, nullptr);
    next_same_verb_object.assign(objects + 1, nullptr);
    size_for(subject_verb_table, verb_table.count);
    size_for(subject_object_table, objects);
    // Far fewer pairs of verb phrase and object than facts are usual: this table
    // grows as groups appear instead of being sized for every fact.
    for (SubjectNode* subject = memory; subject != nullptr; subject = subject->next) {
        for (VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
            group_verb(verb);
            for (ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
                group_object(object);
            }
        }
    }
    groups_built = true;
}
}  // namespace

PhraseHash hash_phrase(const Word* phrase) {
    uint64_t exact = 0x243f6a8885a308d3ull;
    uint64_t loose = 0x13198a2e03707344ull;
    // One multiplication a word, and a thorough mix of the sums at the end.
    for (const Word* word = phrase; word != nullptr; word = word->next) {
        exact = (exact + word->hash) * 0x9E3779B97F4A7C15ull;
        if (!is_filler_word(word)) loose = (loose + word->hash) * 0x9E3779B97F4A7C15ull;
    }
    return PhraseHash{static_cast<uint32_t>(mix(exact)), static_cast<uint32_t>(mix(loose))};
}

uint32_t verb_exact_key(uint32_t subject_exact, uint32_t exact) {
    return combine(subject_exact, exact);
}

uint32_t object_exact_key(const VerbNode* verb, uint32_t exact) {
    return combine(verb->sequence, exact);
}

void prefetch_lookups(uint32_t subject_exact, uint32_t verb_key) {
    if (!subject_table.slots.empty()) {
        __builtin_prefetch(&subject_table.slots[subject_exact & (subject_table.slots.size() - 1)]);
    }
    if (!verb_table.slots.empty()) {
        __builtin_prefetch(&verb_table.slots[verb_key & (verb_table.slots.size() - 1)]);
    }
}

void index_subject(SubjectNode* subject, bool known_new) {
    bool first = enter_exact(
        subject_table, subject, subject_key,
        [subject](const SubjectNode* entry) {
            return entry->exact_key == subject->exact_key &&
                   words_equal(entry->words, subject->words);
        },
        known_new);
    // Verb nodes under later subjects of the same phrase get keys of their own, or
    // they would all crowd one probe sequence.
    subject->verb_key = first ? subject->exact_key : combine(subject->sequence, 0x2545f491u);
}

void index_verb(VerbNode* verb, bool known_new) {
    enter_exact(
        verb_table, verb, verb_key,
        [verb](const VerbNode* entry) {
            return entry->exact_key == verb->exact_key && entry->subject == verb->subject &&
                   words_equal(entry->words, verb->words);
        },
        known_new);
    if (groups_built) group_verb(verb);
}

void index_object(ObjectNode* object, bool known_new) {
    ++objects_indexed;
    const VerbNode* verb = object->verb;
    if (verb->object_count == kWalkedObjects + 1) {
        // The list has grown past a short walk: enter all of it, first to last.
        for (ObjectNode* entry = verb->objects; entry != nullptr; entry = entry->next) {
            enter_object(entry, false);
        }
    } else if (verb->object_count > kWalkedObjects) {
        enter_object(object, known_new);
    }
    if (groups_built) group_object(object);
}

SubjectNode* lookup_subject(const Word* phrase, uint32_t exact) {
    return find_in(subject_table, exact, [phrase, exact](const SubjectNode* entry) {
        return entry->exact_key == exact && words_equal(entry->words, phrase);
    });
}

VerbNode* lookup_verb(const SubjectNode* subject, const Word* phrase, uint32_t exact) {
    uint32_t key = verb_exact_key(subject->verb_key, exact);
    return find_in(verb_table, key, [subject, phrase, key](const VerbNode* entry) {
        return entry->exact_key == key && entry->subject == subject &&
               words_equal(entry->words, phrase);
    });
}

ObjectNode* lookup_object(const VerbNode* verb, const Word* phrase, uint32_t exact) {
    if (verb->object_count <= kWalkedObjects) {
        for (ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
            if (words_equal(object->words, phrase)) return object;
        }
        return nullptr;
    }
    uint32_t key = object_exact_key(verb, exact);
    return find_in(object_table, key, [verb, phrase, key](const ObjectNode* entry) {
        return entry->exact_key == key && entry->verb == verb && words_equal(entry->words, phrase);
    });
}

void index_number(ObjectNode* object, uint32_t old_number) {
    uint32_t number = object->number;
    if (number == old_number || numbers_stale) return;
    if (old_number != 0) {
        // Another fact may bear the old number too, and only a walk can tell which
        // comes first. Renumbering happens only while loading a file that repeats a
        // fact, so the whole table is rebuilt once, when it is next asked.
        numbers_stale = true;
        return;
    }
    enter_number(object);
}

FactRef find_fact_by_number(uint32_t number) {
    if (number == 0) return FactRef{};  // the number of every fact that has none
    if (numbers_stale) {
        release_table(number_table);
        numbers_stale = false;
        for (SubjectNode* subject = memory; subject != nullptr; subject = subject->next) {
            for (VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
                for (ObjectNode* o = verb->objects; o != nullptr; o = o->next) {
                    if (o->number != 0) enter_number(o);
                }
            }
        }
    }
    // The table holds every number in use, so a number it lacks is borne by no fact.
    ObjectNode* found =
        find_in(number_table, number_key(number),
                [number](const ObjectNode* entry) { return entry->number == number; });
    if (found == nullptr) return FactRef{};
    return FactRef{found->verb->subject, found->verb, found};
}

void find_recall_matches(const Word* subject, const Word* verb, const Word* object,
                         std::vector<ObjectNode*>& found) {
    found.clear();
    if (!groups_built) build_groups(objects_indexed);
    PhraseHash subject_hash = hash_phrase(subject);
    PhraseHash verb_hash = hash_phrase(verb);
    PhraseHash object_hash = hash_phrase(object);
    auto subject_matches = [&](const SubjectNode* node) {
        return node->loose_hash == subject_hash.loose && loosely_equal(node->words, subject);
    };
    auto verb_matches = [&](const VerbNode* node) {
        return node->loose_hash == verb_hash.loose && loosely_equal(node->words, verb);
    };
    auto object_matches = [&](const ObjectNode* node) {
        return node->loose_hash == object_hash.loose && loosely_equal(node->words, object);
    };
    std::vector<Ordered>& ordered = recall_scratch;
    ordered.clear();

    // Subject and verb phrase match: every object of each verb node of the group.
    const VerbNode* verbs =
        find_in(subject_verb_table, combine(subject_hash.loose, verb_hash.loose),
                [&](const VerbNode* entry) {
                    return subject_matches(entry->subject) && verb_matches(entry);
                });
    for (const VerbNode* node = verbs; node != nullptr; node = node->next_same_sv) {
        for (ObjectNode* o = node->objects; o != nullptr; o = o->next)
            ordered.push_back(order_of(o));
    }
    // Subject and object match, the verb phrase not (else it was taken above).
    ObjectNode* objects =
        find_in(subject_object_table, combine(subject_hash.loose, object_hash.loose),
                [&](const ObjectNode* entry) {
                    return subject_matches(entry->verb->subject) && object_matches(entry);
                });
    for (ObjectNode* o = objects; o != nullptr; o = next_in(next_same_subject_object, o)) {
        if (!verb_matches(o->verb)) ordered.push_back(order_of(o));
    }
    // Verb phrase and object match, the subject not.
    objects = find_in(verb_object_table, combine(verb_hash.loose ^ 0x5bd1e995u, object_hash.loose),
                      [&](const ObjectNode* entry) {
                          return verb_matches(entry->verb) && object_matches(entry);
                      });
    for (ObjectNode* o = objects; o != nullptr; o = next_in(next_same_verb_object, o)) {
        if (!subject_matches(o->verb->subject)) ordered.push_back(order_of(o));
    }

    std::sort(ordered.begin(), ordered.end(), before);
    found.reserve(ordered.size());
    for (const Ordered& entry : ordered) found.push_back(entry.node);
}

void clear_fact_index() {
    release_table(subject_table);
    release_table(verb_table);
    release_table(object_table);
    release_table(subject_verb_table);
    release_table(subject_object_table);
    release_table(verb_object_table);
    release_table(number_table);
    numbers_stale = false;
    groups_built = false;
    objects_indexed = 0;
    std::vector<ObjectNode*>().swap(next_same_subject_object);
    std::vector<ObjectNode*>().swap(next_same_verb_object);
    std::vector<Ordered>().swap(recall_scratch);
}
