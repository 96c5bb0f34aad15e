// Text file reading. The first pass copies the text into trans.ia block by block,
// turning every period into a line of its own (by grammar, every period that ends
// a sentence); the second pass reads trans.ia back
// as tokens and learns sentence after sentence, with pronouns standing for the
// subject of the last fact learnt from the same file.
#include "text_reader.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "conversation/exit_status.h"
#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "conversation/start_shut.h"
#include "conversation/statements.h"
#include "conversation/text_cutter.h"
#include "io/byte_sink.h"
#include "io/console.h"
#include "io/data_files.h"
#include "io/file_names.h"
#include "io/markers.h"
#include "io/thread_ownership.h"
#include "io/threads.h"
#include "io/token_reader.h"
#include "memory/fact_tree.h"
#include "memory/reading_pipeline.h"
#include "natural/clause_cut.h"
#include "natural/sentence_ends.h"
#include "system_memory/huge_blocks.h"
#include "system_memory/out_of_memory.h"

namespace {
constexpr size_t kFileNameMax = 199;
constexpr size_t kCopyBlock = 1 << 16;

// Copies `size` bytes of text to `out` with every period made "\n.\n"; gives the
// end of what it wrote, at most three bytes for each one read.
char* expand_periods(const char* text, size_t size, char* out) {
    const char* end = text + size;
    while (const void* found = std::memchr(text, '.', static_cast<size_t>(end - text))) {
        const char* period = static_cast<const char*>(found);
        size_t before = static_cast<size_t>(period - text);
        std::memcpy(out, text, before);
        std::memcpy(out + before, "\n.\n", 3);
        out += before + 3;
        text = period + 1;
    }
    std::memcpy(out, text, static_cast<size_t>(end - text));
    return out + (end - text);
}

// First pass: copies `text` into trans.ia. Gives false when trans.ia could not be
// written whole; then no part of it is left (nor the old one), so a full disk is not
// kept full. Sets `stopped` when Ctrl-C (seen only while notes are on) or a failed
// read of the text (noted on `text` as a refill notes it) cut the copy short; the
// ending is written all the same.
bool write_work_file(Input& text, bool& stopped) {
    // The old work file is of no use: its room is given back before the new one
    // takes more. The new one goes through a temporary of its own, so that a run
    // killed while copying leaves no work file cut short.
    if (!place_is_free(kWorkFile)) return false;
    unlink(kWorkFile);
    AtomicFile work;
    if (!begin_atomic_file(work, kWorkFile)) return false;
    // Blocks are read straight into `block`, expanded into `out` and handed to the
    // sink, which writes them as its chunks fill; the ending needs a few bytes more.
    // By grammar a period near a block's end waits for the next block, which it
    // is expanded with.
    const bool by_grammar = cut_by_grammar;
    SentenceEndStream waiting;
    std::vector<char> blocks(kCopyBlock);
    std::vector<char> expanded((kCopyBlock + kPeriodReach + 1) * 3 + sizeof MARK_END + 3);
    char* block = blocks.data();
    char* out = expanded.data();
    // Copy block by block; the token reader is not used in this pass.
    while (!work.sink.failed) {
        ssize_t got = read(text.fd, block, kCopyBlock);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {  // no end of the text: the reading stops as Ctrl-C stops it
            text.failed = true;
            text.error = errno;
            stopped = true;
            break;
        }
        if (got == 0) break;
        char* out_end = by_grammar ? expand_block(waiting, block, static_cast<size_t>(got), out)
                                   : expand_periods(block, static_cast<size_t>(got), out);
        work.sink.append(out, static_cast<size_t>(out_end - out));
        if (guide_on && !guide_copying()) {
            stopped = true;
            break;
        }
    }
    char* ending = by_grammar ? finish_expansion(waiting, out) : out;
    std::memcpy(ending, "\n.\n", 3);
    std::memcpy(ending + 3, MARK_END, sizeof MARK_END - 1);
    work.sink.append(out, static_cast<size_t>(ending - out) + 3 + sizeof MARK_END - 1);
    return finish_atomic_file(work) == 1;  // on failure no part of the copy is left
}

// The phrases of a fact to store, linked in the batch's words, and the keys that
// start their lookups in the phrase table.
struct LinkedFact {
    Word* subject;
    Word* verb;
    Word* object;
    PhraseKey keys[3];
};

LinkedFact link_fact(Word* words, TextStep& step) {
    LinkedFact fact;
    fact.subject = link_word_values(words, step.subject_words);
    words += step.subject_words;
    fact.verb = link_word_values(words, step.verb_words);
    words += step.verb_words;
    fact.object = link_word_values(words, step.object_words);
    FactHashes& hashes = step.stored.hashes;
    hashes = fact_hashes(fact.subject, fact.verb, fact.object);
    fact.keys[0] = phrase_key(hashes.subject);
    fact.keys[1] = phrase_key(hashes.verb);
    fact.keys[2] = phrase_key(hashes.object);
    return fact;
}

// Calls visit(step, words) for each store step of the batch, in order, with the
// step's first word in the batch's words.
template <typename Visit>
void visit_store_steps(TextSteps& batch, Visit visit) {
    Word* words = batch.words.data();
    for (TextStep& step : batch.steps) {
        if (step.kind == kStepStore) visit(step, words);
        words += text_step_words(step);
    }
}

// Stores the phrases of a batch's facts and gives each store step its phrases. The
// fact after the one being stored is linked and keyed first, so that the first reads
// of its lookups are on their way meanwhile.
void store_phrases(TextSteps& batch) {
    TextStep* current = nullptr;
    LinkedFact fact{};
    auto intern = [](TextStep& step, LinkedFact& linked) {
        store_fact_phrases(linked.subject, linked.verb, linked.object, linked.keys, step.stored);
    };
    visit_store_steps(batch, [&](TextStep& step, Word* words) {
        LinkedFact coming = link_fact(words, step);
        if (current != nullptr) intern(*current, fact);
        current = &step;
        fact = coming;
    });
    if (current != nullptr) intern(*current, fact);
}

// Does what a batch of steps says, in order, with `last_fact` the last fact stored;
// the batch's phrases are stored. The index reads of the fact after the one being
// stored are started first.
void apply_steps(TextSteps& batch, FactRef& last_fact, TextCounts& counts) {
    Word* words = batch.words.data();
    const size_t steps = batch.steps.size();
    size_t next = 0;  // the first store step after the one at hand, or `steps`
    auto prefetch_next = [&](size_t from) {
        for (next = from; next < steps && batch.steps[next].kind != kStepStore; ++next) {
        }
        if (next < steps) prefetch_fact(batch.steps[next].stored);
    };
    prefetch_next(0);
    for (size_t at = 0; at < steps; ++at) {
        const TextStep& step = batch.steps[at];
        switch (step.kind) {
            case kStepStore: {
                prefetch_next(at + 1);
                ++counts.learnt;
                if (step.value == 0) ++counts.sentences;
                prefetch_fact_nodes(step.stored);
                InsertResult stored = insert_phrases(
                    step.stored.phrases, FactCodes{step.type, step.time, 0}, FactRef{}, last_fact);
                if (stored != kFactKnown) ++counts.new_facts;
                break;
            }
            case kStepNotUnderstood:
                counts.not_understood += step.value;
                break;
            case kStepJudge:
                last_fact.object->good = step.value;
                break;
            case kStepTooLong:
                report_dropped_sentence();
                break;
            case kStepEndMarker:
                for (uint32_t i = 0; i < step.subject_words; ++i) {
                    append_sentence_field(words[i].text, std::strlen(words[i].text));
                }
                // A sentence that had words left out holds as many as fit: one more
                // is left out as well and marks it too long, as it was.
                if (step.value == 1) append_sentence_field(words[0].text, 0);
                break;
            case kStepEnd:
                free_words(sentence);
                break;
            case kStepSentence:  // resolved before
                break;
        }
        words += text_step_words(step);
    }
}

// Reading ahead: one thread cuts the work file into batches of steps, a second
// stores their phrases, and this one stores the facts, each batch in the order it
// was cut. A few batches go round between the three, so the text stands in memory
// only a few batches ahead.
constexpr int kBatchesInFlight = 6;

// Batches handed from one thread to the next, oldest first.
struct BatchQueue {
    std::mutex mutex;
    std::condition_variable filled;
    std::deque<TextSteps*> batches;

