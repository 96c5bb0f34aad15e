// Fact tree: adding nodes at the ends of their lists, exact lookup, insertion,
// numbering and linking of facts, and the release of the whole tree. Every node is
// entered in the fact index when it is made; exact lookups from the head of a list
// ask the index, other searches walk.
#include "fact_tree.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "memory/fact_index.h"
#include "words/pool.h"

SubjectNode* memory = nullptr;
uint32_t next_number = 0;

namespace {
// Last subject of `memory`, kept so that appending a subject does not walk the list.
SubjectNode* last_subject = nullptr;
// Nodes made so far at each level; a node's sequence is its place in this count.
uint32_t subjects_made = 0;
uint32_t verbs_made = 0;
uint32_t objects_made = 0;
// Objects handed to add_link or set_fact_number since the tree was last released.
// Link lists are made only through add_link or by the memory file's loader, which
// sets each loaded fact's number first; while this is 0 no object holds one.
size_t objects_maybe_linked = 0;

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
    void* place = pool_take(pool, sizeof(Node) + extra);
    std::memset(place, 0, sizeof(Node));
    return static_cast<Node*>(place);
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
// holding `words` as they are.
template <typename Node>
Node* make_node(WordList& words) {
    int count = count_beside(words);
    Node* node = allocate_node<Node>(static_cast<size_t>(count) * sizeof(Word));
    if (count == 0) {
        node->words = words;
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

SubjectNode* make_subject(WordList words, PhraseHash hash, bool known_new) {
    SubjectNode* node = make_node<SubjectNode>(words);
    node->exact_key = hash.exact;
    node->loose_hash = hash.loose;
    node->sequence = ++subjects_made;
    link_at_tail(memory, last_subject, node);
    index_subject(node, known_new);
    return node;
}

VerbNode* make_verb(WordList words, PhraseHash hash, SubjectNode* subject, int32_t type,
                    int32_t time, bool known_new) {
    VerbNode* node = make_node<VerbNode>(words);
    node->type = type;
    node->time = time;
    node->subject = subject;
    node->exact_key = verb_exact_key(subject->verb_key, hash.exact);
    node->loose_hash = hash.loose;
    node->sequence = ++verbs_made;
    link_at_tail(subject->verbs, subject->last_verb, node);
    index_verb(node, known_new);
    return node;
}

ObjectNode* make_object(WordList words, PhraseHash hash, VerbNode* verb, int32_t good,
                        bool known_new) {
    ObjectNode* node = make_node<ObjectNode>(words);
    node->good = good;
    node->verb = verb;
    node->exact_key = object_exact_key(verb, hash.exact);
    node->loose_hash = hash.loose;
    node->sequence = ++objects_made;
    ++verb->object_count;
    link_at_tail(verb->objects, verb->last_object, node);
    index_object(node, known_new);
    return node;
}

// Whether an exact search from `first` covers the whole list, so the index answers it.
bool heads_its_list(const SubjectNode* first) {
    return first == memory;
}
bool heads_its_list(const VerbNode* first) {
    return first->subject != nullptr && first->subject->verbs == first;
}
bool heads_its_list(const ObjectNode* first) {
    return first->verb != nullptr && first->verb->objects == first;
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
        return lookup_verb(first->subject, phrase, hash_phrase(phrase).exact);
    }
    return walk_for(phrase, first, wanted);
}

ObjectNode* find_object(const Word* phrase, ObjectNode* first, PhraseMatch wanted) {
    if (first == nullptr) return nullptr;
    if (wanted == kMatchExact && heads_its_list(first)) {
        return lookup_object(first->verb, phrase, hash_phrase(phrase).exact);
    }
    return walk_for(phrase, first, wanted);
}

int insert_fact(WordList subject, WordList verb, WordList object, FactRef& fact, int32_t type,
                int32_t time, int32_t good) {
    PhraseHash subject_hash = hash_phrase(subject);
    PhraseHash verb_hash = hash_phrase(verb);
    prefetch_lookups(subject_hash.exact, verb_exact_key(subject_hash.exact, verb_hash.exact));
    PhraseHash object_hash = hash_phrase(object);
    fact.subject = lookup_subject(subject, subject_hash.exact);
    if (fact.subject == nullptr) {
        // A new parent has no children: its child is new too.
        fact.subject = make_subject(subject, subject_hash, true);
        fact.verb = make_verb(verb, verb_hash, fact.subject, type, time, true);
        fact.object = make_object(object, object_hash, fact.verb, good, true);
        return 1;
    }
    // A new verb node is linked after the subject's last one.
    __builtin_prefetch(fact.subject->last_verb);
    fact.verb = lookup_verb(fact.subject, verb, verb_hash.exact);
    if (fact.verb == nullptr) {
        fact.verb = make_verb(verb, verb_hash, fact.subject, type, time, true);
        fact.object = make_object(object, object_hash, fact.verb, good, true);
        return 2;
    }
    fact.object = lookup_object(fact.verb, object, object_hash.exact);
    if (fact.object == nullptr) {
        fact.object = make_object(object, object_hash, fact.verb, good, true);
        return 3;
    }
    return 0;
}

void number_fact(ObjectNode* object) {
    if (object->number != 0) return;
    if (next_number == 0) next_number = 1;
    object->number = next_number;
    ++next_number;
    index_number(object, 0);
}

void set_fact_number(ObjectNode* object, uint32_t number) {
    ++objects_maybe_linked;
    uint32_t old_number = object->number;
    object->number = number;
    index_number(object, old_number);
}

void add_link(ObjectNode* object, LinkList list, uint32_t number) {
    ++objects_maybe_linked;
    uint32_t& count = list == kLinkWhy ? object->why_number : object->so_number;
    uint32_t*& entries = list == kLinkWhy ? object->why : object->so;
    uint32_t* grown = static_cast<uint32_t*>(std::malloc((size_t{count} + 1) * sizeof(uint32_t)));
    if (grown == nullptr) std::abort();
    if (count > 0) std::memcpy(grown, entries, size_t{count} * sizeof(uint32_t));
    grown[count] = number;
    std::free(entries);
    entries = grown;
    ++count;
}

namespace {
void forget_tree() {
    memory = nullptr;
    last_subject = nullptr;
    subjects_made = verbs_made = objects_made = 0;
    objects_maybe_linked = 0;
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
                std::free(object->why);
                std::free(object->so);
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
    // Only the link lists live outside the blocks.
    SubjectNode* first = objects_maybe_linked == 0 ? nullptr : memory;
    for (SubjectNode* subject = first; subject != nullptr; subject = subject->next) {
        for (VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
            for (ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
                std::free(object->why);
                std::free(object->so);
            }
        }
    }
    forget_tree();
    discard_all_words();
}
