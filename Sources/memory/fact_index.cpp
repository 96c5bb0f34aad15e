// Fact index: open-addressing tables (linear probing, a power of two in size, at
// most 70% full) of slots that hold a 32-bit key and a node id, so that a table
// grows and is probed without reading any node.
//   verb_table             verb nodes by the phrase of their subject and the loose
//                          form of theirs, for subjects of more than kWalkedVerbs
//                          verb nodes
//   object_table           objects by the phrases of their subject, verb node and
//                          their own, for verb nodes of more than kWalkedObjects
//                          objects; the first of each phrase only
// These keys are made of phrase hashes, so the lookups of insertion can start
// fetching their slots before any phrase or node is found.
//   number_table           numbered objects by number; the first in tree order
// The groups that only recall reads hold the latest member of each group, and the
// members are chained, newest first, through links in the objects' index parts:
//   subject_object_groups  objects by subject and the loose form of their phrase,
//                          for subjects of more than kWalkedSubjectObjects objects
//   verb_object_groups     objects by the loose forms of their verb phrase and phrase
//   verb_forms             the first object grouped of each loose form of a verb
//                          phrase, keyed by that form's id, so that the facts that
//                          share only a verb phrase with a question can be found
// A key is a hash, so two pairs may share a key; readers keep only the nodes that
// match. Beside the tables, latest_subjects holds the latest subject of each loose
// form by the form's number (phrase_table.h), and the subjects of a loose form are
// chained, newest first, through their index parts.
#include "fact_index.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "memory/hash_mix.h"
#include "system_memory/large_array.h"
#include "system_memory/out_of_memory.h"
#include "system_memory/prefetch.h"

