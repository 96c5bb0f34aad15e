// Reading pipeline: what a fact of a text carries on its way into the tree. Its
// phrases' hashes are worked out from its words (fact_hashes), its phrases are
// stored by the thread that owns the phrase table (StoredPhrases), and the tree's
// thread starts fetching what storing it will read (prefetch_fact, prefetch_fact_nodes)
// before it stores it (insert_phrases, fact_tree.h). Which thread owns what on the way:
// io/thread_ownership.h.
#pragma once

#include <cstdint>

#include "memory/fact_tree.h"
#include "memory/phrase_table.h"
#include "words/word_list.h"

// The hashes that a fact's lookups start from. fact_hashes reads the words alone, so
// any thread may work them out while another stores facts.
struct FactHashes {
    uint32_t subject;  // phrase_hash_of_words of each phrase
    uint32_t verb;
    uint32_t object;
    uint32_t verb_loose;  // loose_hash of the verb phrase's words
};
FactHashes fact_hashes(const Word* subject, const Word* verb, const Word* object);

// A fact whose phrases are stored already, as the phrase-storing thread hands it
// over (store_fact_phrases): intern_phrase of its subject, verb and object words,
// fact_hashes of them, and the loose_form_number of the subject's loose form, which
// the thread that stores phrases reads where the tree's thread would wait for it.
struct StoredPhrases {
    FactPhrases phrases;
    FactHashes hashes;
    uint32_t subject_loose;
};

// Stores the phrases of a fact's words and gives what the tree's thread needs of
// them; `keys` are phrase_key of their hashes, looked ahead. For the thread that
// owns the phrase table.
void store_fact_phrases(const Word* subject, const Word* verb, const Word* object,
                        PhraseKey (&keys)[3], StoredPhrases& stored);

// Starts fetching what storing the fact will read first: its slots in the tree's
// index and the records of its phrases. Changes nothing. For a fact ahead of the one
// being stored.
void prefetch_fact(const StoredPhrases& fact);

// Reads the index slots that prefetch_fact started to fetch and starts fetching the
// nodes they name. Changes nothing. For the fact about to be stored with
// insert_phrases, which of the phrase table reads only the records of its phrases
// and of their loose forms.
void prefetch_fact_nodes(const StoredPhrases& fact);
