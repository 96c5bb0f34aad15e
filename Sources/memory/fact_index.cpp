// Fact index: open-addressing tables of node pointers (linear probing, a power of
// two in size, at most 70% full). A node's hashes are kept in its index part, so a
// table grows without reading any phrase again. A recall group is a chain, through the
// verb nodes themselves or, for objects, through arrays beside them; the table holds
// the latest member of each group.
#include "fact_index.h"

#include <algorithm>
#include <cstddef>
#include <vector>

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

// Nodes made so far at each level; a node's sequence is its place in this count.
uint32_t subjects_made = 0;
uint32_t verbs_made = 0;
uint32_t objects_made = 0;

const SubjectNode* subject_of(const VerbNode* verb) {
    return index_of(verb).subject;
}
const VerbNode* verb_of(const ObjectNode* object) {
    return index_of(object).verb;
}

uint32_t subject_key(const SubjectNode* subject) {
    return index_of(subject).exact_key;
}
uint32_t verb_key(const VerbNode* verb) {
    return index_of(verb).exact_key;
}
uint32_t object_key(const ObjectNode* object) {
    return index_of(object).exact_key;
}
// Recall's keys pair two loose hashes, which are well mixed already: one
// multiplication spreads both over the key's top bits, which pick its bucket.
uint32_t pair_key(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(((static_cast<uint64_t>(a) << 32 | b) * 0x9E3779B97F4A7C15ull) >>
                                 32);
}
uint32_t subject_verb_pair_key(uint32_t subject_loose, uint32_t verb_loose) {
    return pair_key(subject_loose, verb_loose);
}
uint32_t subject_object_pair_key(uint32_t subject_loose, uint32_t object_loose) {
    return pair_key(subject_loose, object_loose);
}
uint32_t verb_object_pair_key(uint32_t verb_loose, uint32_t object_loose) {
    return pair_key(verb_loose ^ 0x5bd1e995u, object_loose);
}
uint32_t subject_verb_key(const VerbNode* verb) {
    return subject_verb_pair_key(index_of(subject_of(verb)).loose_hash, index_of(verb).loose_hash);
}
uint32_t subject_object_key(const ObjectNode* object) {
    return subject_object_pair_key(index_of(subject_of(verb_of(object))).loose_hash,
                                   index_of(object).loose_hash);
}
uint32_t verb_object_key(const ObjectNode* object) {
    return verb_object_pair_key(index_of(verb_of(object)).loose_hash, index_of(object).loose_hash);
}
uint32_t number_key(uint32_t number) {
    return static_cast<uint32_t>(mix(number));
}
uint32_t numbered_key(const ObjectNode* object) {
    return number_key(object->number);
}

// Loose equality of two stored phrases, told by their loose hashes where they differ.
template <typename Node>
bool same_class(const Node* a, const Node* b) {
    return a->words == b->words ||
           (index_of(a).loose_hash == index_of(b).loose_hash && loosely_equal(a->words, b->words));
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
    } else if (holder == object || !comes_before(tree_place(object), tree_place(holder))) {
        return;
    }
    number_table.put(i, object, number_key(number));
}

// Objects of a verb node with at most this many are found by walking its list; the
// table holds only the objects of longer lists, which saves most of its memory.
constexpr uint32_t kWalkedObjects = 8;

void enter_object(ObjectNode* object, bool known_new) {
    const ObjectIndex& index = index_of(object);
    enter_exact(
        object_table, object, object_key,
        [object, &index](const ObjectNode* entry) {
            return index_of(entry).exact_key == index.exact_key && verb_of(entry) == index.verb &&
                   words_equal(entry->words, object->words);
        },
        known_new);
}

// The recall groups are made when a question needs them (start-up has them made
// once the memory is loaded) and brought up to date at every question after: a run
// that asks nothing never pays for them. Grouping is done in bulk: the keys of all
// nodes are bucketed by a counting sort on their top bits, which reads the tree in
// order and touches no hash table, and a group is found by scanning one bucket. The
// few nodes made between two questions join chained groups instead, each headed
// from a hash table by its latest member; when many were made (reading a text), the
// whole tree is grouped in bulk again, which costs a few node groupings a node.
bool groups_built = false;

template <typename Node>
struct BulkGroups {
    unsigned shift = 31;           // an entry's bucket is its key >> shift
    std::vector<uint32_t> starts;  // bucket b holds the entries [starts[b], starts[b + 1])
    std::vector<uint32_t> keys;    // each entry's key, bucket by bucket
    std::vector<Node*> nodes;      // and its node
};

