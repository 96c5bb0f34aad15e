// Phrase table: records of phrases in chunks of 64 KiB, and an open-addressing table
// of their ids in buckets of one cache line (linear probing from bucket to bucket, a
// power of two of them, at most 80% full); beside each id its bucket keeps a byte of
// its hash, so that a probe reads one line and a record only when that byte agrees.
// A record is a header (hash, loose form, number among the loose forms, size) and the
// phrase's bytes;
// a phrase's id is where its record stands, in 4-byte units: a chunk's number and the
// unit within it.
#include "phrase_table.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "io/byte_sink.h"
#include "io/console.h"
#include "io/thread_ownership.h"
#include "memory/hash_mix.h"
#include "system_memory/large_array.h"
#include "system_memory/out_of_memory.h"
#include "system_memory/pool.h"
#include "system_memory/prefetch.h"

namespace {
struct Record {
    uint32_t hash;          // of its words in order (phrase_hash)
    uint32_t loose;         // id of its loose form; its own id when it has no filler word
    uint32_t loose_number;  // a loose form's loose_form_number; 0 for any other phrase
    uint32_t size;          // bytes of its words, each followed by a NUL; they follow the header
};
static_assert(sizeof(Record) % sizeof(uint32_t) == 0 && alignof(Record) == sizeof(uint32_t));

// A chunk holds records of up to kChunkUnits units; a larger record (a phrase of
// thousands of words) has a chunk of its own, taken from the system.
constexpr unsigned kUnitBits = 14;
constexpr uint32_t kUnitMask = (uint32_t{1} << kUnitBits) - 1;
constexpr uint32_t kChunkUnits = kPoolBlockBytes / sizeof(uint32_t);
static_assert(kChunkUnits <= kUnitMask + 1, "a unit's place fits its bits");
constexpr size_t kMostChunks = size_t{1} << (32 - kUnitBits);

Pool chunk_pool;  // the phrase table owner's, as the table is
// Chunk number -> its first unit, for every chunk there can be: the array never
// moves, so a thread that reads records it was handed may do so while another adds
// records (and chunks). Its pages are given by the system as they are first used.
uint32_t** chunks = nullptr;
uint32_t chunk_count = 0;
std::vector<void*> own_chunks;        // the chunks taken from the system, to release
uint32_t current_chunk = 0;           // the pooled chunk that new records go to
uint32_t current_used = kChunkUnits;  // its units handed out: full before the first record
uint32_t records = 0;
uint32_t loose_forms = 0;

// The id table. A bucket's slots fill from the first on, and a probe goes on to the
// next bucket only past a full one, so a free slot ends every probe.
constexpr int kBucketSlots = 12;
constexpr uint8_t kFree = 0;
struct alignas(64) Bucket {
    uint8_t tags[kBucketSlots];  // a byte of each slot's hash; kFree for a free slot
    uint32_t ids[kBucketSlots];
};
static_assert(sizeof(Bucket) == 64, "a bucket is one cache line");
using BucketArray = LargeArray<Bucket>;
BucketArray buckets;

Record* record_of(uint32_t id) {
    return std::launder(reinterpret_cast<Record*>(chunks[id >> kUnitBits] + (id & kUnitMask)));
}

const char* bytes_of(const Record* record) {
    return reinterpret_cast<const char*>(record + 1);
}

uint8_t tag_of(uint32_t hash) {
    uint8_t tag = static_cast<uint8_t>(hash >> 24);  // bits that pick no bucket
    return tag == kFree ? 1 : tag;
}

// The hash of a list of words, or with `loose` set of those of them that are no
// filler words, which is the hash of the loose form; so a phrase without filler
// words hashes as its loose form does. One multiplication a word, and a thorough mix
// at the end.
uint32_t hash_words(const Word* words, bool loose) {
    uint64_t hash = 0x243f6a8885a308d3ull;
    for (const Word* word = words; word != nullptr; word = word->next) {
        if (loose && is_filler_word(word)) continue;
        hash = (hash + word->hash) * 0x9E3779B97F4A7C15ull;
    }
    return static_cast<uint32_t>(mix_bits(hash));
}

bool has_filler_word(const Word* words) {
    for (const Word* word = words; word != nullptr; word = word->next) {
        if (is_filler_word(word)) return true;
    }
    return false;
}

// Whether the record holds the words of `words`, or with `loose` set those of its
// words that are no filler words.
bool holds(const Record* record, const Word* words, bool loose) {
    const char* bytes = bytes_of(record);
    uint32_t at = 0;
    for (const Word* word = words; word != nullptr; word = word->next) {
        if (loose && is_filler_word(word)) continue;
        size_t length = std::strlen(word->text) + 1;
        if (record->size - at < length || std::memcmp(bytes + at, word->text, length) != 0) {
            return false;
        }
        at += static_cast<uint32_t>(length);
    }
    return at == record->size;
}

// The id of the stored phrase of those words, or 0.
uint32_t find_words(const Word* words, uint32_t hash, bool loose) {
    if (buckets.empty()) return 0;
    size_t mask = buckets.size() - 1;
    uint8_t tag = tag_of(hash);
    for (size_t b = hash & mask;; b = (b + 1) & mask) {
        const Bucket& bucket = buckets[b];
        for (int i = 0; i < kBucketSlots; ++i) {
            if (bucket.tags[i] == kFree) return 0;
            if (bucket.tags[i] != tag) continue;
            const Record* record = record_of(bucket.ids[i]);
            if (record->hash == hash && holds(record, words, loose)) return bucket.ids[i];
        }
    }
}

void place_id(uint32_t id, uint32_t hash) {
    size_t mask = buckets.size() - 1;
    for (size_t b = hash & mask;; b = (b + 1) & mask) {
        Bucket& bucket = buckets[b];
        for (int i = 0; i < kBucketSlots; ++i) {
            if (bucket.tags[i] != kFree) continue;
            bucket.tags[i] = tag_of(hash);
            bucket.ids[i] = id;
            return;
        }
    }
}

// Units a record of `size` bytes of words takes.
uint32_t units_of(uint32_t size) {
    return static_cast<uint32_t>((sizeof(Record) + size + sizeof(uint32_t) - 1) / sizeof(uint32_t));
}

// Calls visit(id, record) for every record, in the order they were made within each
// chunk, reading the chunks from one end to the other.
template <typename Visit>
void visit_records(Visit visit) {
    for (uint32_t chunk = 0; chunk < chunk_count; ++chunk) {
        uint32_t unit = chunk == 0 ? 1 : 0;  // unit 0 of chunk 0 is id 0, no record
        uint32_t end = chunk == current_chunk ? current_used : kChunkUnits;
        while (end - unit >= units_of(0)) {  // room for a header at least
            uint32_t id = chunk << kUnitBits | unit;
            const Record* record = record_of(id);
            if (record->size == 0 && record->hash == 0 && record->loose == 0) break;  // unused end
            visit(id, record);
            unit += units_of(record->size);
            if (units_of(record->size) > kChunkUnits) break;  // a chunk of its own
        }
    }
}

// Grows the id table before it would pass 80% with `more` ids added, placing every
// id again by its record's hash. The old table goes first, so that the two never
// stand in memory together. When the system has no memory for the larger one, a
// table of the old size serves on while it keeps a free slot after the new ids,
// fuller and slower: the reading that needs it stops soon (memory_short).
void make_room(uint32_t more) {
    size_t wanted = size_t{records} + more;
    size_t slots = buckets.size() * kBucketSlots;
    if (wanted * 10 <= slots * 8) return;
    size_t old_size = buckets.size();
    size_t grown = buckets.empty() ? 64 : buckets.size() * 2;
    while (wanted * 10 > grown * kBucketSlots * 8) grown *= 2;
    if (!buckets.try_make(grown, Bucket{}, "the phrase table")) {
        bool fits = wanted < slots;
        if (!fits || !buckets.try_make(old_size, Bucket{}, "the phrase table")) {
            buckets.make(fits ? old_size : grown, Bucket{}, "the phrase table");
        }
    }
    visit_records([](uint32_t id, const Record* record) { place_id(id, record->hash); });
}

// Gives the next chunk number to `memory`.
uint32_t add_chunk(void* memory) {
    if (chunks == nullptr) {
        chunks = static_cast<uint32_t**>(
            allocate_zeroed_or_end(kMostChunks, sizeof(uint32_t*), "the phrase table"));
    }
    if (chunk_count >= kMostChunks) end_out_of_memory("the phrase table (16 GiB of phrases)");
    chunks[chunk_count] = static_cast<uint32_t*>(memory);
    return chunk_count++;
}

// Starts a pooled chunk, which new records go to from then on.
void start_pooled_chunk() {
    void* memory = pool_take(chunk_pool, kChunkUnits * sizeof(uint32_t));
    // Zeroed, so that a walk over the records sees where they end.
    std::memset(memory, 0, kChunkUnits * sizeof(uint32_t));
    current_chunk = add_chunk(memory);
    current_used = current_chunk == 0 ? 1 : 0;  // id 0 names no phrase
}

// Room for a record of `units` units: the id it will have.
uint32_t take_units(uint32_t units) {
    if (chunk_count == 0) start_pooled_chunk();
    if (units > kChunkUnits) {
        void* memory = allocate_zeroed_or_end(units, sizeof(uint32_t), "a long phrase");
        own_chunks.push_back(memory);
        return add_chunk(memory) << kUnitBits;
    }
    if (kChunkUnits - current_used < units) start_pooled_chunk();
    uint32_t id = current_chunk << kUnitBits | current_used;
    current_used += units;
    return id;
}

// Stores the words (with `loose`, only those that are no filler words) as a new
// record of hash `hash` whose loose form is `loose_id` (0: itself); gives its id.
uint32_t add_record(const Word* words, uint32_t hash, bool loose, uint32_t loose_id) {
    uint32_t size = 0;
    for (const Word* word = words; word != nullptr; word = word->next) {
        if (!(loose && is_filler_word(word)))
            size += static_cast<uint32_t>(std::strlen(word->text) + 1);
    }
    uint32_t id = take_units(units_of(size));
    Record* record = new (chunks[id >> kUnitBits] + (id & kUnitMask))
        Record{hash, loose_id != 0 ? loose_id : id, loose_id != 0 ? 0 : ++loose_forms, size};
    char* bytes = reinterpret_cast<char*>(record + 1);
    for (const Word* word = words; word != nullptr; word = word->next) {
        if (loose && is_filler_word(word)) continue;
        size_t length = std::strlen(word->text) + 1;
        std::memcpy(bytes, word->text, length);
        bytes += length;
    }
    ++records;
    place_id(id, hash);
    return id;
}
}  // namespace

