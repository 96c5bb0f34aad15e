// Fact tree: adding nodes at the ends of their lists, exact lookup, insertion,
// numbering and linking of facts, and the release of the whole tree. Every node is
// entered in the fact index when it is made; exact lookups from the head of a list
// ask the index, other searches walk. The tree calls the index, never the reverse.
#include "fact_tree.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/thread_ownership.h"
#include "memory/fact_index.h"
#include "system_memory/out_of_memory.h"

SubjectNode* memory = nullptr;
FactNumber next_number;

namespace {
// Last subject of `memory`, kept so that appending a subject does not walk the list.
SubjectNode* last_subject = nullptr;

// A new node of `phrase`, linked at the tail of its list and entered in the index.
SubjectNode* make_subject(Phrase phrase) {
    SubjectNode* node = new_subject_node();
    node->phrase = phrase;
    if (last_subject == nullptr) {
        memory = node;
    } else {
        last_subject->next = node;
    }
    last_subject = node;
    index_subject(node);
    return node;
}

VerbNode* make_verb(Phrase phrase, SubjectNode* subject, int32_t type, int32_t time) {
    VerbNode* node = new_verb_node();
    node->phrase = phrase;
    node->type = type;
    node->time = time;
    VerbNode* last = last_verb(subject);
    if (last == nullptr) {
        subject->verbs = node;
    } else {
        last->next = node;
    }
    index_verb(node, subject);
    return node;
}

ObjectNode* make_object(Phrase phrase, VerbNode* verb, int32_t good) {
    ObjectNode* node = new_object_node();
    node->phrase = phrase;
    node->good = good;
    ObjectNode* last = last_object(verb);
    if (last == nullptr) {
        verb->objects = node;
    } else {
        last->next = node;
    }
    index_object(node, verb);
    return node;
}

// The phrase of `words`, stored; `words` are released and empty afterwards.
Phrase take_phrase(WordList& words) {
    Phrase phrase = intern_phrase(words);
    free_words(words);
    return phrase;
}

// Whether an exact search from `first` covers the whole list, so the index answers it.
bool heads_its_list(const SubjectNode* first) {
    return first == memory;
}
bool heads_its_list(const VerbNode* first) {
    return subject_of(first)->verbs == first;
}
bool heads_its_list(const ObjectNode* first) {
    return verb_of(first)->objects == first;
}

template <typename Node>
Node* walk_for(const AskedPhrase& asked, Node* first, PhraseMatch wanted) {
    for (Node* node = first; node != nullptr; node = node->next) {
        if (compare_phrase(node->phrase, asked) == wanted) return node;
    }
    return nullptr;
}
}  // namespace

SubjectNode* add_subject(WordList words) {
    check_owner(fact_tree_owner, "add_subject");
    return make_subject(take_phrase(words));
}

VerbNode* add_verb(WordList words, SubjectNode* subject, int32_t type, int32_t time) {
    check_owner(fact_tree_owner, "add_verb");
    return make_verb(take_phrase(words), subject, type, time);
}

ObjectNode* add_object(WordList words, VerbNode* verb, int32_t good) {
    check_owner(fact_tree_owner, "add_object");
    return make_object(take_phrase(words), verb, good);
}

SubjectNode* find_subject(const Word* phrase, SubjectNode* first, PhraseMatch wanted) {
    if (first == nullptr) return nullptr;
    AskedPhrase asked = ask_phrase(phrase);
    if (wanted == kMatchExact && heads_its_list(first)) {
        return asked.exact.id == 0 ? nullptr : lookup_subject(asked.exact);
    }
    return walk_for(asked, first, wanted);
}

VerbNode* find_verb(const Word* phrase, VerbNode* first, PhraseMatch wanted) {
    if (first == nullptr) return nullptr;
    AskedPhrase asked = ask_phrase(phrase);
    if (wanted == kMatchExact && heads_its_list(first)) {
        return asked.exact.id == 0 ? nullptr : lookup_verb(subject_of(first), asked.exact);
    }
    return walk_for(asked, first, wanted);
}

