// Object words: postings of loose object phrases, chained per word hash, with the
// count of each word's postings so that a lookup walks the shortest chain of the
// asked words. A bitmap over phrase ids tells the loose forms taken in already.
#include "object_words.h"

#include "memory/fact_search.h"
#include "natural/id_table.h"

namespace {
struct Posting {
    uint32_t phrase;  // a loose form of an object
    uint32_t next;    // index in `postings` plus 1; 0 ends the chain
};

struct Chain {
    uint32_t head;   // index in `postings` plus 1
    uint32_t count;  // postings in it
};

std::vector<Posting> postings;
std::vector<Chain> chains;
IdTable chain_of_word;  // unit hash -> index in `chains`
std::vector<uint64_t> phrases_taken;
uint32_t objects_seen = 0;

uint32_t word_key(const PhraseUnit& unit) {
    uint32_t hash = unit_hash(unit);
    return hash != 0 ? hash : 1;
}

bool taken(uint32_t id) {
    return id / 64 < phrases_taken.size() && (phrases_taken[id / 64] >> (id % 64) & 1) != 0;
}

void take_in(Phrase loose) {
    if (loose.id == 0 || taken(loose.id)) return;
    if (loose.id / 64 >= phrases_taken.size()) phrases_taken.resize(loose.id / 64 + 1024, 0);
    phrases_taken[loose.id / 64] |= uint64_t{1} << (loose.id % 64);
    PhraseUnits units;
    units_of_phrase(loose, units);
    // A phrase of one word holds only that word, which the index of the tree finds.
    if (units.count < 2) return;
    for (int i = 0; i < units.count; ++i) {
        if (units.unit[i].possessive == Possessive::pronoun) continue;  // meets every possessive
        bool again = false;  // a word twice in one phrase is posted once
        for (int j = 0; j < i && !again; ++j)
            again = unit_hash(units.unit[j]) == unit_hash(units.unit[i]);
        if (again) continue;
        uint32_t& chain = chain_of_word.insert(word_key(units.unit[i]), UINT32_MAX);
        if (chain == UINT32_MAX) {
            chain = static_cast<uint32_t>(chains.size());
            chains.push_back(Chain{0, 0});
        }
        Chain& words = chains[chain];
        postings.push_back(Posting{loose.id, words.head});
        words.head = static_cast<uint32_t>(postings.size());
        ++words.count;
    }
}
}  // namespace

void update_object_words() {
    if (objects_seen > object_nodes_made()) forget_object_words();
    static std::vector<Phrase> batch;
    for (;;) {
        batch.clear();
        new_object_loose_forms(objects_seen, 4096, batch);
        if (batch.empty()) break;
        for (Phrase loose : batch) take_in(loose);
    }
}

void objects_holding(const PhraseUnits& asked, std::vector<Phrase>& out) {
    const Chain* shortest = nullptr;
    for (int i = 0; i < asked.count; ++i) {
        if (asked.unit[i].possessive == Possessive::pronoun) continue;
        uint32_t* chain = chain_of_word.find(word_key(asked.unit[i]));
        if (chain == nullptr) return;  // a word no object holds
        if (shortest == nullptr || chains[*chain].count < shortest->count)
            shortest = &chains[*chain];
    }
    if (shortest == nullptr) return;
    PhraseUnits units;
    for (uint32_t at = shortest->head; at != 0; at = postings[at - 1].next) {
        Phrase phrase{postings[at - 1].phrase};
        units_of_phrase(phrase, units);
        if (units_contain(units, asked)) out.push_back(phrase);
    }
}

void forget_object_words() {
    std::vector<Posting>().swap(postings);
    std::vector<Chain>().swap(chains);
    chain_of_word.clear();
    std::vector<uint64_t>().swap(phrases_taken);
    objects_seen = 0;
}
