// Fact tree: adding nodes at the ends of their lists, exact lookup, insertion,
// numbering and linking of facts, and the release of the whole tree. Every node is
// entered in the fact index when it is made; exact lookups from the head of a list
// ask the index, other searches walk. The tree calls the index, never the reverse.
#include "fact_tree.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "memory/fact_index.h"
#include "words/pool.h"

SubjectNode* memory = nullptr;
uint32_t next_number = 0;

namespace {
// Last subject of `memory`, kept so that appending a subject does not walk the list.
SubjectNode* last_subject = nullptr;
// Link lists that stand allocated, so that releasing the tree looks for them only
// while some are left.
size_t link_lists = 0;

// Nodes are released only all together, by free_memory, so they are carved from
// pools with no allocator header each and the blocks are given back at once. Subject
// nodes have a pool of their own: the few of them, which every insertion reads, then
// lie close together and stay in the caches. Verb and object nodes share one, so
// that those made together lie together.
Pool subject_nodes;
Pool other_nodes;

template <typename Node>
Node* allocate_node(size_t extra) {
    static_assert(sizeof(Node) % 8 == 0 && alignof(Node) <= 8, "nodes are packed 8-aligned");
    Pool& pool = std::is_same_v<Node, SubjectNode> ? subject_nodes : other_nodes;
    Node* node = new (pool_take(pool, sizeof(Node) + extra)) Node{};
    start_index_part(node);
    return node;
}

void release_all_nodes() {
    pool_release(subject_nodes);
    pool_release(other_nodes);
}

// Appends after the remembered last node, walking on only past nodes linked since.
template <typename Node>
void link_at_tail(Node*& head, Node*& last, Node* node) {
    if (head == nullptr) {
        head = node;
    } else {
        Node* tail = last == nullptr ? head : last;
        while (tail->next != nullptr) tail = tail->next;
        tail->next = node;
    }
    last = node;
}

// A node's phrase beside it costs adjacent cache lines to read, where Words from
// the pool cost one miss each: lookups and the save walk read little else.
int count_beside(const Word* words) {
    int count = 0;
    for (; words != nullptr; words = words->next) {
        if (++count > kPhraseWordsBesideNode) return 0;
    }
    return count;
}

template <typename Node>
Word* words_beside(const Node* node) {
    return reinterpret_cast<Word*>(const_cast<Node*>(node) + 1);
}

// A zeroed node with `words` copied beside it and released, when they are few, or
// holding `words` as they are; `words` is empty afterwards.
template <typename Node>
Node* make_node(WordList& words) {
    int count = count_beside(words);
    Node* node = allocate_node<Node>(static_cast<size_t>(count) * sizeof(Word));
    if (count == 0) {
        node->words = take_words(words);
        return node;
    }
    Word* copy = words_beside(node);
    int i = 0;
    for (const Word* word = words; word != nullptr; word = word->next, ++i) {
        std::memcpy(copy[i].text, word->text, sizeof word->text);
        copy[i].hash = word->hash;
        copy[i].next = i + 1 < count ? &copy[i + 1] : nullptr;
    }
    free_words(words);
    node->words = copy;
    return node;
}

// A phrase kept as it is never starts right after its node: its Words come from
// allocations of their own, which never start where a node's allocation ends.
template <typename Node>
void release_phrase(Node* node) {
    if (node->words != words_beside(node)) free_words(node->words);
}

// The make_ functions take over `words`, which is empty afterwards.
SubjectNode* make_subject(WordList& words, PhraseHash hash, bool known_new) {
    SubjectNode* node = make_node<SubjectNode>(words);
    link_at_tail(memory, last_subject, node);
    index_subject(node, hash, known_new);
    return node;
}

VerbNode* make_verb(WordList& words, PhraseHash hash, SubjectNode* subject, int32_t type,
                    int32_t time, bool known_new) {
    VerbNode* node = make_node<VerbNode>(words);
    node->type = type;
    node->time = time;
    link_at_tail(subject->verbs, index_of(subject).last_verb, node);
    index_verb(node, subject, hash, known_new);
    return node;
}

ObjectNode* make_object(WordList& words, PhraseHash hash, VerbNode* verb, int32_t good,
                        bool known_new) {
    ObjectNode* node = make_node<ObjectNode>(words);
    node->good = good;
    link_at_tail(verb->objects, index_of(verb).last_object, node);
    index_object(node, verb, hash, known_new);
    return node;
}

// Whether an exact search from `first` covers the whole list, so the index answers it.
bool heads_its_list(const SubjectNode* first) {
    return first == memory;
}
bool heads_its_list(const VerbNode* first) {
    return index_of(first).subject->verbs == first;
}
bool heads_its_list(const ObjectNode* first) {
    return index_of(first).verb->objects == first;
}

template <typename Node>
Node* walk_for(const Word* phrase, Node* first, PhraseMatch wanted) {
    for (Node* node = first; node != nullptr; node = node->next) {
        if (compare_phrases(phrase, node->words) == wanted) return node;
    }
    return nullptr;
}
}  // namespace