ObjectNode* find_object(const Word* phrase, ObjectNode* first, PhraseMatch wanted) {
    if (first == nullptr) return nullptr;
    AskedPhrase asked = ask_phrase(phrase);
    if (wanted == kMatchExact && heads_its_list(first)) {
        return asked.exact.id == 0 ? nullptr : lookup_object(verb_of(first), asked.exact);
    }
    return walk_for(asked, first, wanted);
}

namespace {
// Releases the lists whose phrases insert_fact took over, as `result` names them.
void release_taken(InsertResult result, WordList& subject, WordList& verb, WordList& object) {
    if (result == kNewSubject) free_words(subject);
    if (result == kNewSubject || result == kNewVerb) free_words(verb);
    if (result != kFactKnown) free_words(object);
}

// The keys of a fact of these phrases; starts fetching what the fact's lookups will
// read first. Changes nothing.
FactKeys fact_keys(const Word* subject, const Word* verb, const Word* object) {
    // Every lookup's first read is started before any of them waits for its own.
    FactKeys keys{phrase_key(subject), phrase_key(verb), phrase_key(object), loose_hash(verb)};
    prefetch_lookups(keys);
    return keys;
}
}  // namespace

InsertResult insert_phrases(const FactPhrases& phrases, FactCodes codes, FactRef known,
                            FactRef& fact) {
    check_owner(fact_tree_owner, "insert_phrases");
    fact = FactRef{known.subject, known.subject != nullptr ? known.verb : nullptr, nullptr};
    if (fact.subject == nullptr) {
        fact.subject = lookup_subject(phrases.subject);
        if (fact.subject == nullptr) {
            // A new parent has no children: its children are new too.
            fact.subject = make_subject(phrases.subject);
            fact.verb = make_verb(phrases.verb, fact.subject, codes.type, codes.time);
            fact.object = make_object(phrases.object, fact.verb, codes.good);
            return kNewSubject;
        }
    }
    if (fact.verb == nullptr) {
        fact.verb = lookup_verb(fact.subject, phrases.verb);
        if (fact.verb == nullptr) {
            fact.verb = make_verb(phrases.verb, fact.subject, codes.type, codes.time);
            fact.object = make_object(phrases.object, fact.verb, codes.good);
            return kNewVerb;
        }
    }
    fact.object = lookup_object(fact.verb, phrases.object);
    if (fact.object != nullptr) return kFactKnown;
    fact.object = make_object(phrases.object, fact.verb, codes.good);
    return kNewObject;
}

InsertResult insert_fact(WordList& subject, WordList& verb, WordList& object, FactRef& fact,
                         int32_t type, int32_t time, int32_t good) {
    FactKeys keys = fact_keys(subject, verb, object);
    look_ahead(keys.subject);
    look_ahead(keys.verb);
    look_ahead(keys.object);
    prefetch_lookup_nodes(keys);
    FactPhrases phrases;
    phrases.subject = intern_phrase(subject, keys.subject);
    // The two reads that the subject's lookup starts with arrive one after the other
    // while the other two phrases are stored.
    uint32_t subject_loose = loose_form_number(loose_form(phrases.subject));
    prefetch_subject_lookup(subject_loose);
    phrases.verb = intern_phrase(verb, keys.verb);
    prefetch_subject_node(subject_loose);
    phrases.object = intern_phrase(object, keys.object);
    InsertResult result = insert_phrases(phrases, FactCodes{type, time, good}, FactRef{}, fact);
    release_taken(result, subject, verb, object);
    return result;
}

void prepare_recall() {
    check_owner(fact_tree_owner, "prepare_recall");
    group_new_objects();
}

void number_fact(ObjectNode* object) {
    check_owner(fact_tree_owner, "number_fact");
    if (object->number != FactNumber{}) return;
    // A counter that wrapped past the largest number, or one set below numbers that
    // facts bear, passes over the numbers in use, so none is handed out twice.
    for (;;) {
        if (next_number == FactNumber{}) next_number = FactNumber{1};
        if (find_fact_by_number(next_number).object == nullptr) break;
        ++next_number.value;
    }
    object->number = next_number;
    ++next_number.value;
    index_number(object, FactNumber{});
}