    void put(TextSteps* batch) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            batches.push_back(batch);
        }
        filled.notify_one();
    }
    TextSteps* take() {
        std::unique_lock<std::mutex> lock(mutex);
        filled.wait(lock, [this] { return !batches.empty(); });
        TextSteps* batch = batches.front();
        batches.pop_front();
        return batch;
    }
};

struct ReadingAhead {
    Input* work = nullptr;
    TextResolver resolver;  // the phrase-storing thread's, while it runs
    BatchQueue to_cut;      // batches applied, to cut into again
    BatchQueue to_intern;   // batches cut, whose phrases are to be stored
    BatchQueue to_store;    // batches whose facts are to be stored
    TextSteps batches[kBatchesInFlight];
};

void* cut_ahead(void* argument) {
    ReadingAhead& ahead = *static_cast<ReadingAhead*>(argument);
    TextCutter cutter;
    for (;;) {
        TextSteps* batch = ahead.to_cut.take();
        batch->clear();
        if (memory_short()) {
            end_text_here(*batch);  // the reading stops: nothing more is cut
        } else {
            cut_text(*ahead.work, cutter, *batch);
        }
        bool ended = batch->ended;
        ahead.to_intern.put(batch);
        if (ended) return nullptr;
    }
}

void* store_phrases_ahead(void* argument) {
    ReadingAhead& ahead = *static_cast<ReadingAhead*>(argument);
    // The main thread stores and looks up no phrase until it has joined this one.
    take_ownership(phrase_table_owner);
    for (;;) {
        TextSteps* batch = ahead.to_intern.take();
        // Once memory ran short no batch is stored any more (see below).
        if (!memory_short()) {
            resolve_text_steps(*batch, ahead.resolver);
            store_phrases(*batch);
        }
        bool ended = batch->ended;
        ahead.to_store.put(batch);
        // Of the three threads this one has most time to spare: the page faults of
        // the memory that the tree will take next are taken here.
        ready_huge_blocks();
        if (ended) return nullptr;
    }
}

}  // namespace