namespace {
// Lists of at most this many nodes are walked, and enter no table. A walk costs a
// node read a step, a table about two reads; recall's walks read the nodes anyway.
constexpr uint32_t kWalkedVerbs = 3;
constexpr uint32_t kWalkedObjects = 4;
constexpr uint32_t kWalkedSubjectObjects = 8;

uint32_t mix_pair(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(mix_bits((static_cast<uint64_t>(a) << 32) | b));
}

template <typename Node>
struct Slot {
    uint32_t key;
    NodeId<Node> id;  // none: a free slot
};

template <typename Node>
using SlotArray = LargeArray<Slot<Node>>;

template <typename Node>
struct Table {
    SlotArray<Node> slots;
    size_t count = 0;
};

size_t home_of(uint32_t key, size_t mask) {
    // Keys of numbers are not hashes: spread them over the whole table.
    return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// The probe of every table: the first slot from the home of `key` on that is free
// or for which `stop` holds. The table must have a free slot.
template <typename Node, typename Stop>
size_t probe(const SlotArray<Node>& slots, uint32_t key, Stop stop) {
    size_t mask = slots.size() - 1;
    size_t i = home_of(key, mask);
    while (slots[i].id.value != 0 && !stop(slots[i])) i = (i + 1) & mask;
    return i;
}

template <typename Node>
bool never(const Slot<Node>&) {
    return false;
}

template <typename Node>
void release_table(Table<Node>& table) {
    table.slots.release();
    table.count = 0;
}

// Makes room for one more entry, growing (and placing every entry again by its key)
// when the table would pass 70%. When the system has no memory for a larger one, a
// table that keeps a free slot after the entry serves on, fuller and slower: the
// reading that needs it stops soon (memory_short).
template <typename Node>
void make_room(Table<Node>& table) {
    size_t size = table.slots.size();
    if ((table.count + 1) * 10 <= size * 7) return;
    size_t grown = size == 0 ? 16 : size * 2;
    SlotArray<Node> slots;
    if (!slots.try_make(grown, Slot<Node>{0, {}}, "the fact index")) {
        if (table.count + 2 <= size) return;
        slots.make(grown, Slot<Node>{0, {}}, "the fact index");
    }
    for (const Slot<Node>& slot : table.slots) {
        if (slot.id.value != 0) slots[probe(slots, slot.key, never<Node>)] = slot;
    }
    table.slots.swap(slots);
}

// Starts fetching the slot where a probe for `key` begins. Changes nothing. Always
// inlined, as prefetch is.
template <typename Node>
[[gnu::always_inline]] inline void prefetch_home(const Table<Node>& table, uint32_t key) {
    if (table.slots.empty()) return;
    prefetch(&table.slots[home_of(key, table.slots.size() - 1)]);
}

// Calls visit(id) for each entry of `key`, in probe order, until it gives true.
template <typename Node, typename Visit>
void visit_key(const Table<Node>& table, uint32_t key, Visit visit) {
    if (table.slots.empty()) return;
    probe(table.slots, key,
          [&](const Slot<Node>& slot) { return slot.key == key && visit(slot.id); });
}

// Adds an entry of `key` after those there are.
template <typename Node>
void add_entry(Table<Node>& table, uint32_t key, NodeId<Node> id) {
    make_room(table);
    table.slots[probe(table.slots, key, never<Node>)] = Slot<Node>{key, id};
    ++table.count;
}

// The slot of the only entry of `key`, or the free slot where it goes; the table
// has room for one more entry.
template <typename Node>
Slot<Node>& slot_of_key(Table<Node>& table, uint32_t key) {
    make_room(table);
    return table
        .slots[probe(table.slots, key, [key](const Slot<Node>& slot) { return slot.key == key; })];
}

// The head of the group of `key`: the latest member, none when the group is empty;
// in a table that is no group table, the first entry of `key`.
template <typename Node>
NodeId<Node> group_head(const Table<Node>& table, uint32_t key) {
    NodeId<Node> head;
    visit_key(table, key, [&head](NodeId<Node> id) {
        head = id;
        return true;
    });
    return head;
}

// Makes `id` the head of the group of `key`, giving the former head (none for
// none), which the caller chains after it.
template <typename Node>
NodeId<Node> push_group(Table<Node>& table, uint32_t key, NodeId<Node> id) {
    Slot<Node>& slot = slot_of_key(table, key);
    NodeId<Node> former = slot.id;
    if (former.value == 0) ++table.count;
    slot = Slot<Node>{key, id};
    return former;
}

// latest_subjects in chunks, so that it grows without being copied.
constexpr unsigned kLatestChunkBits = 14;
constexpr uint32_t kLatestPerChunk = uint32_t{1} << kLatestChunkBits;
std::vector<SubjectId*> latest_subjects;

// The entry of a loose form's number; null when no chunk holds it yet.
SubjectId* latest_entry(uint32_t loose_number) {
    uint32_t chunk = loose_number >> kLatestChunkBits;
    if (chunk >= latest_subjects.size()) return nullptr;
    return latest_subjects[chunk] + (loose_number & (kLatestPerChunk - 1));
}

void release_latest_subjects() {
    for (SubjectId* chunk : latest_subjects) std::free(chunk);
    std::vector<SubjectId*>().swap(latest_subjects);
}

Table<VerbNode> verb_table;
Table<ObjectNode> object_table;
Table<ObjectNode> number_table;
Table<ObjectNode> subject_object_groups;
Table<ObjectNode> verb_object_groups;
Table<ObjectNode> verb_forms;

// Objects of ids up to this one are in the groups of recall.
ObjectId objects_grouped;

uint32_t verb_key(uint32_t subject_hash, uint32_t verb_loose_hash) {
    return mix_pair(subject_hash, verb_loose_hash);
}
uint32_t verb_key(const SubjectNode* subject, Phrase verb) {
    return verb_key(phrase_hash(subject->phrase), phrase_hash(loose_form(verb)));
}
uint32_t object_key(uint32_t subject_hash, uint32_t verb_hash, uint32_t object_hash) {
    return mix_pair(mix_pair(subject_hash, verb_hash), object_hash);
}
uint32_t object_key(const VerbNode* verb, Phrase object) {
    return object_key(phrase_hash(subject_of(verb)->phrase), phrase_hash(verb->phrase),
                      phrase_hash(object));
}
uint32_t subject_object_key(SubjectId subject, Phrase object_loose) {
    return mix_pair(subject.value, object_loose.id);
}
uint32_t verb_object_key(Phrase verb_loose, Phrase object_loose) {
    return mix_pair(verb_loose.id, object_loose.id);
}

// The latest subject whose phrase has the loose form of number `loose_number`; none
// when there is none.
SubjectId latest_subject(uint32_t loose_number) {
    const SubjectId* entry = latest_entry(loose_number);
    return entry != nullptr ? *entry : SubjectId{};
}
SubjectId latest_subject(Phrase loose) {
    return latest_subject(loose_form_number(loose));
}

void enter_verb(const VerbNode* verb) {
    const VerbIndex& index = index_of(verb);
    add_entry(verb_table, verb_key(subject_at(index.subject), verb->phrase), node_id(verb));
}

// Enters an object in the object table unless an earlier sibling of its phrase is.
void enter_object(ObjectNode* object) {
    VerbId verb = index_of(object).verb;
    uint32_t key = object_key(verb_at(verb), object->phrase);
    bool known = false;
    visit_key(object_table, key, [&](ObjectId id) {
        const ObjectNode* entry = object_at(id);
        known = index_of(entry).verb == verb && entry->phrase == object->phrase;
        return known;
    });
    if (!known) add_entry(object_table, key, node_id(object));
}

void group_by_subject(ObjectNode* object, SubjectId subject) {
    ObjectIndex& index = index_of(object);
    index.next_same_subject_object = push_group(
        subject_object_groups, subject_object_key(subject, index.loose), node_id(object));
}

// Set when a numbered fact was renumbered: the number table is rebuilt before use.
bool numbers_stale = false;

// Enters a numbered fact unless a fact earlier in tree order bears its number.
void enter_number(ObjectNode* object) {
    Slot<ObjectNode>& slot = slot_of_key(number_table, object->number.value);
    if (slot.id.value == 0) {
        ++number_table.count;
    } else if (slot.id == node_id(object) ||
               !comes_before(tree_place(object), tree_place(object_at(slot.id)))) {
        return;
    }
    slot = Slot<ObjectNode>{object->number.value, node_id(object)};
}
}  // namespace

VerbNode* last_verb(const SubjectNode* subject) {
    VerbId last = index_of(subject).last_verb;
    return last.value == 0 ? nullptr : verb_at(last);
}

ObjectNode* last_object(const VerbNode* verb) {
    ObjectId last = index_of(verb).last_object;
    return last.value == 0 ? nullptr : object_at(last);
}

SubjectNode* latest_subject_of_loose_form(Phrase loose) {
    SubjectId latest = latest_subject(loose);
    return latest.value == 0 ? nullptr : subject_at(latest);
}

SubjectNode* earlier_subject_of_same_loose_form(const SubjectNode* subject) {
    SubjectId earlier = index_of(subject).next_same_loose;
    return earlier.value == 0 ? nullptr : subject_at(earlier);
}

void prefetch_subject_lookup(uint32_t loose_number) {
    const SubjectId* entry = latest_entry(loose_number);
    if (entry != nullptr) prefetch(entry);
}

void prefetch_subject_node(uint32_t loose_number) {
    SubjectId latest = latest_subject(loose_number);
    if (latest.value != 0) prefetch(subject_at(latest));
}

void prefetch_lookups(const FactKeys& keys) {
    prefetch_home(verb_table, verb_key(keys.subject.exact, keys.verb_loose));
    prefetch_home(object_table, object_key(keys.subject.exact, keys.verb.exact, keys.object.exact));
}

void prefetch_lookup_nodes(const FactKeys& keys) {
    // The first entry of each key, which is nearly always the only one.
    VerbId verb = group_head(verb_table, verb_key(keys.subject.exact, keys.verb_loose));
    if (verb.value != 0) prefetch(verb_at(verb));
    ObjectId object = group_head(
        object_table, object_key(keys.subject.exact, keys.verb.exact, keys.object.exact));
    if (object.value != 0) prefetch(object_at(object));
}

SubjectNode* lookup_subject(Phrase phrase) {
    Phrase loose = loose_form(phrase);
    // The chain runs newest first: the last subject of the phrase met is the first.
    SubjectNode* found = nullptr;
    for (SubjectId id = latest_subject(loose); id.value != 0;) {
        SubjectNode* subject = subject_at(id);
        if (subject->phrase == phrase) found = subject;
        id = index_of(subject).next_same_loose;
    }
    return found;
}

VerbNode* lookup_verb(const SubjectNode* subject, Phrase phrase) {
    if (index_of(subject).verb_count <= kWalkedVerbs) {
        for (VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
            if (verb->phrase == phrase) return verb;
        }
        return nullptr;
    }
    // Of several verb nodes of the phrase the first in list order, whose id is least.
    SubjectId subject_id = node_id(subject);
    VerbNode* found = nullptr;
    visit_key(verb_table, verb_key(subject, phrase), [&](VerbId id) {
        VerbNode* verb = verb_at(id);
        if (verb->phrase == phrase && index_of(verb).subject == subject_id &&
            (found == nullptr || id < node_id(found))) {
            found = verb;
        }
        return false;
    });
    return found;
}

ObjectNode* lookup_object(const VerbNode* verb, Phrase phrase) {
    const VerbIndex& index = index_of(verb);
    if (index.object_count <= kWalkedObjects) {
        for (ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
            if (object->phrase == phrase) return object;
        }
        return nullptr;
    }
    VerbId verb_id = node_id(verb);
    ObjectNode* found = nullptr;
    visit_key(object_table, object_key(verb, phrase), [&](ObjectId id) {
        ObjectNode* entry = object_at(id);
        if (index_of(entry).verb == verb_id && entry->phrase == phrase) found = entry;
        return found != nullptr;
    });
    return found;
}

void index_subject(SubjectNode* subject) {
    SubjectIndex& index = *new (subject->index.bytes) SubjectIndex{};
    uint32_t number = loose_form_number(loose_form(subject->phrase));
    while (latest_entry(number) == nullptr) {
        void* chunk = allocate_zeroed_or_end(kLatestPerChunk, sizeof(SubjectId), "the fact index");
        latest_subjects.push_back(static_cast<SubjectId*>(chunk));
    }
    SubjectId& latest = *latest_entry(number);
    index.next_same_loose = latest;
    latest = node_id(subject);
}

namespace {
// Counts one more node in a count that stops at its largest value, which stays past
// every kWalked limit.
template <typename Count>
Count count_one_more(Count& count) {
    if (count != static_cast<Count>(~Count{0})) ++count;
    return count;
}
}  // namespace

void index_verb(VerbNode* verb, SubjectNode* subject) {
    VerbIndex& index = *new (verb->index.bytes) VerbIndex{};
    index.subject = node_id(subject);
    SubjectIndex& parent = index_of(subject);
    parent.last_verb = node_id(verb);
    uint32_t count = count_one_more(parent.verb_count);
    if (count == kWalkedVerbs + 1) {
        // The list has grown past a short walk: enter all of it, first to last.
        for (VerbNode* entry = subject->verbs; entry != nullptr; entry = entry->next) {
            enter_verb(entry);
        }
    } else if (count > kWalkedVerbs) {
        enter_verb(verb);
    }
}

void index_object(ObjectNode* object, VerbNode* verb) {
    ObjectIndex& index = *new (object->index.bytes) ObjectIndex{};
    VerbIndex& parent = index_of(verb);
    index.verb = node_id(verb);
    index.loose = loose_form(object->phrase);
    parent.last_object = node_id(object);
    uint32_t count = count_one_more(parent.object_count);
    if (count == kWalkedObjects + 1) {
        for (ObjectNode* entry = verb->objects; entry != nullptr; entry = entry->next) {
            enter_object(entry);
        }
    } else if (count > kWalkedObjects) {
        enter_object(object);
    }
    SubjectNode* subject = subject_at(parent.subject);
    if (count_one_more(index_of(subject).object_count) == kWalkedSubjectObjects + 1) {
        // Its objects grouped already were walked until now; the others join the
        // groups with every new object.
        for (VerbNode* v = subject->verbs; v != nullptr; v = v->next) {
            for (ObjectNode* entry = v->objects; entry != nullptr; entry = entry->next) {
                if (node_id(entry) <= objects_grouped) group_by_subject(entry, parent.subject);
            }
        }
    }
}

void group_new_objects() {
    ObjectId made = object_nodes.made;
    if (objects_grouped == made) return;
    // The slots that each object's keys will probe are fetched a few objects ahead,
    // while earlier objects are entered (a table that grows meanwhile wastes a fetch).
    constexpr uint32_t kAhead = 8;
    struct Keys {
        uint32_t verb_object;
        uint32_t subject_object;  // for a subject of many objects; else unused
        Phrase verb_loose;        // the loose form of its verb phrase
        bool by_subject;
    };
    Keys ahead[kAhead];
    auto keys_of = [](uint32_t id) {
        const ObjectNode* object = object_at(ObjectId{id});
        const VerbNode* verb = verb_of(object);
        SubjectId subject = index_of(verb).subject;
        Phrase object_loose = index_of(object).loose;
        Phrase verb_loose = loose_form(verb->phrase);
        Keys keys{verb_object_key(verb_loose, object_loose),
                  subject_object_key(subject, object_loose), verb_loose,
                  index_of(subject_at(subject)).object_count > kWalkedSubjectObjects};
        prefetch_home(verb_object_groups, keys.verb_object);
        if (keys.by_subject) prefetch_home(subject_object_groups, keys.subject_object);
        return keys;
    };
    const uint32_t first = objects_grouped.value + 1, last = made.value;
    for (uint32_t id = first; id <= last && id < first + kAhead; ++id) {
        ahead[id % kAhead] = keys_of(id);
    }
    // Few verb phrases are said of many facts, and neighbours mostly share theirs: the
    // table of verb forms is small and is probed only when the form changes.
    Phrase last_verb_form;
    for (uint32_t id = first; id <= last; ++id) {
        Keys keys = ahead[id % kAhead];
        if (id + kAhead <= last) ahead[id % kAhead] = keys_of(id + kAhead);
        ObjectIndex& index = index_of(object_at(ObjectId{id}));
        index.next_same_verb_object =
            push_group(verb_object_groups, keys.verb_object, ObjectId{id});
        if (keys.by_subject) {
            index.next_same_subject_object =
                push_group(subject_object_groups, keys.subject_object, ObjectId{id});
        }
        if (keys.verb_loose != last_verb_form) {
            last_verb_form = keys.verb_loose;
            if (group_head(verb_forms, keys.verb_loose.id).value == 0) {
                add_entry(verb_forms, keys.verb_loose.id, ObjectId{id});
            }
        }
    }
    objects_grouped = made;
}

void index_number(ObjectNode* object, FactNumber old_number) {
    if (object->number == old_number || numbers_stale) return;
    if (old_number != FactNumber{}) {
        // Another fact may bear the old number too, and only a walk can tell which
        // comes first. Renumbering happens only while loading a file that repeats a
        // fact, so the whole table is rebuilt once, when it is next asked.
        numbers_stale = true;
        return;
    }
    enter_number(object);
}

FactRef find_fact_by_number(FactNumber number) {
    if (number == FactNumber{}) return FactRef{};  // the number of every fact that has none
    if (numbers_stale) {
        release_table(number_table);
        numbers_stale = false;
        // Subjects are made in list order, so their ids walk the tree in its order.
        for (uint32_t id = 1; id <= subject_nodes.made.value; ++id) {
            const SubjectNode* subject = subject_at(SubjectId{id});
            for (VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
                for (ObjectNode* o = verb->objects; o != nullptr; o = o->next) {
                    if (o->number != FactNumber{}) enter_number(o);
                }
            }
        }
    }
    // The table holds every number in use, so a number it lacks is borne by no fact.
    ObjectId found = group_head(number_table, number.value);
    if (found.value == 0) return FactRef{};
    return fact_of(object_at(found));
}

void prefetch_groups(const AskedPhrase& subject, const AskedPhrase& verb,
                     const AskedPhrase& object) {
    if (verb.loose.id != 0 && object.loose.id != 0) {
        prefetch_home(verb_object_groups, verb_object_key(verb.loose, object.loose));
    }
    if (subject.loose.id == 0) return;
    // The subject of the loose form made last, which is nearly always the only one.
    SubjectId latest = latest_subject(subject.loose);
    if (latest.value == 0) return;
    prefetch(subject_at(latest));
    if (object.loose.id != 0) {
        prefetch_home(subject_object_groups, subject_object_key(latest, object.loose));
    }
    if (subject.exact.id != 0 && verb.loose.id != 0) {
        prefetch_home(verb_table, verb_key(phrase_hash(subject.exact), phrase_hash(verb.loose)));
    }
}

void find_subject_verb_group(const AskedPhrase& subject, const AskedPhrase& verb,
                             std::vector<VerbNode*>& out) {
    if (subject.loose.id == 0 || verb.loose.id == 0) return;
    for (SubjectId s = latest_subject(subject.loose); s.value != 0;) {
        const SubjectNode* node = subject_at(s);
        if (index_of(node).verb_count <= kWalkedVerbs) {
            for (VerbNode* v = node->verbs; v != nullptr; v = v->next) {
                if (matches(v, verb)) out.push_back(v);
            }
        } else {
            visit_key(verb_table, verb_key(node, verb.loose), [&](VerbId id) {
                VerbNode* v = verb_at(id);
                if (index_of(v).subject == s && matches(v, verb)) out.push_back(v);
                return false;
            });
        }
        s = index_of(node).next_same_loose;
    }
}

void find_subject_object_group(const AskedPhrase& subject, const AskedPhrase& object,
                               std::vector<ObjectNode*>& out) {
    if (subject.loose.id == 0 || object.loose.id == 0) return;
    group_new_objects();
    for (SubjectId s = latest_subject(subject.loose); s.value != 0;) {
        const SubjectNode* node = subject_at(s);
        if (index_of(node).object_count <= kWalkedSubjectObjects) {
            for (const VerbNode* v = node->verbs; v != nullptr; v = v->next) {
                for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                    if (matches(o, object)) out.push_back(o);
                }
            }
        } else {
            uint32_t key = subject_object_key(s, object.loose);
            for (ObjectId id = group_head(subject_object_groups, key); id.value != 0;) {
                ObjectNode* o = object_at(id);
                if (index_of(verb_of(o)).subject == s && matches(o, object)) out.push_back(o);
                id = index_of(o).next_same_subject_object;
            }
        }
        s = index_of(node).next_same_loose;
    }
}

