// Stored verbs: a table from verb phrase to its shape, and one from the hash of a
// base form to the phrases whose last verb has it, chained through the entries of `links`.
#include "stored_verbs.h"

#include <algorithm>

#include "memory/fact_search.h"
#include "natural/id_table.h"

namespace {
struct StoredVerb {
    Phrase phrase;
    VerbShape shape;
};

// An entry of a base form's chain: a stored verb and the entry after it.
struct BaseLink {
    uint32_t verb;  // index in `verbs`
    uint32_t next;  // index in `links` plus 1; 0 ends the chain
};

std::vector<StoredVerb> verbs;
std::vector<BaseLink> links;
IdTable verb_of_phrase;  // phrase id -> index in `verbs`
IdTable chain_of_base;   // hash of a base form -> first entry in `links` plus 1
uint32_t verb_nodes_seen = 0;

uint32_t base_key(const char* base) {
    uint32_t hash = hash_word_text(base);
    return hash != 0 ? hash : 1;
}

void take_in(Phrase phrase) {
    if (verb_of_phrase.find(phrase.id) != nullptr) return;
    auto index = static_cast<uint32_t>(verbs.size());
    verb_of_phrase.insert(phrase.id, index);
    verbs.push_back(StoredVerb{phrase, {}});
    shape_of_phrase(phrase, verbs.back().shape);
    const VerbShape& shape = verbs.back().shape;
    if (shape.count == 0) return;
    const VerbSlot& last = shape.slot[shape.count - 1];
    for (int i = 0; i < last.count; ++i) {
        uint32_t& head = chain_of_base.insert(base_key(last.base[i]), 0);
        links.push_back(BaseLink{index, head});
        head = static_cast<uint32_t>(links.size());
    }
}
}  // namespace

void update_stored_verbs() {
    if (verb_nodes_seen > verb_nodes_made()) forget_stored_verbs();
    static std::vector<Phrase> batch;
    for (;;) {
        batch.clear();
        new_verb_phrases(verb_nodes_seen, 4096, batch);
        if (batch.empty()) break;
        Phrase last{};
        for (Phrase phrase : batch) {
            if (phrase != last) take_in(phrase);  // a run of one phrase costs one lookup
            last = phrase;
        }
    }
}

const VerbShape* stored_verb_shape(Phrase verb) {
    uint32_t* index = verb_of_phrase.find(verb.id);
    return index != nullptr ? &verbs[*index].shape : nullptr;
}

void stored_verbs_ending_in(const VerbSlot& main, std::vector<Phrase>& out) {
    size_t first = out.size();
    for (int i = 0; i < main.count; ++i) {
        uint32_t* head = chain_of_base.find(base_key(main.base[i]));
        for (uint32_t link = head != nullptr ? *head : 0; link != 0; link = links[link - 1].next) {
            const StoredVerb& verb = verbs[links[link - 1].verb];
            const VerbShape& shape = verb.shape;
            if (slots_meet(shape.slot[shape.count - 1], main)) out.push_back(verb.phrase);
        }
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](Phrase a, Phrase b) { return a.id < b.id; });
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
}

void forget_stored_verbs() {
    std::vector<StoredVerb>().swap(verbs);
    std::vector<BaseLink>().swap(links);
    verb_of_phrase.clear();
    chain_of_base.clear();
    verb_nodes_seen = 0;
}
