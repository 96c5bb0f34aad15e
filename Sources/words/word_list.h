// Word lists: the singly linked phrase that carries every sentence, key and fact
// part. A list owns its Words; appending copies the text into a new Word. Words come
// from a pool of large blocks (system_memory/pool.h), so a Word costs its 32 bytes
// and no allocator header; under AddressSanitizer a use of a released Word is
// reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Longest word a Word holds, in bytes; its text field keeps one more for the NUL.
constexpr int kWordMax = 19;

// The most words a sentence (typed, taught or read from a text) may hold, so that no
// input, however long its sentences, needs more than a bounded amount of memory.
constexpr size_t kSentenceWordsMax = 1000000;

// The cap of kSentenceWordsMax words on one sentence, for every kind of sentence: a
// word past it is left out, and the sentence counts as too long (`cut`) until the
// cap is started again for the next sentence.
struct SentenceCap {
    size_t words = 0;  // words held since the start
    bool cut = false;  // a word was left out since the start

    void start() { *this = SentenceCap{}; }
    // Whether the sentence may hold one more word; counts it when it may.
    bool admit() {
        if (words >= kSentenceWordsMax) {
            cut = true;
            return false;
        }
        ++words;
        return true;
    }
};

// The line on standard error that says a sentence of more than kSentenceWordsMax
// words was dropped, with `consequence` (", and nothing was taught") at its end.
void report_dropped_sentence(const char* consequence = "");

struct Word {
    char text[kWordMax + 1];  // the word's bytes, NUL-terminated and NUL-filled
    uint32_t hash;            // hash_word_text(text), kept by whoever writes `text`
    Word* next;               // the following Word, or null at the last one
};
static_assert(sizeof(Word) == 32, "the hash fills what would be padding");

// The hash a Word keeps of its text (FNV-1a): the same text always gives the same
// number, so tables of words and phrases need not read the text again. A Word's
// hash starts at kWordHashStart and takes one word_hash_step per byte it keeps.
constexpr uint32_t kWordHashStart = 2166136261u;
constexpr uint32_t word_hash_step(uint32_t hash, unsigned char byte) {
    return (hash ^ byte) * 16777619u;
}
// The hash of the text a Word holds for `text`, which is cut at kWordMax bytes.
constexpr uint32_t hash_word_text(const char* text) {
    uint32_t hash = kWordHashStart;
    for (int i = 0; i < kWordMax && text[i] != '\0'; ++i) {
        hash = word_hash_step(hash, static_cast<unsigned char>(text[i]));
    }
    return hash;
}

// The first Word of a chain; null is the empty phrase.
using WordList = Word*;

// Whether two Words hold the same text: their hashes, then their whole text fields
// (NUL-filled, so equal texts have equal fields), compared without a call.
inline bool same_word(const Word* a, const Word* b) {
    return a->hash == b->hash && std::memcmp(a->text, b->text, sizeof a->text) == 0;
}

// Links a new Word holding a copy of `text` after the last Word of `list`. The
// text must have at most kWordMax bytes; longer texts are cut at kWordMax bytes.
void append_word(WordList& list, const char* text);

// A new Word in no list, holding the `length` bytes at `bytes` (at most kWordMax,
// none of them NUL), NUL-filled, with its hash and no `next`: the Word that
// append_word would link for the same text. The list it is linked into owns it.
Word* make_word(const char* bytes, size_t length);
// The same for a field of kWordMax + 1 bytes whose first `length` bytes are the
// word; the bytes after them may hold anything. Copies the field in a few wide moves.
Word* make_word_from_field(const char (&field)[kWordMax + 1], size_t length);

// Links `count` Word values that stand one after another, in order, into a chain and
// gives its first Word, or null for none. The chain owns nothing: it lives as long as
// the storage of the values, and must not be given to free_words.
inline Word* link_word_values(Word* values, size_t count) {
    if (count == 0) return nullptr;
    for (size_t i = 0; i + 1 < count; ++i) values[i].next = &values[i + 1];
    values[count - 1].next = nullptr;
    return values;
}

// Replaces the Word's text, cut at kWordMax bytes and NUL-filled, and its hash.
void set_word_text(Word* word, const char* text);

// Takes the first Word off the list and releases it; nothing happens to an empty list.
void remove_first_word(WordList& list);

// Hands the whole chain of `list` to the caller, who owns its Words from then on
// and may relink them into other lists; `list` is empty afterwards.
WordList take_words(WordList& list);

// Releases every Word, first to last, without recursion; `list` is empty afterwards.
void free_words(WordList& list);

// Number of Words taken and not yet released, in every list together.
size_t live_word_count();

// Gives the pool's blocks back to the system when no Word is in use, and gives 1;
// gives 0 and keeps them while Words are live. The blocks are also given back at exit.
int release_word_pool();

// Drops every live Word at once with the pool's blocks, walking no list;
// live_word_count() is 0 afterwards and the pool works again. Every list that still
// points at a Word dangles: call it only when the last holders of Words are being
// dropped.
void discard_all_words();

// 1 when both lists hold the same texts in the same order, byte for byte; else 0.
int words_equal(const Word* a, const Word* b);

// Number of Words in the list.
int count_words(const Word* list);

// Writes each word followed by two spaces to the console; never ends the line.
void print_words(const Word* list);

// Appends each word followed by "\n" to `out`: the layout of the data files.
void write_words(const Word* list, struct ByteSink& out);
