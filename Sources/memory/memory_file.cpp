// Memory file: writing the tree to "memory.ia" and reading it back through the
// insertion core (insert_phrases), under the nodes of the subject and verb record
// once they are known.
// The reader is a small state machine over the marker tokens that also survives
// files it did not write.
#include "memory_file.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#include "io/byte_sink.h"
#include "io/damaged_files.h"
#include "io/data_files.h"
#include "io/file_names.h"
#include "io/markers.h"
#include "io/numbers.h"
#include "io/ordered_writer.h"
#include "io/threads.h"
#include "io/token_reader.h"
#include "memory/fact_index.h"
#include "memory/fact_tree.h"

// Threads that make the records of memory.ia at most.
constexpr int kSaveThreads = 8;

namespace {
// The records are written a verb record at a time, with its objects, and the
// subject record before the first of its verbs; a subject's verbs are a group.
// Places are (subject, verb).
void write_verb(RecordPlace place, ByteSink& out) {
    const SubjectNode* subject = static_cast<const SubjectNode*>(place.outer);
    const VerbNode* verb = static_cast<const VerbNode*>(place.inner);
    if (verb == subject->verbs) {
        prefetch_walk(subject);
        out.append_line(MARK_SUBJECT);
        write_phrase(subject->phrase, out);
    }
    if (verb == nullptr) return;
    // Each node starts fetching what is read after it, while its numbers are written.
    prefetch_walk(verb);
    out.append_line(MARK_VERB);
    out.append_signed_line(verb->type);
    out.append_signed_line(verb->time);
    write_phrase(verb->phrase, out);
    for (const ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
        prefetch_walk(object);
        out.append_line(MARK_OBJECT);
        out.append_signed_line(object->good);
        out.append_unsigned_line(object->number.value);
        for (LinkList list : {kLinkWhy, kLinkSo}) {
            LinkSpan links = fact_links(object, list);
            out.append_unsigned_line(links.count);
            for (uint32_t i = 0; i < links.count; ++i) {
                out.append_unsigned_line(links.entries[i].value);
            }
        }
        write_phrase(object->phrase, out);
    }
}

// The first verb of a subject, or the subject alone when it has none.
RecordPlace first_place(const SubjectNode* subject) {
    return RecordPlace{subject, subject != nullptr ? subject->verbs : nullptr};
}

RecordPlace next_subject(RecordPlace place) {
    return first_place(static_cast<const SubjectNode*>(place.outer)->next);
}

RecordPlace next_verb(RecordPlace place) {
    const SubjectNode* subject = static_cast<const SubjectNode*>(place.outer);
    const VerbNode* verb = static_cast<const VerbNode*>(place.inner);
    if (verb != nullptr && verb->next != nullptr) return RecordPlace{subject, verb->next};
    return first_place(subject->next);
}
}  // namespace

int save_memory() {
    if (!keep_damaged_file(kMemoryFile)) return 0;
    // Written as it is produced: a large memory never stands in memory twice. The
    // records are made on several threads and written in tree order.
    AtomicFile file;
    if (!begin_atomic_file(file, kMemoryFile)) return 0;
    ByteSink& out = file.sink;
    out.append_unsigned_line(next_number.value);
    write_records_in_order(first_place(memory), OrderedRecords{next_verb, next_subject, write_verb},
                           out, worker_threads(kSaveThreads));
    out.append_line(MARK_END);
    if (!finish_atomic_file(file)) return 0;
    note_file_damage(kMemoryFile, false);  // a second save must not overwrite the .bak
    return 1;
}

