// Phrase table: every distinct phrase of the fact tree, stored once as the bytes of
// its words together with its hash and its loose form, and named by a Phrase. The
// tree's nodes hold Phrases instead of Words of their own, so a phrase said of many
// facts costs its bytes once, and two stored phrases are equal exactly when their
// Phrases are. Phrases are only added; free_memory empties the table with the tree.
//
// The table's owner alone stores phrases and looks them up by their words; which
// thread that is, and what the others may read meanwhile, is written in
// io/thread_ownership.h. A phrase's record never changes or moves once it is stored.
#pragma once

#include <cstdint>
#include <cstring>

#include "words/phrase_match.h"
#include "words/word_list.h"

struct ByteSink;

// A phrase of the table. Id 0 names no phrase; every other id stays valid, and names
// the same words, until the table is emptied.
struct Phrase {
    uint32_t id = 0;
};
inline bool operator==(Phrase a, Phrase b) {
    return a.id == b.id;
}
inline bool operator!=(Phrase a, Phrase b) {
    return a.id != b.id;
}

// The words of a stored phrase: `size` bytes at `bytes`, each word's text followed by
// a NUL; the empty phrase has none. The bytes stay where they are until the table is
// emptied.
struct PhraseText {
    const char* bytes;
    uint32_t size;
};
PhraseText phrase_bytes(Phrase phrase);

// Starts fetching the phrase's bytes. Changes nothing.
void prefetch_phrase(Phrase phrase);

// Calls visit(text) with each word of the phrase in order, as a NUL-terminated text.
template <typename Visit>
void for_each_word(Phrase phrase, Visit visit) {
    PhraseText text = phrase_bytes(phrase);
    const char* end = text.bytes + text.size;
    for (const char* word = text.bytes; word < end; word += std::strlen(word) + 1) visit(word);
}

// The hashes by which the table finds the words of a list. Working them out starts
// fetching the table memory that a lookup of the words reads, so that the lookups of
// a fact's three phrases can wait for memory at once rather than one by one.
struct PhraseKey {
    uint32_t exact;   // phrase_hash of the phrase of the words
    uint32_t likely;  // the stored phrase these words likely are, once looked ahead; or 0
};
PhraseKey phrase_key(const Word* words);
// The key of words whose phrase_hash is `exact` (phrase_hash_of_words), worked out
// earlier; starts fetching as phrase_key does.
PhraseKey phrase_key(uint32_t exact);

// The phrase_hash that the phrase of these words has or would have. Reads the words
// alone, never the table, so any thread may work it out while another stores.
uint32_t phrase_hash_of_words(const Word* words);

// The phrase_hash of the loose form of the words of `words`. Reads the words alone,
// as phrase_hash_of_words does.
uint32_t loose_hash(const Word* words);

// Reads the memory that phrase_key started to fetch for `key`, and starts fetching
// the record of the phrase found there, which intern_phrase will read first.
void look_ahead(PhraseKey& key);

// The stored phrase of the words of `words`, which is stored first when it is new
// (with its loose form); `key` is phrase_key(words). Changes nothing of `words`.
// Never fails: when the system has no memory left it spends a reading's reserve or
// ends the run (system_memory/out_of_memory.h); the table of ids may then stay as large as it
// is, fuller than usual, while it has room.
Phrase intern_phrase(const Word* words, const PhraseKey& key);
Phrase intern_phrase(const Word* words);

// The stored phrase of the words of `words`; none when the table does not hold it.
Phrase find_phrase(const Word* words);

// The hash of a stored phrase: the `exact` of the phrase_key of its words, and the
// `loose` of theirs for a loose form.
uint32_t phrase_hash(Phrase phrase);

// A stored phrase's words without its filler words (words/phrase_match.h), itself a
// stored phrase, which is its own loose form. Two stored phrases compare exactly or
// loosely exactly when their loose forms are the same phrase.
Phrase loose_form(Phrase phrase);

// A phrase asked about, which the table may not hold: the stored phrase equal to it
// and the stored phrase of its loose form, each none when not stored. A stored
// phrase compares with the asked words as compare_phrase says.
struct AskedPhrase {
    Phrase exact;
    Phrase loose;
};
AskedPhrase ask_phrase(const Word* words);
// ask_phrase for each of `count` lists at once, so that their lookups wait for
// memory together rather than one by one.
void ask_phrases(const Word* const* lists, AskedPhrase* asked, int count);
PhraseMatch compare_phrase(Phrase stored, const AskedPhrase& asked);

// Whether a stored phrase matches an asked one exactly or loosely; only a phrase
// that is not the asked one is read.
inline bool phrase_matches(Phrase stored, const AskedPhrase& asked) {
    if (asked.exact.id != 0 && stored == asked.exact) return true;
    return asked.loose.id != 0 && loose_form(stored) == asked.loose;
}

// The number of a loose form (a phrase that is its own loose form) among the loose
// forms, counted from 1 in the order they were stored, so that a user of the table
// can keep something for each loose form in an array of its own.
uint32_t loose_form_number(Phrase loose);

// A new list of Words holding the phrase's words, which the caller owns.
WordList phrase_words(Phrase phrase);

// Whether the phrase has at most `most` words; reads no further than that.
bool has_at_most_words(Phrase phrase, int most);

// Writes each word followed by two spaces to the console, as print_words does.
void print_phrase(Phrase phrase);

// Appends each word followed by "\n" to `out`, as write_words does.
void write_phrase(Phrase phrase, ByteSink& out);

// Number of phrases stored, loose forms included.
uint32_t phrase_count();

// Forgets every phrase and gives their memory back; every Phrase dangles afterwards.
void clear_phrases();
