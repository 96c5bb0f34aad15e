// Ordered writing: records made into bytes on several threads at once and written
// to one sink in order, so the bytes are those that one thread walking the records
// would write.
#pragma once

#include <cstddef>

struct ByteSink;

// A record's place, in two pointers whose meaning is the caller's (a node and a
// node under it, say); a null `outer` is the place past the last record.
struct RecordPlace {
    const void* outer;
    const void* inner;
};

// How to walk the records and write one. Records come in groups (the verbs of one
// subject, say), each record's `outer` naming its group. All three are called from
// any of the threads: `next_group` under a lock, the others without one, so they may
// only read what no thread changes meanwhile (the records, while they are being
// written, are changed by none).
struct OrderedRecords {
    RecordPlace (*next)(RecordPlace place);           // the place after `place`
    RecordPlace (*next_group)(RecordPlace place);     // the first place past its group
    void (*write)(RecordPlace place, ByteSink& out);  // appends the record's bytes
};

// Runs of whole groups are handed to a thread at a time, of about kOrderedRunBytes
// by the bytes per group of the run made last (so a list whose first groups are
// large, as the facts of the few subjects told of most are, is shared out as finely
// as one of small groups); only the walk from group to group is one thread's, the
// walk through a group is the thread's that makes it. At most kOrderedRunsPerThread
// runs a thread are handed out and not yet written, and a run that is not the
// oldest holds at most about kOrderedHeldBytes (and a record whole) before it waits
// to be: the bytes in memory stay bounded whatever the records.
constexpr size_t kOrderedRunBytes = size_t{1} << 17;
constexpr size_t kOrderedRunGroupsMost = 1024;
constexpr size_t kOrderedRunsPerThread = 2;
constexpr size_t kOrderedHeldBytes = size_t{3} << 16;
// No more groups than this are written on one thread.
constexpr size_t kOrderedFewGroups = 256;

// Appends the bytes of every record from the place `first` on to `out`, in order,
// with up to `threads` threads, this one included (fewer when no more can be
// started, and this one alone for kOrderedFewGroups groups or fewer). One thread at
// a time appends to `out`, whole runs, so a sink with a descriptor writes chunk by
// chunk as usual and its `failed` and `error` say what became of the writes.
void write_records_in_order(RecordPlace first, OrderedRecords records, ByteSink& out, int threads);