PhraseText phrase_bytes(Phrase phrase) {
    const Record* record = record_of(phrase.id);
    return PhraseText{bytes_of(record), record->size};
}

PhraseKey phrase_key(uint32_t exact) {
    check_owner(phrase_table_owner, "phrase_key");
    if (!buckets.empty()) prefetch(&buckets[exact & (buckets.size() - 1)]);
    return PhraseKey{exact, 0};
}

PhraseKey phrase_key(const Word* words) {
    return phrase_key(hash_words(words, false));
}

uint32_t phrase_hash_of_words(const Word* words) {
    return hash_words(words, false);
}

void look_ahead(PhraseKey& key) {
    check_owner(phrase_table_owner, "look_ahead");
    if (buckets.empty()) return;
    const Bucket& bucket = buckets[key.exact & (buckets.size() - 1)];
    uint8_t tag = tag_of(key.exact);
    for (int i = 0; i < kBucketSlots && bucket.tags[i] != kFree; ++i) {
        if (bucket.tags[i] == tag) {
            key.likely = bucket.ids[i];
            prefetch(record_of(key.likely));
            return;
        }
    }
}

Phrase intern_phrase(const Word* words, const PhraseKey& hash) {
    check_owner(phrase_table_owner, "intern_phrase");
    if (hash.likely != 0) {
        const Record* record = record_of(hash.likely);
        if (record->hash == hash.exact && holds(record, words, false)) return Phrase{hash.likely};
    }
    uint32_t id = find_words(words, hash.exact, false);
    if (id != 0) return Phrase{id};
    make_room(2);
    uint32_t loose_id = 0;
    if (has_filler_word(words)) {
        uint32_t loose = hash_words(words, true);
        loose_id = find_words(words, loose, true);
        if (loose_id == 0) loose_id = add_record(words, loose, true, 0);
    }
    return Phrase{add_record(words, hash.exact, false, loose_id)};
}

