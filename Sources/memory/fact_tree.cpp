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
#include "memory/node_store.h"

SubjectNode* memory = nullptr;
uint32_t next_number = 0;

namespace {
// Last subject of `memory`, kept so that appending a subject does not walk the list.
SubjectNode* last_subject = nullptr;

// A new node of `phrase`, linked at the tail of its list and entered in the index.
SubjectNode* make_subject(Phrase phrase) {
    SubjectNode* node = new_subject_node();
    start_index_part(node);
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
    start_index_part(node);
    node->phrase = phrase;
    node->type = type;
    node->time = time;
    uint32_t& last = index_of(subject).last_verb;
    if (last == 0) {
        subject->verbs = node;
    } else {
        verb_at(last)->next = node;
    }
    last = node_id(node);
    index_verb(node, subject);
    return node;
}

ObjectNode* make_object(Phrase phrase, VerbNode* verb, int32_t good) {
    ObjectNode* node = new_object_node();
    start_index_part(node);
    node->phrase = phrase;
    node->good = good;
    uint32_t& last = index_of(verb).last_object;
    if (last == 0) {
        verb->objects = node;
    } else {
        object_at(last)->next = node;
    }
    last = node_id(node);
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
// Releases a list insert_fact took over; a fact of insert_fact_phrases has no lists.
void take_over(WordList& words, bool release) {
    if (release) free_words(words);
}

// The steps of insertion below a known subject, for the phrases of `verb` and
// `object`; `verb` is read only when `fact.verb` is null.
InsertResult insert_below_subject(FactRef& fact, Phrase verb_phrase, WordList& verb,
                                  Phrase object_phrase, WordList& object, int32_t type,
                                  int32_t time, int32_t good, bool release) {
    if (fact.verb == nullptr) {
        fact.verb = lookup_verb(fact.subject, verb_phrase);
        if (fact.verb == nullptr) {
            // A new parent has no children: its child is new too.
            fact.verb = make_verb(verb_phrase, fact.subject, type, time);
            fact.object = make_object(object_phrase, fact.verb, good);
            take_over(verb, release);
            take_over(object, release);
            return kNewVerb;
        }
    }
    fact.object = lookup_object(fact.verb, object_phrase);
    if (fact.object == nullptr) {
        fact.object = make_object(object_phrase, fact.verb, good);
        take_over(object, release);
        return kNewObject;
    }
    return kFactKnown;
}

// The steps of insertion once the phrases are stored.
InsertResult insert_interned(Phrase subject_phrase, WordList& subject, Phrase verb_phrase,
                             WordList& verb, Phrase object_phrase, WordList& object, FactRef& fact,
                             int32_t type, int32_t time, int32_t good, bool release) {
    fact = FactRef{lookup_subject(subject_phrase), nullptr, nullptr};
    if (fact.subject == nullptr) {
        fact.subject = make_subject(subject_phrase);
        fact.verb = make_verb(verb_phrase, fact.subject, type, time);
        fact.object = make_object(object_phrase, fact.verb, good);
        take_over(subject, release);
        take_over(verb, release);
        take_over(object, release);
        return kNewSubject;
    }
    return insert_below_subject(fact, verb_phrase, verb, object_phrase, object, type, time, good,
                                release);
}

InsertResult insert_keyed(WordList& subject, WordList& verb, WordList& object, FactKeys keys,
                          FactRef& fact, int32_t type, int32_t time, int32_t good) {
    look_ahead(keys.subject);
    look_ahead(keys.verb);
    look_ahead(keys.object);
    prefetch_lookup_nodes(keys);
    Phrase subject_phrase = intern_phrase(subject, keys.subject);
    prefetch_subject_lookup(subject_phrase);
    Phrase verb_phrase = intern_phrase(verb, keys.verb);
    Phrase object_phrase = intern_phrase(object, keys.object);
    return insert_interned(subject_phrase, subject, verb_phrase, verb, object_phrase, object, fact,
                           type, time, good, true);
}

FactKeys tree_keys(const FactHashes& hashes) {
    return FactKeys{PhraseKey{hashes.subject, 0}, PhraseKey{hashes.verb, 0},
                    PhraseKey{hashes.object, 0}, hashes.verb_loose};
}
}  // namespace

FactHashes fact_hashes(const Word* subject, const Word* verb, const Word* object) {
    return FactHashes{phrase_hash_of_words(subject), phrase_hash_of_words(verb),
                      phrase_hash_of_words(object), loose_hash(verb)};
}

namespace {
// The keys of a fact of these phrases; starts fetching what the fact's lookups will
// read first. Changes nothing.
FactKeys fact_keys(const Word* subject, const Word* verb, const Word* object) {
    FactHashes hashes = fact_hashes(subject, verb, object);
    // Every lookup's first read is started before any of them waits for its own.
    FactKeys keys{phrase_key(hashes.subject), phrase_key(hashes.verb), phrase_key(hashes.object),
                  hashes.verb_loose};
    prefetch_lookups(keys);
    return keys;
}
}  // namespace

void prefetch_fact(const StoredPhrases& phrases) {
    prefetch_lookups(tree_keys(phrases.hashes));
    // Their loose forms and hashes are read first; the phrase-storing thread wrote
    // them last, so they are seldom in this thread's cache.
    prefetch_phrase(phrases.subject);
    prefetch_phrase(phrases.verb);
    prefetch_phrase(phrases.object);
}

InsertResult insert_fact(WordList& subject, WordList& verb, WordList& object, FactRef& fact,
                         int32_t type, int32_t time, int32_t good) {
    check_owner(fact_tree_owner, "insert_fact");
    return insert_keyed(subject, verb, object, fact_keys(subject, verb, object), fact, type, time,
                        good);
}

InsertResult insert_fact_phrases(const StoredPhrases& phrases, FactRef& fact, int32_t type,
                                 int32_t time, int32_t good) {
    check_owner(fact_tree_owner, "insert_fact_phrases");
    prefetch_lookup_nodes(tree_keys(phrases.hashes));
    prefetch_subject_lookup(phrases.subject);
    WordList none = nullptr;
    return insert_interned(phrases.subject, none, phrases.verb, none, phrases.object, none, fact,
                           type, time, good, false);
}

InsertResult insert_fact_under(FactRef& fact, WordList& verb, WordList& object, int32_t type,
                               int32_t time, int32_t good) {
    check_owner(fact_tree_owner, "insert_fact_under");
    Phrase verb_phrase = fact.verb == nullptr ? intern_phrase(verb) : Phrase{};
    return insert_below_subject(fact, verb_phrase, verb, intern_phrase(object), object, type, time,
                                good, true);
}

void prepare_recall() {
    check_owner(fact_tree_owner, "prepare_recall");
    group_new_objects();
}

void number_fact(ObjectNode* object) {
    check_owner(fact_tree_owner, "number_fact");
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
    check_owner(fact_tree_owner, "set_fact_number");
    uint32_t old_number = object->number;
    object->number = number;
    index_number(object, old_number);
}

namespace {
// The why and so lists of the facts that have any, each an array with room for the
// least power of two not below its count, so that add_link can grow it by doubling.
struct FactLinks {
    uint32_t* why;
    uint32_t* so;
    uint32_t why_number;
    uint32_t so_number;
};
std::vector<FactLinks> fact_link_lists;  // an object's `link_lists` less 1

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
    return list;
}

FactLinks& links_of(ObjectNode* object) {
    if (object->link_lists == 0) {
        fact_link_lists.push_back(FactLinks{nullptr, nullptr, 0, 0});
        object->link_lists = static_cast<uint32_t>(fact_link_lists.size());
    }
    return fact_link_lists[object->link_lists - 1];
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
    if (object->link_lists == 0) return LinkSpan{nullptr, 0};
    const FactLinks& links = fact_link_lists[object->link_lists - 1];
    return list == kLinkWhy ? LinkSpan{links.why, links.why_number}
                            : LinkSpan{links.so, links.so_number};
}

void add_link(ObjectNode* object, LinkList list, uint32_t number) {
    check_owner(fact_tree_owner, "add_link");
    FactLinks& links = links_of(object);
    uint32_t& count = list == kLinkWhy ? links.why_number : links.so_number;
    uint32_t*& entries = list == kLinkWhy ? links.why : links.so;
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
    check_owner(fact_tree_owner, "set_loaded_links");
    set_fact_number(object, number);
    // Most facts have no links: they keep no lists at all.
    if (object->link_lists == 0 && why_number == 0 && so_number == 0) return;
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