SubjectNode* add_subject(WordList words) {
    return make_subject(words, hash_phrase(words), false);
}

VerbNode* add_verb(WordList words, SubjectNode* subject, int32_t type, int32_t time) {
    return make_verb(words, hash_phrase(words), subject, type, time, false);
}

ObjectNode* add_object(WordList words, VerbNode* verb, int32_t good) {
    return make_object(words, hash_phrase(words), verb, good, false);
}

SubjectNode* find_subject(const Word* phrase, SubjectNode* first, PhraseMatch wanted) {
    if (first == nullptr) return nullptr;
    if (wanted == kMatchExact && heads_its_list(first)) {
        return lookup_subject(phrase, hash_phrase(phrase).exact);
    }
    return walk_for(phrase, first, wanted);
}

VerbNode* find_verb(const Word* phrase, VerbNode* first, PhraseMatch wanted) {
    if (first == nullptr) return nullptr;
    if (wanted == kMatchExact && heads_its_list(first)) {
        return lookup_verb(index_of(first).subject, phrase, hash_phrase(phrase).exact);
    }
    return walk_for(phrase, first, wanted);
}

ObjectNode* find_object(const Word* phrase, ObjectNode* first, PhraseMatch wanted) {
    if (first == nullptr) return nullptr;
    if (wanted == kMatchExact && heads_its_list(first)) {
        return lookup_object(index_of(first).verb, phrase, hash_phrase(phrase).exact);
    }
    return walk_for(phrase, first, wanted);
}

namespace {
// The steps of insertion below a known subject; `verb_hash` is read only when
// `fact.verb` is null, and `object_hash` always.
InsertResult insert_below_subject(FactRef& fact, WordList& verb, PhraseHash verb_hash,
                                  WordList& object, PhraseHash object_hash, int32_t type,
                                  int32_t time, int32_t good) {
    if (fact.verb == nullptr) {
        // A new verb node is linked after the subject's last one.
        __builtin_prefetch(index_of(fact.subject).last_verb);
        fact.verb = lookup_verb(fact.subject, verb, verb_hash.exact);
        if (fact.verb == nullptr) {
            // A new parent has no children: its child is new too.
            fact.verb = make_verb(verb, verb_hash, fact.subject, type, time, true);
            fact.object = make_object(object, object_hash, fact.verb, good, true);
            return kNewVerb;
        }
    }
    fact.object = lookup_object(fact.verb, object, object_hash.exact);
    if (fact.object == nullptr) {
        fact.object = make_object(object, object_hash, fact.verb, good, true);
        return kNewObject;
    }
    return kFactKnown;
}
}  // namespace

InsertResult insert_fact(WordList& subject, WordList& verb, WordList& object, FactRef& fact,
                         int32_t type, int32_t time, int32_t good) {
    PhraseHash subject_hash = hash_phrase(subject);
    PhraseHash verb_hash = hash_phrase(verb);
    prefetch_lookups(subject_hash, verb_hash);
    PhraseHash object_hash = hash_phrase(object);
    fact = FactRef{lookup_subject(subject, subject_hash.exact), nullptr, nullptr};
    if (fact.subject == nullptr) {
        fact.subject = make_subject(subject, subject_hash, true);
        fact.verb = make_verb(verb, verb_hash, fact.subject, type, time, true);
        fact.object = make_object(object, object_hash, fact.verb, good, true);
        return kNewSubject;
    }
    return insert_below_subject(fact, verb, verb_hash, object, object_hash, type, time, good);
}

