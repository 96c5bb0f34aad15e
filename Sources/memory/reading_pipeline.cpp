// Reading pipeline: the hashes of a fact's words, and the two stages of fetching
// ahead that let the tree's thread store a text's facts without waiting for memory
// one read at a time.
#include "reading_pipeline.h"

#include "memory/fact_index.h"

namespace {
FactKeys keys_of(const FactHashes& hashes) {
    return FactKeys{PhraseKey{hashes.subject, 0}, PhraseKey{hashes.verb, 0},
                    PhraseKey{hashes.object, 0}, hashes.verb_loose};
}
}  // namespace

FactHashes fact_hashes(const Word* subject, const Word* verb, const Word* object) {
    return FactHashes{phrase_hash_of_words(subject), phrase_hash_of_words(verb),
                      phrase_hash_of_words(object), loose_hash(verb)};
}

void store_fact_phrases(const Word* subject, const Word* verb, const Word* object,
                        PhraseKey (&keys)[3], StoredPhrases& stored) {
    for (PhraseKey& key : keys) look_ahead(key);
    stored.phrases = FactPhrases{intern_phrase(subject, keys[0]), intern_phrase(verb, keys[1]),
                                 intern_phrase(object, keys[2])};
    stored.subject_loose = loose_form_number(loose_form(stored.phrases.subject));
}

void prefetch_fact(const StoredPhrases& fact) {
    prefetch_lookups(keys_of(fact.hashes));
    prefetch_subject_lookup(fact.subject_loose);
    // Their loose forms and hashes are read first; the phrase-storing thread wrote
    // them last, so they are seldom in this thread's cache.
    prefetch_phrase(fact.phrases.subject);
    prefetch_phrase(fact.phrases.verb);
    prefetch_phrase(fact.phrases.object);
}

void prefetch_fact_nodes(const StoredPhrases& fact) {
    prefetch_lookup_nodes(keys_of(fact.hashes));
    prefetch_subject_node(fact.subject_loose);
}
