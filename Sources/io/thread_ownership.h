// Thread ownership: which thread may change each structure that several threads can
// reach, written down once, and in a checked build a report when another one does.
//
// Thread ownership
// ----------------
// The main thread, the one that started the process, reads the console and talks.
//   Owns: the console (its output and its input); the dialogue's sentence; the Word
//     pool, and with it every list of Words; the fact tree with its node store, its
//     index, its link lists and the fact numbers; the taught rules; the phrase
//     table, except while a reading has handed it to its phrase-storing thread.
//   While a reading's threads run, it stores the facts of the batches handed to it
//     and reads of the phrase table only the records of the phrases in them
//     (phrase_bytes, phrase_hash, loose_form, prefetch_phrase): records never move,
//     and a phrase is handed over only once it is stored. It stores no phrase and
//     looks none up by its words meanwhile.
// A reading's cutting thread (conversation/text_reader.cpp) cuts trans.ia into
//   batches of steps, by grammar under --natural.
//   Owns: the work file's Input and its refill; its cutter, with the room of the cut
//     by grammar (that and the tagger's own room are the thread's); the batch in its
//     hands.
//   Reads: the verb lexicon, and under --natural the part-of-speech data and the
//     table of verb forms, which nothing changes once they are loaded.
//   Never touches: the Word pool (a batch holds its Words as values), the phrase
//     table (not even a lookup: the phrase-storing thread changes it meanwhile), the
//     tree, the console.
// A reading's phrase-storing thread stores the phrases of each batch and hands each
//   fact its phrases; under --natural it first cuts the batch's sentences that the
//   cutting thread left to it (conversation/text_cutter.h, resolve_text_steps).
//   Owns, from its start to its end: the phrase table and the pool of its records;
//     the resolver of the cut by grammar, with its room and the tagger's.
//   Reads: as the cutting thread does, the lexicon, the part-of-speech data and the
//     table of verb forms.
//   Fills the reserve of huge blocks, which every thread takes from under its lock.
//   Never touches: the Word pool, the tree, the console.
// The memory file's record-making threads (io/ordered_writer.h) each make the runs
//   of records they are handed, reading the tree and the phrase records while the
//   main thread waits for them to finish.
//   Never touch: anything else; they change nothing of the tree, the phrase table or
//     the Word pool.
// Any thread may allocate with the helpers of system_memory/ (out_of_memory.h,
// huge_blocks.h, large_array.h) and ask whether a reading ran short of memory
// (memory_short): their reserves are kept under a lock or in atomics. A pool is one
// thread's, its user's.
// Batches go from one of a reading's threads to the next through queues under a
// lock, and a thread touches a batch only between taking it from one queue and
// putting it in the next. Every other thread is started with io/threads.h.
//
// Checked builds (Debug, the sanitizer builds and the dev preset define
// FACTCHAT_OWNER_CHECKS): storing or looking up a phrase by its words, inserting a
// fact or changing the tree's numbers and links, taking or giving back a Word, and
// the console's output and input check that they run on their owner's thread (the
// phrase table's pool is reached only through the table). Other builds compile the
// checks away.
#pragma once

#include <pthread.h>

#include <atomic>

// The owner of a structure: the main thread until take_ownership hands it to another.
struct ThreadOwner {
    const char* what;                  // the structure, as a report names it
    std::atomic<pthread_t> thread{0};  // 0: the main thread
};

extern ThreadOwner console_owner;
extern ThreadOwner word_pool_owner;
extern ThreadOwner phrase_table_owner;
extern ThreadOwner fact_tree_owner;

// Makes the calling thread the owner, as a reading's phrase-storing thread takes the
// phrase table for as long as it runs; give_back_ownership makes the main thread the
// owner again. The former owner must not change the structure meanwhile: handing
// over checks nothing.
void take_ownership(ThreadOwner& owner);
void give_back_ownership(ThreadOwner& owner);

#if defined(FACTCHAT_OWNER_CHECKS)
// When the calling thread is not the owner: writes "factchat: OPERATION ran on a
// thread that does not own WHAT" to standard error and aborts.
void check_owner(const ThreadOwner& owner, const char* operation);
#else
inline void check_owner(const ThreadOwner&, const char*) {}
#endif