InsertResult insert_fact_under(FactRef& fact, WordList& verb, WordList& object, int32_t type,
                               int32_t time, int32_t good) {
    PhraseHash verb_hash = fact.verb == nullptr ? hash_phrase(verb) : PhraseHash{};
    return insert_below_subject(fact, verb, verb_hash, object, hash_phrase(object), type, time,
                                good);
}

void prepare_recall() {
    prepare_recall_groups();
}

void number_fact(ObjectNode* object) {
    if (object->number != 0) return;
    // A counter that wrapped past the largest number, or one set below numbers that
    // facts bear, passes over the numbers in use, so none is handed out twice.
    for (;;) {
        if (next_number == 0) next_number = 1;
        if (find_fact_by_number(next_number).object == nullptr) break;
        ++next_number;
    }
    object->number = next_number;
    ++next_number;
    index_number(object, 0);
}

void set_fact_number(ObjectNode* object, uint32_t number) {
    uint32_t old_number = object->number;
    object->number = number;
    index_number(object, old_number);
}

namespace {
// The entries a link list of `count` numbers (not 0) has room for: the least power
// of two not below it, so that add_link can grow it by doubling.
size_t link_room(uint32_t count) {
    return std::bit_ceil(size_t{count});
}

// A link list holding copies of the `count` numbers at `entries`, with the room
// add_link expects; null when `count` is 0.
uint32_t* make_link_list(const uint32_t* entries, uint32_t count) {
    if (count == 0) return nullptr;
    uint32_t* list = static_cast<uint32_t*>(std::malloc(link_room(count) * sizeof(uint32_t)));
    if (list == nullptr) std::abort();  // out of memory
    std::memcpy(list, entries, size_t{count} * sizeof(uint32_t));
    ++link_lists;
    return list;
}

void release_link_list(uint32_t*& list) {
    if (list == nullptr) return;
    std::free(list);
    list = nullptr;
    --link_lists;
}
}  // namespace

void add_link(ObjectNode* object, LinkList list, uint32_t number) {
    uint32_t& count = list == kLinkWhy ? object->why_number : object->so_number;
    uint32_t*& entries = list == kLinkWhy ? object->why : object->so;
    // Full exactly when the count is a power of two (or 0): the room then doubles, so
    // a list of n links is copied about n times in all, not n * n / 2.
    if (count == 0) {
        entries = make_link_list(&number, 1);
        ++count;
        return;
    }
    if (std::has_single_bit(count)) {
        void* grown = std::realloc(entries, size_t{count} * 2 * sizeof(uint32_t));
        if (grown == nullptr) std::abort();  // out of memory
        entries = static_cast<uint32_t*>(grown);
    }
    entries[count] = number;
    ++count;
}

void set_loaded_links(ObjectNode* object, uint32_t number, const uint32_t* why, uint32_t why_number,
                      const uint32_t* so, uint32_t so_number) {
    set_fact_number(object, number);
    release_link_list(object->why);
    release_link_list(object->so);
    object->why_number = why_number;
    object->why = make_link_list(why, why_number);
    object->so_number = so_number;
    object->so = make_link_list(so, so_number);
}

namespace {
void forget_tree() {
    memory = nullptr;
    last_subject = nullptr;
    release_all_nodes();
    clear_fact_index();
}
}  // namespace

void free_memory() {
    SubjectNode* subject = memory;
    while (subject != nullptr) {
        VerbNode* verb = subject->verbs;
        while (verb != nullptr) {
            ObjectNode* object = verb->objects;
            while (object != nullptr) {
                ObjectNode* next_object = object->next;
                release_phrase(object);
                release_link_list(object->why);
                release_link_list(object->so);
                object = next_object;
            }
            VerbNode* next_verb = verb->next;
            release_phrase(verb);
            verb = next_verb;
        }
        SubjectNode* next_subject = subject->next;
        release_phrase(subject);
        subject = next_subject;
    }
    forget_tree();
}

void free_memory_and_all_words() {
    // Only the link lists live outside the pools.
    for (SubjectNode* subject = memory; subject != nullptr && link_lists != 0;
         subject = subject->next) {
        for (VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
            for (ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
                release_link_list(object->why);
                release_link_list(object->so);
            }
        }
    }
    forget_tree();
    discard_all_words();
}