void find_verb_object_group(const AskedPhrase& verb, const AskedPhrase& object,
                            std::vector<ObjectNode*>& out) {
    if (verb.loose.id == 0 || object.loose.id == 0) return;
    group_new_objects();
    uint32_t key = verb_object_key(verb.loose, object.loose);
    for (ObjectId id = group_head(verb_object_groups, key); id.value != 0;) {
        ObjectNode* o = object_at(id);
        if (matches(o, object) && matches(verb_of(o), verb)) out.push_back(o);
        id = index_of(o).next_same_verb_object;
    }
}

ObjectNode* first_object_of_verb_form(Phrase verb_loose) {
    if (verb_loose.id == 0) return nullptr;
    group_new_objects();
    ObjectId id = group_head(verb_forms, verb_loose.id);
    return id.value == 0 ? nullptr : object_at(id);
}

size_t list_verb_forms(Phrase* out, size_t most) {
    group_new_objects();
    size_t listed = 0;
    for (const Slot<ObjectNode>& slot : verb_forms.slots) {
        if (slot.id.value == 0) continue;
        if (listed == most) return verb_forms.count;
        out[listed++] = Phrase{slot.key};
    }
    return listed;
}

ObjectNode* latest_of_verb_object_group(Phrase verb_loose, Phrase object_loose) {
    if (verb_loose.id == 0 || object_loose.id == 0) return nullptr;
    group_new_objects();
    // Another pair of the same key is rare; its members are passed over, a few at most.
    constexpr int kPassedOverMost = 64;
    int passed = 0;
    uint32_t key = verb_object_key(verb_loose, object_loose);
    for (ObjectId id = group_head(verb_object_groups, key);
         id.value != 0 && passed < kPassedOverMost; ++passed) {
        ObjectNode* o = object_at(id);
        if (index_of(o).loose == object_loose && loose_form(verb_of(o)->phrase) == verb_loose) {
            return o;
        }
        id = index_of(o).next_same_verb_object;
    }
    return nullptr;
}

void clear_fact_index() {
    release_latest_subjects();
    release_table(verb_table);
    release_table(verb_forms);
    release_table(subject_object_groups);
    release_table(verb_object_groups);
    objects_grouped = ObjectId{};
    release_table(object_table);
    release_table(number_table);
    numbers_stale = false;
}