void set_fact_number(ObjectNode* object, FactNumber number) {
    check_owner(fact_tree_owner, "set_fact_number");
    FactNumber old_number = object->number;
    object->number = number;
    index_number(object, old_number);
}

namespace {
// The why and so lists of the facts that have any, each an array with room for the
// least power of two not below its count, so that add_link can grow it by doubling.
struct FactLinks {
    FactNumber* why;
    FactNumber* so;
    uint32_t why_number;
    uint32_t so_number;
};
std::vector<FactLinks> fact_link_lists;  // slot s at s - 1

size_t link_room(uint32_t count) {
    return std::bit_ceil(size_t{count});
}

// A link list holding copies of the `count` numbers at `entries`, with the room
// add_link expects; null when `count` is 0.
FactNumber* make_link_list(const FactNumber* entries, uint32_t count) {
    if (count == 0) return nullptr;
    auto* list = static_cast<FactNumber*>(
        allocate_or_end(link_room(count) * sizeof(FactNumber), "the links of the facts"));
    std::memcpy(list, entries, size_t{count} * sizeof(FactNumber));
    return list;
}

FactLinks& links_of(ObjectNode* object) {
    if (object->link_lists == LinkListSlot{}) {
        fact_link_lists.push_back(FactLinks{nullptr, nullptr, 0, 0});
        object->link_lists = LinkListSlot{static_cast<uint32_t>(fact_link_lists.size())};
    }
    return fact_link_lists[object->link_lists.value - 1];
}

void release_link_lists() {
    for (FactLinks& links : fact_link_lists) {
        std::free(links.why);
        std::free(links.so);
    }
    std::vector<FactLinks>().swap(fact_link_lists);
}
}  // namespace

LinkSpan fact_links(const ObjectNode* object, LinkList list) {
    if (object->link_lists == LinkListSlot{}) return LinkSpan{nullptr, 0};
    const FactLinks& links = fact_link_lists[object->link_lists.value - 1];
    return list == kLinkWhy ? LinkSpan{links.why, links.why_number}
                            : LinkSpan{links.so, links.so_number};
}

void add_link(ObjectNode* object, LinkList list, FactNumber number) {
    check_owner(fact_tree_owner, "add_link");
    FactLinks& links = links_of(object);
    uint32_t& count = list == kLinkWhy ? links.why_number : links.so_number;
    FactNumber*& entries = list == kLinkWhy ? links.why : links.so;
    // Full exactly when the count is a power of two (or 0): the room then doubles, so
    // a list of n links is copied about n times in all, not n * n / 2.
    if (count == 0) {
        entries = make_link_list(&number, 1);
        ++count;
        return;
    }
    if (std::has_single_bit(count)) {
        void* grown = reallocate_or_end(entries, size_t{count} * 2 * sizeof(FactNumber),
                                        "the links of the facts");
        entries = static_cast<FactNumber*>(grown);
    }
    entries[count] = number;
    ++count;
}

void set_loaded_links(ObjectNode* object, FactNumber number, const FactNumber* why,
                      uint32_t why_number, const FactNumber* so, uint32_t so_number) {
    check_owner(fact_tree_owner, "set_loaded_links");
    set_fact_number(object, number);
    // Most facts have no links: they keep no lists at all.
    if (object->link_lists == LinkListSlot{} && why_number == 0 && so_number == 0) return;
    FactLinks& links = links_of(object);
    std::free(links.why);
    std::free(links.so);
    links = FactLinks{make_link_list(why, why_number), make_link_list(so, so_number), why_number,
                      so_number};
}

void free_memory() {
    check_owner(fact_tree_owner, "free_memory");
    memory = nullptr;
    last_subject = nullptr;
    release_link_lists();
    release_all_nodes();
    clear_fact_index();
    clear_phrases();
}

void free_memory_and_all_words() {
    free_memory();
    discard_all_words();
}