namespace {
enum Marker { kNoMarker, kSubject, kVerb, kObject, kEnd, kEndOfFile };

Marker marker_of(const char* token) {
    // Every marker opens with the same byte, which words and numbers rarely do.
    if (token[0] != MARK_SUBJECT[0]) return kNoMarker;
    if (is_token(token, MARK_SUBJECT)) return kSubject;
    if (is_token(token, MARK_VERB)) return kVerb;
    if (is_token(token, MARK_OBJECT)) return kObject;
    if (is_token(token, MARK_END)) return kEnd;
    return kNoMarker;
}

// The reader's view of the file: the next token and what kind it is.
struct Reader {
    Input input;
    char token[kWordMax + 1];
    bool cut = false;  // the last token was longer than a word and is kept cut
    bool damaged = false;
    FactNumber highest_number;      // of the facts stored so far
    bool shared_numbers = false;    // two facts were given one number
    bool numbers_replaced = false;  // a fact met twice took its later record's number

    // Reads one token; kEndOfFile at the end of the file.
    Marker next() {
        int64_t length = read_token(input, token, sizeof token);
        if (length < 0) return kEndOfFile;
        cut = length > kWordMax;
        if (cut) damaged = true;
        return marker_of(token);
    }
};

// Reads a number in its place in a record. Gives kNoMarker on success; otherwise
// the marker (or end of file) met instead, or kNoMarker with `bad` set for a token
// that is no number.
template <typename Number>
Marker read_number(Reader& reader, Number& value, bool& bad) {
    Marker kind = reader.next();
    if (kind != kNoMarker) return kind;
    bool ok;
    if constexpr (std::is_signed_v<Number>) {
        ok = parse_signed(reader.token, value);
    } else {
        ok = parse_unsigned(reader.token, value);
    }
    if (!ok || reader.cut) bad = true;  // a cut number is not the number written
    return kNoMarker;
}

// Reads words into `phrase` up to the next marker, which it gives. A phrase of more
// words than any sentence holds was never written by a save: it is damage, read no
// further than a sentence's worth, and `too_long` is set; the caller drops it.
Marker read_phrase(Reader& reader, WordList& phrase, bool& too_long) {
    size_t words = 0;
    too_long = false;
    for (;;) {
        Marker kind = reader.next();
        if (kind != kNoMarker) return kind;
        if (words == kSentenceWordsMax) {
            too_long = true;
            continue;
        }
        append_word(phrase, reader.token);
        ++words;
    }
}

// Notes a phrase of more words than any sentence holds as damage, and gives true;
// gives false for any other phrase.
bool drop_too_long(Reader& reader, bool too_long) {
    if (!too_long) return false;
    reader.damaged = true;
    ++memory_repairs.too_long;
    return true;
}

// Skips words up to the next marker, which it gives.
Marker skip_to_marker(Reader& reader) {
    for (;;) {
        Marker kind = reader.next();
        if (kind != kNoMarker) return kind;
    }
}

// Reads `count` link entries; the array grows with the entries actually present, so
// an absurd count in a short file costs nothing. Gives kNoMarker when all were read.
Marker read_links(Reader& reader, uint32_t count, std::vector<FactNumber>& entries, bool& bad) {
    entries.clear();
    for (uint32_t i = 0; i < count; ++i) {
        FactNumber entry;
        Marker kind = read_number(reader, entry.value, bad);
        if (kind != kNoMarker) return kind;
        if (bad) return kNoMarker;
        entries.push_back(entry);
    }
    return kNoMarker;
}

// What the loader holds of the subject and verb records it is in: their phrases
// until the tree takes them over, and the nodes that the facts stored under them
// stand under.
struct Records {
    WordList subject = nullptr;
    WordList verb = nullptr;
    bool have_subject = false;
    bool have_verb = false;
    int32_t type = 0;
    int32_t time = 0;
    FactRef stored;  // subject and verb node once a fact of the records is stored

