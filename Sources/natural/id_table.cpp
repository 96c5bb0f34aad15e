// Id table: probing and growing.
#include "id_table.h"

namespace {
size_t home_of(uint32_t key, size_t mask) {
    // Masking picks a slot only because the slot count is a power of two, 64 doubled on each
    // growth.
    return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
}  // namespace

uint32_t* IdTable::find(uint32_t key) {
    if (slots_.empty()) return nullptr;
    size_t mask = slots_.size() - 1;
    // The probe needs a free slot to end on, which the fill limit in insert guarantees.
    for (size_t i = home_of(key, mask); slots_[i].key != 0; i = (i + 1) & mask) {
        if (slots_[i].key == key) return &slots_[i].value;
    }
    return nullptr;
}

uint32_t& IdTable::insert(uint32_t key, uint32_t start) {
    // Tested before the key is looked up, so even a key already present can trigger growth: with
    // 64 slots and 44 entries, 450 > 448 doubles the table.
    if ((count_ + 1) * 10 > slots_.size() * 7) {
        std::vector<Slot> grown(slots_.empty() ? 64 : slots_.size() * 2, Slot{0, 0});
        size_t mask = grown.size() - 1;
        for (const Slot& slot : slots_) {
            if (slot.key == 0) continue;
            size_t i = home_of(slot.key, mask);
            while (grown[i].key != 0) i = (i + 1) & mask;
            grown[i] = slot;
        }
        slots_.swap(grown);
    }
    size_t mask = slots_.size() - 1;
    size_t i = home_of(key, mask);
    while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask;
    if (slots_[i].key == 0) {
        slots_[i] = Slot{key, start};
        ++count_;
    }
    return slots_[i].value;
}

void IdTable::clear() {
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<Slot>().swap(slots_);
    count_ = 0;
}