BulkGroups<VerbNode> subject_verb_bulk;
BulkGroups<ObjectNode> subject_object_bulk;
BulkGroups<ObjectNode> verb_object_bulk;

// Objects made before the groups were: the chains hold only objects made after.
uint32_t objects_in_bulk = 0;

// The object chains stand beside the nodes, by sequence after objects_in_bulk.
std::vector<ObjectNode*> next_same_subject_object;
std::vector<ObjectNode*> next_same_verb_object;

ObjectNode*& chain_link(std::vector<ObjectNode*>& chain, const ObjectNode* object) {
    return chain[index_of(object).sequence - objects_in_bulk - 1];
}

void group_verb(VerbNode* verb) {
    join_group(
        subject_verb_table, verb, subject_verb_key,
        [verb](const VerbNode* entry) {
            return same_class(subject_of(entry), subject_of(verb)) && same_class(entry, verb);
        },
        [](VerbNode* node, VerbNode* head) { index_of(node).next_same_sv = head; });
}

void group_object(ObjectNode* object) {
    size_t place = index_of(object).sequence - objects_in_bulk;
    if (next_same_subject_object.size() < place) {
        next_same_subject_object.resize(place, nullptr);
        next_same_verb_object.resize(place, nullptr);
    }
    const VerbNode* verb = verb_of(object);
    const SubjectNode* subject = subject_of(verb);
    join_group(
        subject_object_table, object, subject_object_key,
        [object, subject](const ObjectNode* entry) {
            return same_class(subject_of(verb_of(entry)), subject) && same_class(entry, object);
        },
        [](ObjectNode* node, ObjectNode* head) {
            chain_link(next_same_subject_object, node) = head;
        });
    join_group(
        verb_object_table, object, verb_object_key,
        [object, verb](const ObjectNode* entry) {
            return same_class(verb_of(entry), verb) && same_class(entry, object);
        },
        [](ObjectNode* node, ObjectNode* head) { chain_link(next_same_verb_object, node) = head; });
}

// A bulk grouping under construction: the counting sort that puts its entries in
// their buckets goes in two passes. Scattering a million entries at random over the
// whole array would miss the caches at every entry; so the first pass writes each
// entry to the run of its bucket's top bits (a few hundred runs, written one after
// another), and the second sorts each run, now small enough for the caches, by the
// rest of the bucket number.
template <typename Node>
struct BulkBuild {
    unsigned run_shift = 31;           // an entry's run is its key >> run_shift
    std::vector<uint32_t> run_starts;  // counted first, then the runs' starts
    std::vector<uint32_t> run_next;    // where each run's next entry goes
    std::vector<uint32_t> keys;        // entries in run order
    std::vector<Node*> nodes;
};

constexpr unsigned kRunBits = 8;

// Buckets for `entries` entries, about four to a bucket, and runs of them.
template <typename Node>
void start_bulk(BulkGroups<Node>& groups, BulkBuild<Node>& build, size_t entries) {
    unsigned bits = 1;
    while (bits < 31 && (size_t{4} << bits) < entries) ++bits;
    groups.shift = 32 - bits;
    unsigned run_bits = bits < kRunBits ? bits : kRunBits;
    build.run_shift = 32 - run_bits;
    build.run_starts.assign((size_t{1} << run_bits) + 1, 0);
}

template <typename Node>
void count_in_run(BulkBuild<Node>& build, uint32_t key) {
    ++build.run_starts[(key >> build.run_shift) + 1];
}