    void drop_subject() {
        drop_verb();
        free_words(subject);
        have_subject = false;
        stored.subject = nullptr;
    }
    void drop_verb() {
        free_words(verb);
        have_verb = false;
        stored.verb = nullptr;
    }
};

// Reads one object record after its marker and stores the fact when the record is
// whole and stands under a verb record. Gives the marker that follows the record.
Marker load_object(Reader& reader, Records& records, std::vector<FactNumber>& why,
                   std::vector<FactNumber>& so) {
    int32_t good = 0;
    FactNumber number;
    uint32_t why_number = 0, so_number = 0;
    bool bad = false;
    Marker kind;
    if ((kind = read_number(reader, good, bad)) != kNoMarker) goto cut;
    if (!bad && (kind = read_number(reader, number.value, bad)) != kNoMarker) goto cut;
    if (!bad && (kind = read_number(reader, why_number, bad)) != kNoMarker) goto cut;
    if (!bad && (kind = read_links(reader, why_number, why, bad)) != kNoMarker) goto cut;
    if (!bad && (kind = read_number(reader, so_number, bad)) != kNoMarker) goto cut;
    if (!bad && (kind = read_links(reader, so_number, so, bad)) != kNoMarker) goto cut;
    if (bad || !records.have_verb) {
        reader.damaged = true;
        return skip_to_marker(reader);
    }
    {
        WordList object = nullptr;
        bool too_long = false;
        kind = read_phrase(reader, object, too_long);
        if (kind == kEndOfFile || drop_too_long(reader, too_long)) {
            free_words(object);
            return kind;
        }
        // The first fact of a subject record is stored from its words, which the tree
        // takes over as it stores their phrases; the facts after it under the nodes it
        // left, and of a new verb record the verb phrase is stored with its first fact.
        FactRef fact;
        InsertResult result;
        if (records.stored.subject == nullptr) {
            result = insert_fact(records.subject, records.verb, object, fact, records.type,
                                 records.time, good);
        } else {
            FactPhrases phrases{
                Phrase{}, records.stored.verb == nullptr ? intern_phrase(records.verb) : Phrase{},
                intern_phrase(object)};
            result = insert_phrases(phrases, FactCodes{records.type, records.time, good},
                                    records.stored, fact);
        }
        records.stored = FactRef{fact.subject, fact.verb, nullptr};
        free_words(object);
        if (result == kFactKnown) {  // a fact met twice: the later record wins
            reader.damaged = true;
            reader.numbers_replaced = true;
            fact.object->good = good;
        }
        // Which of two facts of one number is the first lies in tree order, which a
        // later record may change: they are told apart once the tree is whole.
        if (number != FactNumber{}) {
            ObjectNode* bearer = find_fact_by_number(number).object;
            if (bearer != nullptr && bearer != fact.object) reader.shared_numbers = true;
        }
        set_loaded_links(fact.object, number, why.data(), static_cast<uint32_t>(why.size()),
                         so.data(), static_cast<uint32_t>(so.size()));
        if (number > reader.highest_number) reader.highest_number = number;
        return kind;
    }
cut:
    // A marker or the end of the file stood where a number belongs.
    reader.damaged = true;
    return kind;
}

// The highest number a fact in the tree bears; none: 0.
FactNumber highest_fact_number() {
    FactNumber highest;
    for (const SubjectNode* subject = memory; subject != nullptr; subject = subject->next) {
        for (const VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
            for (const ObjectNode* object = verb->objects; object != nullptr;
                 object = object->next) {
                if (object->number > highest) highest = object->number;
            }
        }
    }
    return highest;
}

// Gives every fact that bears the number of a fact before it in tree order a number
// of its own, so that links, which reach the first fact of a number, stay as they
// were and every number names one fact; gives how many were numbered anew.
uint32_t number_shared_numbers_anew() {
    uint32_t renumbered = 0;
    for (SubjectNode* subject = memory; subject != nullptr; subject = subject->next) {
        for (VerbNode* verb = subject->verbs; verb != nullptr; verb = verb->next) {
            for (ObjectNode* object = verb->objects; object != nullptr; object = object->next) {
                if (object->number == FactNumber{} ||
                    find_fact_by_number(object->number).object == object) {
                    continue;
                }
                set_fact_number(object, FactNumber{});
                number_fact(object);
                ++renumbered;
            }
        }
    }
    return renumbered;
}
}  // namespace