void learn_text_tokens(Input& work) {
    TextCounts counts;
    learn_text_tokens(work, counts);
}

void learn_text_tokens(Input& work, TextCounts& counts) {
    TextCutter cutter;
    TextResolver resolver;
    TextSteps batch;
    FactRef last_fact;
    do {
        batch.clear();
        cut_text(work, cutter, batch);
        resolve_text_steps(batch, resolver);
        store_phrases(batch);
        apply_steps(batch, last_fact, counts);
    } while (!batch.ended && !memory_short());  // out of memory: it stops, keeping the facts
}

void learn_text_tokens_ahead(Input& work, TextCounts& counts) {
    ReadingAhead ahead;
    ahead.work = &work;
    for (TextSteps& batch : ahead.batches) ahead.to_cut.put(&batch);
    pthread_t cutter;
    if (sentence != nullptr || !start_worker_thread(cutter, cut_ahead, &ahead)) {
        learn_text_tokens(work, counts);
        return;
    }
    // Without a thread of their own the phrases are stored here, before the facts.
    pthread_t interner;
    bool interning_apart = start_worker_thread(interner, store_phrases_ahead, &ahead);
    FactRef last_fact;
    bool ended = false;
    while (!ended) {
        TextSteps* batch = interning_apart ? ahead.to_store.take() : ahead.to_intern.take();
        // Out of memory: the batch at hand was finished, and the batches cut after it
        // only go round until the cutter's end comes: the reading stops, keeping the
        // facts stored. memory_short() never turns false during a reading, so a batch
        // whose phrases were not stored is never applied.
        if (!memory_short()) {
            if (!interning_apart) {
                resolve_text_steps(*batch, ahead.resolver);
                store_phrases(*batch);
            }
            apply_steps(*batch, last_fact, counts);
        }
        ended = batch->ended;
        ahead.to_cut.put(batch);
    }
    pthread_join(cutter, nullptr);
    if (interning_apart) {
        pthread_join(interner, nullptr);
        give_back_ownership(phrase_table_owner);
    }
    release_ready_huge_blocks();
}

