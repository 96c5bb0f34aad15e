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
// match.
#include "fact_index.h"

#include <cstddef>
#include <vector>

#include "words/pool.h"

namespace {
// Lists of at most this many nodes are walked, and enter no table. A walk costs a
// node read a step, a table about two reads; recall's walks read the nodes anyway.
constexpr uint32_t kWalkedVerbs = 3;
constexpr uint32_t kWalkedObjects = 4;
constexpr uint32_t kWalkedSubjectObjects = 8;

uint32_t mix_pair(uint32_t a, uint32_t b) {
    uint64_t x = (static_cast<uint64_t>(a) << 32) | b;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return static_cast<uint32_t>(x);
}

struct Slot {
    uint32_t key;
    uint32_t id;  // 0: a free slot
};

using SlotArray = LargeArray<Slot>;

struct Table {
    SlotArray slots;
    size_t count = 0;
};

size_t home_of(uint32_t key, size_t mask) {
    // Keys of numbers are not hashes: spread them over the whole table.
    return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

void release_table(Table& table) {
    table.slots.release();
    table.count = 0;
}

// Makes room for one more entry, growing (and placing every entry again by its key)
// when the table would pass 70%. When the system has no memory for a larger one, a
// table that keeps a free slot after the entry serves on, fuller and slower: the
// reading that needs it stops soon (memory_short).
void make_room(Table& table) {
    size_t size = table.slots.size();
    if ((table.count + 1) * 10 <= size * 7) return;
    size_t grown = size == 0 ? 16 : size * 2;
    SlotArray slots;
    if (!slots.try_make(grown, Slot{0, 0}, "the fact index")) {
        if (table.count + 2 <= size) return;
        slots.make(grown, Slot{0, 0}, "the fact index");
    }
    size_t mask = grown - 1;
    for (const Slot& slot : table.slots) {
        if (slot.id == 0) continue;
        size_t i = home_of(slot.key, mask);
        while (slots[i].id != 0) i = (i + 1) & mask;
        slots[i] = slot;
    }
    table.slots.swap(slots);
}

// Starts fetching the slot where a probe for `key` begins. Changes nothing. Always
// inlined: GCC takes a function that only fetches for one without effects, and
// drops the calls of it.
[[gnu::always_inline]] inline void prefetch_home(const Table& table, uint32_t key) {
    if (table.slots.empty()) return;
    __builtin_prefetch(&table.slots[home_of(key, table.slots.size() - 1)]);
}

// Calls visit(id) for each entry of `key`, in probe order, until it gives true.
template <typename Visit>
void visit_key(const Table& table, uint32_t key, Visit visit) {
    if (table.slots.empty()) return;
    size_t mask = table.slots.size() - 1;
    for (size_t i = home_of(key, mask); table.slots[i].id != 0; i = (i + 1) & mask) {
        if (table.slots[i].key == key && visit(table.slots[i].id)) return;
    }
}

// Adds an entry of `key` after those there are.
void add_entry(Table& table, uint32_t key, uint32_t id) {
    make_room(table);
    size_t mask = table.slots.size() - 1;
    size_t i = home_of(key, mask);
    while (table.slots[i].id != 0) i = (i + 1) & mask;
    table.slots[i] = Slot{key, id};
    ++table.count;
}

// The head of the group of `key`: the latest member, 0 when the group is empty; in a
// table that is no group table, the first entry of `key`.
uint32_t group_head(const Table& table, uint32_t key) {
    uint32_t head = 0;
    visit_key(table, key, [&head](uint32_t id) {
        head = id;
        return true;
    });
    return head;
}

// Makes `id` the head of the group of `key`, giving the former head (0 for none),
// which the caller chains after it.
uint32_t push_group(Table& table, uint32_t key, uint32_t id) {
    make_room(table);
    size_t mask = table.slots.size() - 1;
    size_t i = home_of(key, mask);
    while (table.slots[i].id != 0 && table.slots[i].key != key) i = (i + 1) & mask;
    uint32_t former = table.slots[i].id;
    if (former == 0) ++table.count;
    table.slots[i] = Slot{key, id};
    return former;
}

Table verb_table;
Table object_table;
Table number_table;
Table subject_object_groups;
Table verb_object_groups;
Table verb_forms;

// Objects of ids up to this one are in the groups of recall.
uint32_t objects_grouped = 0;

uint32_t loose_id(Phrase phrase) {
    return loose_form(phrase).id;
}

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
uint32_t subject_object_key(uint32_t subject, uint32_t object_loose) {
    return mix_pair(subject, object_loose);
}
uint32_t verb_object_key(uint32_t verb_loose, uint32_t object_loose) {
    return mix_pair(verb_loose, object_loose);
}

void enter_verb(const VerbNode* verb) {
    const VerbIndex& index = index_of(verb);
    add_entry(verb_table, verb_key(subject_at(index.subject), verb->phrase), node_id(verb));
}

// Enters an object in the object table unless an earlier sibling of its phrase is.
void enter_object(ObjectNode* object) {
    uint32_t verb = index_of(object).verb;
    uint32_t key = object_key(verb_at(verb), object->phrase);
    bool known = false;
    visit_key(object_table, key, [&](uint32_t id) {
        const ObjectNode* entry = object_at(id);
        known = index_of(entry).verb == verb && entry->phrase == object->phrase;
        return known;
    });
    if (!known) add_entry(object_table, key, node_id(object));
}

void group_by_subject(ObjectNode* object, uint32_t subject) {
    ObjectIndex& index = index_of(object);
    index.next_same_subject_object = push_group(
        subject_object_groups, subject_object_key(subject, index.loose), node_id(object));
}

// Set when a numbered fact was renumbered: the number table is rebuilt before use.
bool numbers_stale = false;

// Enters a numbered fact unless a fact earlier in tree order bears its number.
void enter_number(ObjectNode* object) {
    uint32_t number = object->number;
    make_room(number_table);
    size_t mask = number_table.slots.size() - 1;
    size_t i = home_of(number, mask);
    while (number_table.slots[i].id != 0 && number_table.slots[i].key != number) {
        i = (i + 1) & mask;
    }
    Slot& slot = number_table.slots[i];
    if (slot.id == 0) {
        ++number_table.count;
    } else if (slot.id == node_id(object) ||
               !comes_before(tree_place(object), tree_place(object_at(slot.id)))) {
        return;
    }
    slot = Slot{number, node_id(object)};
}
}  // namespace

void prefetch_lookups(const FactKeys& keys) {
    prefetch_home(verb_table, verb_key(keys.subject.exact, keys.verb_loose));
    prefetch_home(object_table, object_key(keys.subject.exact, keys.verb.exact, keys.object.exact));
}

void prefetch_lookup_nodes(const FactKeys& keys) {
    // The first entry of each key, which is nearly always the only one.
    uint32_t verb = group_head(verb_table, verb_key(keys.subject.exact, keys.verb_loose));
    if (verb != 0) __builtin_prefetch(verb_at(verb));
    uint32_t object = group_head(
        object_table, object_key(keys.subject.exact, keys.verb.exact, keys.object.exact));
    if (object != 0) __builtin_prefetch(object_at(object));
}

void prefetch_subject_lookup(Phrase phrase) {
    uint32_t latest = subjects_of_loose_form(loose_form(phrase));
    if (latest != 0) __builtin_prefetch(subject_at(latest));
}

SubjectNode* lookup_subject(Phrase phrase) {
    // The chain runs newest first: the last subject of the phrase met is the first.
    SubjectNode* found = nullptr;
    for (uint32_t id = subjects_of_loose_form(loose_form(phrase)); id != 0;) {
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
    uint32_t subject_id = node_id(subject);
    VerbNode* found = nullptr;
    visit_key(verb_table, verb_key(subject, phrase), [&](uint32_t id) {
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
    uint32_t verb_id = node_id(verb);
    ObjectNode* found = nullptr;
    visit_key(object_table, object_key(verb, phrase), [&](uint32_t id) {
        ObjectNode* entry = object_at(id);
        if (index_of(entry).verb == verb_id && entry->phrase == phrase) found = entry;
        return found != nullptr;
    });
    return found;
}

void index_subject(SubjectNode* subject) {
    uint32_t& latest = subjects_of_loose_form(loose_form(subject->phrase));
    index_of(subject).next_same_loose = latest;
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
    index_of(verb).subject = node_id(subject);
    uint32_t count = count_one_more(index_of(subject).verb_count);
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
    VerbIndex& parent = index_of(verb);
    index_of(object).verb = node_id(verb);
    index_of(object).loose = loose_id(object->phrase);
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
    uint32_t made = object_nodes.made;
    if (objects_grouped == made) return;
    // The slots that each object's keys will probe are fetched a few objects ahead,
    // while earlier objects are entered (a table that grows meanwhile wastes a fetch).
    constexpr uint32_t kAhead = 8;
    struct Keys {
        uint32_t verb_object;
        uint32_t subject_object;  // for a subject of many objects; else unused
        uint32_t verb_loose;      // the loose form of its verb phrase
        bool by_subject;
    };
    Keys ahead[kAhead];
    auto keys_of = [](uint32_t id) {
        const ObjectNode* object = object_at(id);
        const VerbNode* verb = verb_of(object);
        uint32_t subject = index_of(verb).subject;
        uint32_t object_loose = index_of(object).loose;
        uint32_t verb_loose = loose_id(verb->phrase);
        Keys keys{verb_object_key(verb_loose, object_loose),
                  subject_object_key(subject, object_loose), verb_loose,
                  index_of(subject_at(subject)).object_count > kWalkedSubjectObjects};
        prefetch_home(verb_object_groups, keys.verb_object);
        if (keys.by_subject) prefetch_home(subject_object_groups, keys.subject_object);
        return keys;
    };
    uint32_t first = objects_grouped + 1;
    for (uint32_t id = first; id <= made && id < first + kAhead; ++id) {
        ahead[id % kAhead] = keys_of(id);
    }
    // Few verb phrases are said of many facts, and neighbours mostly share theirs: the
    // table of verb forms is small and is probed only when the form changes.
    uint32_t last_verb_form = 0;
    for (uint32_t id = first; id <= made; ++id) {
        Keys keys = ahead[id % kAhead];
        if (id + kAhead <= made) ahead[id % kAhead] = keys_of(id + kAhead);
        ObjectIndex& index = index_of(object_at(id));
        index.next_same_verb_object = push_group(verb_object_groups, keys.verb_object, id);
        if (keys.by_subject) {
            index.next_same_subject_object =
                push_group(subject_object_groups, keys.subject_object, id);
        }
        if (keys.verb_loose != last_verb_form) {
            last_verb_form = keys.verb_loose;
            if (group_head(verb_forms, keys.verb_loose) == 0) {
                add_entry(verb_forms, keys.verb_loose, id);
            }
        }
    }
    objects_grouped = made;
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
    uint32_t found = 0;
    visit_key(number_table, number, [&found](uint32_t id) {
        found = id;
        return true;
    });
    if (found == 0) return FactRef{};
    return fact_of(object_at(found));
}

void prefetch_groups(const AskedPhrase& subject, const AskedPhrase& verb,
                     const AskedPhrase& object) {
    if (verb.loose.id != 0 && object.loose.id != 0) {
        prefetch_home(verb_object_groups, verb_object_key(verb.loose.id, object.loose.id));
    }
    if (subject.loose.id == 0) return;
    // The subject of the loose form made last, which is nearly always the only one.
    uint32_t latest = subjects_of_loose_form(subject.loose);
    if (latest == 0) return;
    __builtin_prefetch(subject_at(latest));
    if (object.loose.id != 0) {
        prefetch_home(subject_object_groups, subject_object_key(latest, object.loose.id));
    }
    if (subject.exact.id != 0 && verb.loose.id != 0) {
        prefetch_home(verb_table, verb_key(phrase_hash(subject.exact), phrase_hash(verb.loose)));
    }
}

void find_subject_verb_group(const AskedPhrase& subject, const AskedPhrase& verb,
                             std::vector<VerbNode*>& out) {
    if (subject.loose.id == 0 || verb.loose.id == 0) return;
    for (uint32_t s = subjects_of_loose_form(subject.loose); s != 0;) {
        const SubjectNode* node = subject_at(s);
        if (index_of(node).verb_count <= kWalkedVerbs) {
            for (VerbNode* v = node->verbs; v != nullptr; v = v->next) {
                if (matches(v, verb)) out.push_back(v);
            }
        } else {
            visit_key(verb_table, verb_key(node, verb.loose), [&](uint32_t id) {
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
    for (uint32_t s = subjects_of_loose_form(subject.loose); s != 0;) {
        const SubjectNode* node = subject_at(s);
        if (index_of(node).object_count <= kWalkedSubjectObjects) {
            for (const VerbNode* v = node->verbs; v != nullptr; v = v->next) {
                for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                    if (matches(o, object)) out.push_back(o);
                }
            }
        } else {
            uint32_t key = subject_object_key(s, object.loose.id);
            for (uint32_t id = group_head(subject_object_groups, key); id != 0;) {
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
    uint32_t key = verb_object_key(verb.loose.id, object.loose.id);
    for (uint32_t id = group_head(verb_object_groups, key); id != 0;) {
        ObjectNode* o = object_at(id);
        if (matches(o, object) && matches(verb_of(o), verb)) out.push_back(o);
        id = index_of(o).next_same_verb_object;
    }
}

ObjectNode* first_object_of_verb_form(Phrase verb_loose) {
    if (verb_loose.id == 0) return nullptr;
    group_new_objects();
    uint32_t id = group_head(verb_forms, verb_loose.id);
    return id == 0 ? nullptr : object_at(id);
}

size_t list_verb_forms(Phrase* out, size_t most) {
    group_new_objects();
    size_t listed = 0;
    for (const Slot& slot : verb_forms.slots) {
        if (slot.id == 0) continue;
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
    uint32_t key = verb_object_key(verb_loose.id, object_loose.id);
    for (uint32_t id = group_head(verb_object_groups, key); id != 0 && passed < kPassedOverMost;
         ++passed) {
        ObjectNode* o = object_at(id);
        if (index_of(o).loose == object_loose.id && loose_form(verb_of(o)->phrase) == verb_loose) {
            return o;
        }
        id = index_of(o).next_same_verb_object;
    }
    return nullptr;
}

void clear_fact_index() {
    release_table(verb_table);
    release_table(verb_forms);
    release_table(subject_object_groups);
    release_table(verb_object_groups);
    objects_grouped = 0;
    release_table(object_table);
    release_table(number_table);
    numbers_stale = false;
}
