// Word lists: appending, releasing, comparing, printing and writing phrases.
#include "word_list.h"

#include <cstdlib>
#include <cstring>

#include "io/console.h"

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

void append_word(WordList& list, const char* text) {
    Word* word = static_cast<Word*>(std::malloc(sizeof(Word)));
    if (word == nullptr) std::abort();  // out of memory: nothing sensible is left to do
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kWordMax)) length = kWordMax;
    std::memcpy(word->text, text, length);
    word->text[length] = '\0';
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
    std::free(first);
}

void free_words(WordList& list) {
    if (list != nullptr) forget_tails();
    while (list != nullptr) {
        Word* next = list->next;
        std::free(list);
        list = next;
    }
}

int words_equal(const Word* a, const Word* b) {
    while (a != nullptr && b != nullptr) {
        if (std::strcmp(a->text, b->text) != 0) return 0;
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
        out.append(list->text);
        out.append("\n");
    }
}