namespace {
// The reserve of memory that lets a reading stop, keeping what it learnt, when the
// system has no more memory: held while the reading runs, and given back on every
// path out of it.
struct ReadingReserve {
    bool taken = take_memory_reserve();
    ~ReadingReserve() { give_back_memory_reserve(); }
};

// Says on standard error that memory ran out while `name` was read, and that the
// run will end with a status of its own.
void report_out_of_memory(const char* name, const char* consequence) {
    print_error(std::string("out of memory for ") + memory_short_for() + " while reading " + name +
                "; " + consequence);
    note_run_trouble(kExitOutOfMemory);
}
}  // namespace

// Says on standard error that `file` could not be read whole (the reason is in
// read_failure) and what became of the reading; the run will end with a file status.
static void report_unread(const char* file, const std::string& consequence) {
    print_error(std::string("could not read ") + file + ": " + read_failure + "; " + consequence);
    note_run_trouble(kExitSaveFailed);
}

const char kFileNamePrompt[] = "File name:";

TextReading read_text_file() {
    console_print("\n");
    console_print(kFileNamePrompt);
    console_asking = kAskFileName;
    char name[kFileNameMax + 1];
    int64_t got = read_console_token(name, sizeof name);
    console_asking = kAskSentence;
    if (got == kTokenInterrupted) {
        if (guide_on) guide_reading_cancelled();
        return kTextCancelled;
    }
    if (got < 0) return kTextInputEnded;
    console_print("\n");
    if (got > static_cast<int64_t>(kFileNameMax)) {
        // Cut to what the field holds, it would name another file.
        print_error("a file name of " + std::to_string(got) + " bytes is longer than the " +
                    std::to_string(kFileNameMax) + " bytes a name can hold; nothing was read");
        return kTextNotOpened;
    }
    // A person at a terminal may name a file as a shell takes it; on pipes the name is
    // the token as typed.
    const std::string path = guide_on ? expand_home(name) : std::string(name);
    Input text;
    if (!open_file_input(text, path.c_str())) {
        if (read_failed(text)) report_unread(name, "nothing was learnt from it");
        if (guide_on) guide_not_read(name, file_unreadable_reason(path.c_str()));
        return kTextNotOpened;
    }
    ReadingReserve reserve;
    if (!reserve.taken) {
        report_out_of_memory(name, "nothing was read");
        return kTextNotOpened;
    }
    if (guide_on) guide_begin_reading(name);
    bool stopped = false;
    bool written = write_work_file(text, stopped);
    stopped = stopped || memory_short();
    if (read_failed(text))
        report_unread(name, "the reading stopped, and nothing was learnt from it");
    close_file_input(text);
    if (!written) {
        print_error(std::string("could not write ") + kWorkFile + ": " + save_failure +
                    "; nothing was learnt from " + name);
        return kTextNotOpened;
    }
    TextCounts counts;
    Input work;
    if (!open_file_input(work, kWorkFile)) {
        if (read_failed(work)) {
            report_unread(kWorkFile, std::string("nothing was learnt from ") + name);
        }
        return kTextNotOpened;
    }
    if (!stopped && guide_on) {
        // The refill that draws the progress and sees Ctrl-C stays on this thread.
        guide_watch_learning(work);
        learn_text_tokens(work, counts);
    } else if (!stopped) {
        learn_text_tokens_ahead(work, counts);
    }
    if (memory_short()) report_out_of_memory(name, "the reading stopped, keeping what was learnt");
    // A failed read ends the tokens as the end of the file would: what was learnt
    // before it stays, as after Ctrl-C.
    if (read_failed(work)) {
        report_unread(kWorkFile,
                      std::string("the reading of ") + name + " stopped, keeping what was learnt");
    }
    close_file_input(work);
    if (guide_on) guide_end_reading(counts);
    return kTextRead;
}