MemoryRepairs memory_repairs;

int load_memory() {
    return load_memory_from(kMemoryFile);
}

int load_memory_from(const char* name) {
    memory_repairs = MemoryRepairs{};
    Reader reader;
    if (!open_file_input(reader.input, name)) {
        if (read_failed(reader.input)) return kReadFailed;
        note_file_damage(name, path_to_keep(name));
        return 0;
    }
    int result = 0;
    Records records;
    std::vector<FactNumber> why, so;
    Marker kind = reader.next();
    if (kind == kNoMarker) {
        uint32_t counter = 0;
        if (!reader.cut && parse_unsigned(reader.token, counter)) {
            next_number = FactNumber{counter};
        } else {
            reader.damaged = true;
        }
        kind = reader.next();
    } else {
        reader.damaged = true;  // no counter before the first marker
    }
    if (kind != kSubject && kind != kEnd) {
        kind = kEndOfFile;  // the file does not start as a memory file: load nothing
        reader.damaged = true;
    }
    while (kind != kEndOfFile) {
        if (kind == kEnd) {
            // Words after the end marker are not loaded, but they are someone's facts
            // (a typed end-marker word saved inside a phrase cuts the file short), so
            // their bytes must survive the next save as memory.ia.bak.
            if (reader.next() != kEndOfFile) reader.damaged = true;
            result = 1;
            break;
        }
        if (kind == kNoMarker) {  // stray words where a marker belongs
            reader.damaged = true;
            kind = skip_to_marker(reader);
            continue;
        }
        if (kind == kSubject) {
            records.drop_subject();
            bool too_long = false;
            kind = read_phrase(reader, records.subject, too_long);
            records.have_subject = true;
            if (kind != kVerb) reader.damaged = true;  // a subject with no verb record
            if (drop_too_long(reader, too_long)) records.drop_subject();  // and what it holds
        } else if (kind == kVerb) {
            records.drop_verb();
            int32_t type = 0, time = 0;
            bool bad = false;
            kind = read_number(reader, type, bad);
            if (kind == kNoMarker && !bad) kind = read_number(reader, time, bad);
            if (kind != kNoMarker) {
                reader.damaged = true;
                continue;
            }
            if (bad || !records.have_subject) {
                reader.damaged = true;
                kind = skip_to_marker(reader);
                continue;
            }
            records.type = type;
            records.time = time;
            bool too_long = false;
            kind = read_phrase(reader, records.verb, too_long);
            records.have_verb = true;
            if (kind != kObject) reader.damaged = true;  // a verb with no object record
            if (drop_too_long(reader, too_long)) records.drop_verb();  // and its objects
        } else {
            kind = load_object(reader, records, why, so);
        }
    }
    if (kind == kEndOfFile) reader.damaged = true;
    // A number a later record replaced is no fact's: the highest is taken again from
    // the facts as they stand.
    if (reader.numbers_replaced) reader.highest_number = highest_fact_number();
    // A counter may be missing or behind its facts, in a damaged file or in one edited
    // by hand; numbers must stay unique, so it is moved past the highest number that
    // was loaded. Nothing is past the largest number: then the counter stays as the
    // file has it, and number_fact passes over the numbers in use from there, so a
    // file saved after fresh numbers were handed out loads with the same counter.
    if (reader.highest_number != FactNumber{} && reader.highest_number != FactNumber{UINT32_MAX} &&
        next_number <= reader.highest_number) {
        next_number = FactNumber{reader.highest_number.value + 1};
    }
    if (reader.shared_numbers) {
        memory_repairs.renumbered = number_shared_numbers_anew();
        if (memory_repairs.renumbered != 0) reader.damaged = true;
    }
    records.drop_subject();
    // What a failed read cut off is still on the disk: the file is not damaged, and
    // the tree holds only part of it.
    if (read_failed(reader.input)) result = kReadFailed;
    close_file_input(reader.input);
    note_file_damage(name, result != kReadFailed && reader.damaged);
    return result;
}