Phrase intern_phrase(const Word* words) {
    check_owner(phrase_table_owner, "intern_phrase");
    return intern_phrase(words, phrase_key(words));
}

Phrase find_phrase(const Word* words) {
    check_owner(phrase_table_owner, "find_phrase");
    return Phrase{find_words(words, hash_words(words, false), false)};
}

void prefetch_phrase(Phrase phrase) {
    prefetch(record_of(phrase.id));
}

uint32_t phrase_hash(Phrase phrase) {
    return record_of(phrase.id)->hash;
}

Phrase loose_form(Phrase phrase) {
    return Phrase{record_of(phrase.id)->loose};
}

AskedPhrase ask_phrase(const Word* words) {
    check_owner(phrase_table_owner, "ask_phrase");
    Phrase exact{find_words(words, hash_words(words, false), false)};
    if (exact.id != 0) return AskedPhrase{exact, loose_form(exact)};
    return AskedPhrase{exact, Phrase{find_words(words, hash_words(words, true), true)}};
}

void ask_phrases(const Word* const* lists, AskedPhrase* asked, int count) {
    check_owner(phrase_table_owner, "ask_phrases");
    constexpr int kMost = 4;
    PhraseKey keys[kMost];
    for (int first = 0; first < count; first += kMost) {
        int n = count - first < kMost ? count - first : kMost;
        const Word* const* batch = lists + first;
        for (int i = 0; i < n; ++i) keys[i] = phrase_key(batch[i]);
        for (int i = 0; i < n; ++i) look_ahead(keys[i]);
        bool unknown = false;
        for (int i = 0; i < n; ++i) {
            uint32_t id = keys[i].likely;
            const Record* record = id != 0 ? record_of(id) : nullptr;
            if (record == nullptr || record->hash != keys[i].exact ||
                !holds(record, batch[i], false)) {
                id = find_words(batch[i], keys[i].exact, false);
            }
            asked[first + i] = AskedPhrase{Phrase{id}, id != 0 ? loose_form(Phrase{id}) : Phrase{}};
            unknown = unknown || id == 0;
        }
        if (!unknown) continue;
        // Words stored in no phrase may still have a stored loose form.
        for (int i = 0; i < n; ++i) {
            if (asked[first + i].exact.id != 0) continue;
            keys[i] = PhraseKey{hash_words(batch[i], true), 0};
            if (!buckets.empty()) prefetch(&buckets[keys[i].exact & (buckets.size() - 1)]);
        }
        for (int i = 0; i < n; ++i) {
            if (asked[first + i].exact.id != 0) continue;
            asked[first + i].loose = Phrase{find_words(batch[i], keys[i].exact, true)};
        }
    }
}

