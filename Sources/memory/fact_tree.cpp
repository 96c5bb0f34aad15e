// Fact tree: adding nodes at the ends of their lists, exact lookup, insertion,
// numbering and linking of facts, and the release of the whole tree.
#include "fact_tree.h"

#include <cstdlib>
#include <cstring>

SubjectNode* memory = nullptr;
uint32_t next_number = 0;

namespace {
// Last subject of `memory`, kept so that appending a subject does not walk the list.
SubjectNode* last_subject = nullptr;

template <typename Node>
Node* allocate_node() {
    Node* node = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    if (node == nullptr) std::abort();  // out of memory
    return node;
}
}  // namespace

SubjectNode* add_subject(WordList words) {
    SubjectNode* node = allocate_node<SubjectNode>();
    node->words = words;
    if (memory == nullptr) {
        memory = node;
    } else {
        SubjectNode* last = last_subject;
        if (last == nullptr) last = memory;
        while (last->next != nullptr) last = last->next;
        last->next = node;
    }
    last_subject = node;
    return node;
}

VerbNode* add_verb(WordList words, SubjectNode* subject, int32_t type, int32_t time) {
    VerbNode* node = allocate_node<VerbNode>();
    node->words = words;
    node->type = type;
    node->time = time;
    VerbNode** link = &subject->verbs;
    while (*link != nullptr) link = &(*link)->next;
    *link = node;
    return node;
}

ObjectNode* add_object(WordList words, VerbNode* verb, int32_t good) {
    ObjectNode* node = allocate_node<ObjectNode>();
    node->words = words;
    node->good = good;
    ObjectNode** link = &verb->objects;
    while (*link != nullptr) link = &(*link)->next;
    *link = node;
    return node;
}

SubjectNode* find_subject(const Word* phrase, SubjectNode* first, PhraseMatch wanted) {
    for (SubjectNode* node = first; node != nullptr; node = node->next) {
        if (compare_phrases(phrase, node->words) == wanted) return node;
    }
    return nullptr;
}

VerbNode* find_verb(const Word* phrase, VerbNode* first, PhraseMatch wanted) {
    for (VerbNode* node = first; node != nullptr; node = node->next) {
        if (compare_phrases(phrase, node->words) == wanted) return node;
    }
    return nullptr;
}

ObjectNode* find_object(const Word* phrase, ObjectNode* first, PhraseMatch wanted) {
    for (ObjectNode* node = first; node != nullptr; node = node->next) {
        if (compare_phrases(phrase, node->words) == wanted) return node;
    }
    return nullptr;
}

int insert_fact(WordList subject, WordList verb, WordList object, FactRef& fact, int32_t type,
                int32_t time, int32_t good) {
    fact.subject = find_subject(subject, memory, kMatchExact);
    if (fact.subject == nullptr) {
        fact.subject = add_subject(subject);
        fact.verb = add_verb(verb, fact.subject, type, time);
        fact.object = add_object(object, fact.verb, good);
        return 1;
    }
    fact.verb = find_verb(verb, fact.subject->verbs, kMatchExact);
    if (fact.verb == nullptr) {
        fact.verb = add_verb(verb, fact.subject, type, time);
        fact.object = add_object(object, fact.verb, good);
        return 2;
    }
    fact.object = find_object(object, fact.verb->objects, kMatchExact);
    if (fact.object == nullptr) {
        fact.object = add_object(object, fact.verb, good);
        return 3;
    }
    return 0;
}

void number_fact(ObjectNode* object) {
    if (object->number != 0) return;
    if (next_number == 0) next_number = 1;
    object->number = next_number;
    ++next_number;
}

void add_link(ObjectNode* object, LinkList list, uint32_t number) {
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

void free_memory() {
    SubjectNode* subject = memory;
    while (subject != nullptr) {
        VerbNode* verb = subject->verbs;
        while (verb != nullptr) {
            ObjectNode* object = verb->objects;
            while (object != nullptr) {
                ObjectNode* next_object = object->next;
                free_words(object->words);
                std::free(object->why);
                std::free(object->so);
                std::free(object);
                object = next_object;
            }
            VerbNode* next_verb = verb->next;
            free_words(verb->words);
            std::free(verb);
            verb = next_verb;
        }
        SubjectNode* next_subject = subject->next;
        free_words(subject->words);
        std::free(subject);
        subject = next_subject;
    }
    memory = nullptr;
    last_subject = nullptr;
}