template <typename Node>
void place_runs(BulkBuild<Node>& build) {
    std::vector<uint32_t>& starts = build.run_starts;
    for (size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
    build.run_next.assign(starts.begin(), starts.end() - 1);
    build.keys.resize(starts.back());
    build.nodes.resize(starts.back());
}

template <typename Node>
void put_in_run(BulkBuild<Node>& build, uint32_t key, Node* node) {
    uint32_t at = build.run_next[key >> build.run_shift]++;
    build.keys[at] = key;
    build.nodes[at] = node;
}

// The second pass: every run sorted, in place, into the buckets of `groups`, through
// a copy of the run that the caches hold; takes over the entries of `build`.
template <typename Node>
void finish_bulk(BulkGroups<Node>& groups, BulkBuild<Node>& build) {
    size_t buckets = size_t{1} << (32 - groups.shift);
    size_t per_run = buckets >> (32 - build.run_shift);
    groups.starts.assign(buckets + 1, 0);
    groups.keys = std::move(build.keys);
    groups.nodes = std::move(build.nodes);
    std::vector<uint32_t> run_keys, next(per_run);
    std::vector<Node*> run_nodes;
    for (size_t run = 0; run + 1 < build.run_starts.size(); ++run) {
        uint32_t begin = build.run_starts[run], end = build.run_starts[run + 1];
        run_keys.assign(groups.keys.begin() + begin, groups.keys.begin() + end);
        run_nodes.assign(groups.nodes.begin() + begin, groups.nodes.begin() + end);
        uint32_t* counts = &groups.starts[run * per_run];
        for (uint32_t key : run_keys) ++counts[((key >> groups.shift) & (per_run - 1)) + 1];
        counts[0] = begin;
        for (size_t b = 1; b <= per_run; ++b) counts[b] += counts[b - 1];
        std::copy(counts, counts + per_run, next.begin());
        for (size_t i = 0; i < run_keys.size(); ++i) {
            uint32_t at = next[(run_keys[i] >> groups.shift) & (per_run - 1)]++;
            groups.keys[at] = run_keys[i];
            groups.nodes[at] = run_nodes[i];
        }
    }
    build = BulkBuild<Node>{};
}

// Appends to `out` the entries of `key` that `member` accepts.
template <typename Node, typename Member>
void collect_bulk(const BulkGroups<Node>& groups, uint32_t key, Member member,
                  std::vector<Node*>& out) {
    if (groups.starts.empty()) return;
    size_t bucket = key >> groups.shift;
    for (uint32_t i = groups.starts[bucket]; i < groups.starts[bucket + 1]; ++i) {
        if (groups.keys[i] == key && member(groups.nodes[i])) out.push_back(groups.nodes[i]);
    }
}

template <typename Node>
void release_bulk(BulkGroups<Node>& groups) {
    groups = BulkGroups<Node>{};
}

// Two walks over the tree in the same order: the first counts the entries of every
// run, the second puts each node in its run. The keys are worked out in both walks,
// which costs less than keeping them. The nodes come from pools in the order they
// were made, so for a loaded memory both walks read memory from one end to the other.
template <typename Visit>
void visit_pair_keys(Visit visit) {
    for (SubjectNode* subject = memory; subject != nullptr; subject = subject->next) {
        uint32_t subject_loose = index_of(subject).loose_hash;
        for (VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
            uint32_t verb_loose = index_of(verb).loose_hash;
            visit(verb, subject_verb_pair_key(subject_loose, verb_loose));
            for (ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
                uint32_t object_loose = index_of(object).loose_hash;
                visit(object, subject_object_pair_key(subject_loose, object_loose),
                      verb_object_pair_key(verb_loose, object_loose));
            }
        }
    }
}

// What the two walks do with each node and its keys.
struct BulkBuilds {
    BulkBuild<VerbNode> verbs;
    BulkBuild<ObjectNode> subject_objects;
    BulkBuild<ObjectNode> verb_objects;
};

void build_groups() {
    BulkBuilds builds;
    start_bulk(subject_verb_bulk, builds.verbs, verbs_made);
    start_bulk(subject_object_bulk, builds.subject_objects, objects_made);
    start_bulk(verb_object_bulk, builds.verb_objects, objects_made);
    struct Count {
        BulkBuilds& builds;
        void operator()(VerbNode*, uint32_t key) { count_in_run(builds.verbs, key); }
        void operator()(ObjectNode*, uint32_t subject_key, uint32_t verb_key) {
            count_in_run(builds.subject_objects, subject_key);
            count_in_run(builds.verb_objects, verb_key);
        }
    };
    struct Put {
        BulkBuilds& builds;
        void operator()(VerbNode* verb, uint32_t key) { put_in_run(builds.verbs, key, verb); }
        void operator()(ObjectNode* object, uint32_t subject_key, uint32_t verb_key) {
            put_in_run(builds.subject_objects, subject_key, object);
            put_in_run(builds.verb_objects, verb_key, object);
        }
    };
    visit_pair_keys(Count{builds});
    place_runs(builds.verbs);
    place_runs(builds.subject_objects);
    place_runs(builds.verb_objects);
    visit_pair_keys(Put{builds});
    finish_bulk(subject_verb_bulk, builds.verbs);
    finish_bulk(subject_object_bulk, builds.subject_objects);
    finish_bulk(verb_object_bulk, builds.verb_objects);
    objects_in_bulk = objects_made;
    groups_built = true;
}

// Nodes made since the tree was last grouped, until there are so many that grouping
// the whole tree again costs less than chaining them: then `regroup` is set and
// they are not kept.
std::vector<VerbNode*> ungrouped_verbs;
std::vector<ObjectNode*> ungrouped_objects;
bool regroup = false;
constexpr size_t kFewUngrouped = 64;

template <typename Node>
void note_ungrouped(std::vector<Node*>& ungrouped, Node* node) {
    if (!groups_built || regroup) return;
    ungrouped.push_back(node);
    size_t waiting = ungrouped_verbs.size() + ungrouped_objects.size();
    if (waiting > kFewUngrouped && waiting > objects_made / 4) {
        regroup = true;
        std::vector<VerbNode*>().swap(ungrouped_verbs);
        std::vector<ObjectNode*>().swap(ungrouped_objects);
    }
}

void forget_groups() {
    release_table(subject_verb_table);
    release_table(subject_object_table);
    release_table(verb_object_table);
    release_bulk(subject_verb_bulk);
    release_bulk(subject_object_bulk);
    release_bulk(verb_object_bulk);
    std::vector<ObjectNode*>().swap(next_same_subject_object);
    std::vector<ObjectNode*>().swap(next_same_verb_object);
    std::vector<VerbNode*>().swap(ungrouped_verbs);
    std::vector<ObjectNode*>().swap(ungrouped_objects);
    objects_in_bulk = 0;
    groups_built = regroup = false;
}

void bring_groups_up_to_date() {
    if (regroup) forget_groups();
    if (!groups_built) {
        build_groups();
        return;
    }
    for (VerbNode* verb : ungrouped_verbs) group_verb(verb);
    for (ObjectNode* object : ungrouped_objects) group_object(object);
    ungrouped_verbs.clear();
    ungrouped_objects.clear();
}

uint32_t verb_exact_key(uint32_t subject_verb_key, uint32_t exact) {
    return combine(subject_verb_key, exact);
}

uint32_t object_exact_key(const VerbNode* verb, uint32_t exact) {
    return combine(index_of(verb).sequence, exact);
}
}  // namespace