uint32_t loose_hash(const Word* words) {
    return hash_words(words, true);
}

PhraseMatch compare_phrase(Phrase stored, const AskedPhrase& asked) {
    if (stored == asked.exact) return kMatchExact;
    return phrase_matches(stored, asked) ? kMatchLoose : kMatchNone;
}

WordList phrase_words(Phrase phrase) {
    WordList list = nullptr;
    Word** tail = &list;
    for_each_word(phrase, [&tail](const char* text) {
        *tail = make_word(text, std::strlen(text));
        tail = &(*tail)->next;
    });
    return list;
}

bool has_at_most_words(Phrase phrase, int most) {
    PhraseText text = phrase_bytes(phrase);
    // Every word takes a byte at least, its NUL.
    if (most >= 0 && text.size <= static_cast<uint32_t>(most)) return true;
    int count = 0;
    for (uint32_t i = 0; i < text.size; ++i) {
        if (text.bytes[i] == '\0' && ++count > most) return false;
    }
    return true;
}

void print_phrase(Phrase phrase) {
    for_each_word(phrase, [](const char* text) {
        console_print(text);
        console_print("  ");
    });
}

void write_phrase(Phrase phrase, ByteSink& out) {
    // The bytes as they are, a piece at a time, with each NUL turned into a line end
    // eight bytes at a time: `nul` has 0x80 in exactly the NUL bytes of `block`.
    PhraseText text = phrase_bytes(phrase);
    constexpr uint64_t kLow = 0x7f7f7f7f7f7f7f7full;
    alignas(8) char piece[256];
    for (uint32_t at = 0; at < text.size;) {
        uint32_t length = text.size - at < sizeof piece ? text.size - at : sizeof piece;
        std::memcpy(piece, text.bytes + at, length);
        for (uint32_t i = 0; i < length; i += 8) {
            uint64_t block;
            std::memcpy(&block, piece + i, 8);
            uint64_t nul = ~(((block & kLow) + kLow) | block | kLow);
            block |= (nul >> 7) * '\n';
            std::memcpy(piece + i, &block, 8);
        }
        out.append(piece, length);
        at += length;
    }
}

uint32_t loose_form_number(Phrase loose) {
    return record_of(loose.id)->loose_number;
}

uint32_t phrase_count() {
    check_owner(phrase_table_owner, "phrase_count");
    return records;
}

void clear_phrases() {
    check_owner(phrase_table_owner, "clear_phrases");
    for (void* memory : own_chunks) std::free(memory);
    std::vector<void*>().swap(own_chunks);
    std::free(chunks);
    chunks = nullptr;
    chunk_count = 0;
    pool_release(chunk_pool);
    current_chunk = 0;
    current_used = kChunkUnits;
    records = 0;
    loose_forms = 0;
    buckets.release();
}
