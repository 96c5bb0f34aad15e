// Word lists: the Word pool, appending, releasing, comparing, printing and writing
// phrases.
#include "word_list.h"

#include <bit>
#include <cstring>
#include <string>

#include "io/byte_sink.h"
#include "io/console.h"
#include "io/thread_ownership.h"
#include "system_memory/pool.h"

// Every Word is taken from and given back to the pool singly, in every build: under
// AddressSanitizer the pool marks released Words as free, so a use after release is
// reported. The blocks are given back only when no Word is live.
namespace {
Pool word_pool;

Word* take_word() {
    check_owner(word_pool_owner, "take_word");
    return static_cast<Word*>(pool_take(word_pool, sizeof(Word)));
}

void give_back_word(Word* word) {
    check_owner(word_pool_owner, "give_back_word");
    pool_give_back(word_pool, word, sizeof(Word));
}

// Gives the blocks back at exit, so that a leak checker sees nothing left over
// unless some Word was lost.
struct ReleaseAtExit {
    ~ReleaseAtExit() { pool_release_at_exit(word_pool); }
} release_at_exit;
}  // namespace

size_t live_word_count() {
    return word_pool.live;
}

int release_word_pool() {
    check_owner(word_pool_owner, "release_word_pool");
    if (word_pool.live != 0) return 0;
    pool_release(word_pool);
    return 1;
}

// Appending walks to the last Word. To keep long sentences linear, the tails of the
// few lists appended to most recently are remembered, keyed by their first Word.
// Every release of Words forgets them all, so a remembered tail is always live.
namespace {
struct TailCache {
    const Word* head;
    Word* tail;
};
constexpr int kTailSlots = 4;
TailCache tail_cache[kTailSlots];
int next_tail_slot = 0;

void forget_tails() {
    for (TailCache& slot : tail_cache) slot = TailCache{nullptr, nullptr};
}

Word** find_link_after_last(WordList& list) {
    if (list == nullptr) return &list;
    Word* last = nullptr;
    for (TailCache& slot : tail_cache) {
        if (slot.head == list && slot.tail != nullptr) last = slot.tail;
    }
    if (last == nullptr) last = list;
    while (last->next != nullptr) last = last->next;
    return &last->next;
}

void remember_tail(const Word* head, Word* tail) {
    for (TailCache& slot : tail_cache) {
        if (slot.head == head) {
            slot.tail = tail;
            return;
        }
    }
    tail_cache[next_tail_slot] = TailCache{head, tail};
    next_tail_slot = (next_tail_slot + 1) % kTailSlots;
}
}  // namespace

void set_word_text(Word* word, const char* text) {
    std::memset(word->text, 0, sizeof word->text);
    uint32_t hash = kWordHashStart;
    // One pass copies and hashes the text, as hash_word_text would.
    for (int i = 0; i < kWordMax && text[i] != '\0'; ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        word->text[i] = static_cast<char>(byte);
        hash = word_hash_step(hash, byte);
    }
    word->hash = hash;
}

// Gives `word`, whose text field holds its `length` bytes and NULs, its hash and no
// `next`.
static Word* finish_word(Word* word, size_t length) {
    uint32_t hash = kWordHashStart;
    for (size_t i = 0; i < length; ++i) {
        hash = word_hash_step(hash, static_cast<unsigned char>(word->text[i]));
    }
    word->hash = hash;
    word->next = nullptr;
    return word;
}

Word* make_word(const char* bytes, size_t length) {
    Word* word = take_word();
    std::memset(word->text, 0, sizeof word->text);
    std::memcpy(word->text, bytes, length);
    return finish_word(word, length);
}

Word* make_word_from_field(const char (&field)[kWordMax + 1], size_t length) {
    if constexpr (std::endian::native != std::endian::little) {
        return make_word(field, length);
    } else {
        // The field as two 8-byte and one 4-byte piece, each cleared past the word's
        // end; on a little-endian machine a piece's first byte is its lowest.
        static_assert(sizeof(Word::text) == 20, "two pieces of 8 bytes and one of 4");
        auto kept = [length](size_t from, size_t bytes) -> uint64_t {
            if (length <= from) return 0;
            size_t keep = length - from;
            return keep >= bytes ? ~uint64_t{0} >> (64 - 8 * bytes)
                                 : (uint64_t{1} << (8 * keep)) - 1;
        };
        uint64_t first, second;
        uint32_t third;
        std::memcpy(&first, field, 8);
        std::memcpy(&second, field + 8, 8);
        std::memcpy(&third, field + 16, 4);
        first &= kept(0, 8);
        second &= kept(8, 8);
        third &= static_cast<uint32_t>(kept(16, 4));
        Word* word = take_word();
        std::memcpy(word->text, &first, 8);
        std::memcpy(word->text + 8, &second, 8);
        std::memcpy(word->text + 16, &third, 4);
        return finish_word(word, length);
    }
}

void append_word(WordList& list, const char* text) {
    Word* word = take_word();
    set_word_text(word, text);
    word->next = nullptr;
    Word** link = find_link_after_last(list);
    *link = word;
    remember_tail(list, word);
}

void remove_first_word(WordList& list) {
    if (list == nullptr) return;
    forget_tails();
    Word* first = list;
    list = first->next;
    give_back_word(first);
}

WordList take_words(WordList& list) {
    // The remembered tails may be relinked anywhere now.
    if (list != nullptr) forget_tails();
    WordList chain = list;
    list = nullptr;
    return chain;
}

void free_words(WordList& list) {
    if (list != nullptr) forget_tails();
    while (list != nullptr) {
        Word* next = list->next;
        give_back_word(list);
        list = next;
    }
}

void discard_all_words() {
    check_owner(word_pool_owner, "discard_all_words");
    forget_tails();
    pool_release(word_pool);
}

void report_dropped_sentence(const char* consequence) {
    print_error("a sentence of more than " + std::to_string(kSentenceWordsMax) +
                " words was dropped" + consequence);
}

int words_equal(const Word* a, const Word* b) {
    while (a != nullptr && b != nullptr) {
        if (!same_word(a, b)) return 0;
        a = a->next;
        b = b->next;
    }
    return a == nullptr && b == nullptr ? 1 : 0;
}

int count_words(const Word* list) {
    int count = 0;
    for (; list != nullptr; list = list->next) ++count;
    return count;
}

void print_words(const Word* list) {
    for (; list != nullptr; list = list->next) {
        console_print(list->text);
        console_print("  ");
    }
}

void write_words(const Word* list, ByteSink& out) {
    for (; list != nullptr; list = list->next) {
        out.append_field_line(list->text);
    }
}