void prepare_recall_groups() {
    bring_groups_up_to_date();
}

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

void prefetch_lookups(PhraseHash subject, PhraseHash verb) {
    if (!subject_table.slots.empty()) {
        __builtin_prefetch(&subject_table.slots[subject.exact & (subject_table.slots.size() - 1)]);
    }
    if (!verb_table.slots.empty()) {
        // The key of the verb node under the first subject of that phrase.
        uint32_t key = verb_exact_key(subject.exact, verb.exact);
        __builtin_prefetch(&verb_table.slots[key & (verb_table.slots.size() - 1)]);
    }
}

void index_subject(SubjectNode* subject, PhraseHash hash, bool known_new) {
    SubjectIndex& index = index_of(subject);
    index.exact_key = hash.exact;
    index.loose_hash = hash.loose;
    index.sequence = ++subjects_made;
    bool first = enter_exact(
        subject_table, subject, subject_key,
        [subject, &index](const SubjectNode* entry) {
            return index_of(entry).exact_key == index.exact_key &&
                   words_equal(entry->words, subject->words);
        },
        known_new);
    // A verb phrase's key takes the subject's `verb_key`, which is the subject's exact
    // hash, so that the key under the subject that lookups find is known before the
    // subject is found. Verb nodes under later subjects of the same phrase get keys
    // of their own, or they would all crowd one probe sequence.
    index.verb_key = first ? index.exact_key : combine(index.sequence, 0x2545f491u);
}

void index_verb(VerbNode* verb, SubjectNode* subject, PhraseHash hash, bool known_new) {
    VerbIndex& index = index_of(verb);
    index.subject = subject;
    index.exact_key = verb_exact_key(index_of(subject).verb_key, hash.exact);
    index.loose_hash = hash.loose;
    index.sequence = ++verbs_made;
    enter_exact(
        verb_table, verb, verb_key,
        [verb, &index](const VerbNode* entry) {
            return index_of(entry).exact_key == index.exact_key &&
                   subject_of(entry) == index.subject && words_equal(entry->words, verb->words);
        },
        known_new);
    note_ungrouped(ungrouped_verbs, verb);
}

