// Id table: a map from nonzero 32-bit keys (phrase ids, word hashes) to 32-bit
// values, open addressing with linear probing, at most 70% full, so that the tables
// the English reading keeps cost eight bytes an entry and a probe or two a lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IdTable {
  public:
    // The value of `key`, or null when it has none. Valid until the next insert.
    uint32_t* find(uint32_t key);
    // The value of `key`, set to `start` when the key is new.
    uint32_t& insert(uint32_t key, uint32_t start);
    size_t size() const { return count_; }
    void clear();

  private:
    struct Slot {
        uint32_t key;  // 0: free
        uint32_t value;
    };
    std::vector<Slot> slots_;
    size_t count_ = 0;
};