void index_object(ObjectNode* object, VerbNode* verb, PhraseHash hash, bool known_new) {
    ObjectIndex& index = index_of(object);
    index.verb = verb;
    index.exact_key = object_exact_key(verb, hash.exact);
    index.loose_hash = hash.loose;
    index.sequence = ++objects_made;
    uint32_t count = ++index_of(verb).object_count;
    if (count == kWalkedObjects + 1) {
        // The list has grown past a short walk: enter all of it, first to last.
        for (ObjectNode* entry = verb->objects; entry != nullptr; entry = entry->next) {
            enter_object(entry, false);
        }
    } else if (count > kWalkedObjects) {
        enter_object(object, known_new);
    }
    note_ungrouped(ungrouped_objects, object);
}

SubjectNode* lookup_subject(const Word* phrase, uint32_t exact) {
    return find_in(subject_table, exact, [phrase, exact](const SubjectNode* entry) {
        return index_of(entry).exact_key == exact && words_equal(entry->words, phrase);
    });
}

VerbNode* lookup_verb(const SubjectNode* subject, const Word* phrase, uint32_t exact) {
    uint32_t key = verb_exact_key(index_of(subject).verb_key, exact);
    return find_in(verb_table, key, [subject, phrase, key](const VerbNode* entry) {
        return index_of(entry).exact_key == key && subject_of(entry) == subject &&
               words_equal(entry->words, phrase);
    });
}

ObjectNode* lookup_object(const VerbNode* verb, const Word* phrase, uint32_t exact) {
    if (index_of(verb).object_count <= kWalkedObjects) {
        for (ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
            if (words_equal(object->words, phrase)) return object;
        }
        return nullptr;
    }
    uint32_t key = object_exact_key(verb, exact);
    return find_in(object_table, key, [verb, phrase, key](const ObjectNode* entry) {
        return index_of(entry).exact_key == key && verb_of(entry) == verb &&
               words_equal(entry->words, phrase);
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
    return fact_of(found);
}

AskedPhrase asked_phrase(const Word* words) {
    return AskedPhrase{words, hash_phrase(words)};
}

namespace {
// Loose hashes tell most phrases apart without reading their words.
template <typename Node>
bool matches_asked(const Node* stored, const AskedPhrase& asked) {
    return index_of(stored).loose_hash == asked.hash.loose &&
           loosely_equal(stored->words, asked.words);
}
}  // namespace

bool matches(const SubjectNode* stored, const AskedPhrase& asked) {
    return matches_asked(stored, asked);
}
bool matches(const VerbNode* stored, const AskedPhrase& asked) {
    return matches_asked(stored, asked);
}
bool matches(const ObjectNode* stored, const AskedPhrase& asked) {
    return matches_asked(stored, asked);
}

void find_subject_verb_group(const AskedPhrase& subject, const AskedPhrase& verb,
                             std::vector<VerbNode*>& out) {
    bring_groups_up_to_date();
    auto member = [&](const VerbNode* entry) {
        return matches(subject_of(entry), subject) && matches(entry, verb);
    };
    uint32_t key = subject_verb_pair_key(subject.hash.loose, verb.hash.loose);
    collect_bulk(subject_verb_bulk, key, member, out);
    for (VerbNode* node = find_in(subject_verb_table, key, member); node != nullptr;
         node = index_of(node).next_same_sv) {
        out.push_back(node);
    }
}

void find_subject_object_group(const AskedPhrase& subject, const AskedPhrase& object,
                               std::vector<ObjectNode*>& out) {
    bring_groups_up_to_date();
    auto member = [&](const ObjectNode* entry) {
        return matches(subject_of(verb_of(entry)), subject) && matches(entry, object);
    };
    uint32_t key = subject_object_pair_key(subject.hash.loose, object.hash.loose);
    collect_bulk(subject_object_bulk, key, member, out);
    for (ObjectNode* node = find_in(subject_object_table, key, member); node != nullptr;
         node = chain_link(next_same_subject_object, node)) {
        out.push_back(node);
    }
}

void find_verb_object_group(const AskedPhrase& verb, const AskedPhrase& object,
                            std::vector<ObjectNode*>& out) {
    bring_groups_up_to_date();
    auto member = [&](const ObjectNode* entry) {
        return matches(verb_of(entry), verb) && matches(entry, object);
    };
    uint32_t key = verb_object_pair_key(verb.hash.loose, object.hash.loose);
    collect_bulk(verb_object_bulk, key, member, out);
    for (ObjectNode* node = find_in(verb_object_table, key, member); node != nullptr;
         node = chain_link(next_same_verb_object, node)) {
        out.push_back(node);
    }
}

void clear_fact_index() {
    release_table(subject_table);
    release_table(verb_table);
    release_table(object_table);
    release_table(number_table);
    numbers_stale = false;
    forget_groups();
    subjects_made = verbs_made = objects_made = 0;
}
