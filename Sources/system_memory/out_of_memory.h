// Out of memory: what the program does when the system gives it no more memory.
// Every allocation of the program's own goes through the helpers below, and the
// standard containers reach the same end through operator new (see
// handle_out_of_memory), so that running out is never a silent abort:
//  - while a reading holds a reserve (take_memory_reserve), the first failure gives
//    the reserve back to the system and is tried again, and memory_short() tells the
//    reading to stop, keeping what it learnt;
//  - anywhere else, or when even that is not enough, the run ends at once with one
//    line on standard error naming what the memory was for, and kOutOfMemoryExit,
//    having written nothing more: a file being saved keeps its old bytes.
#pragma once

#include <cstddef>

// The exit status of a run that ran out of memory.
constexpr int kOutOfMemoryExit = 5;

// Makes operator new, which the standard containers use, spend the reserve or end
// the run as the helpers do, instead of throwing. For the programs' entry points, on
// the thread that runs the conversation: when the run ends on that thread, `flush`
// (when given) first writes out what was printed, as long as it takes no memory.
void handle_out_of_memory(void (*flush)() = nullptr);

// Memory from the system's allocator (std::free gives it back), never null: see
// above. `what` names what it is for ("the phrase table"), for the last line.
void* allocate_or_end(size_t bytes, const char* what);
void* allocate_zeroed_or_end(size_t count, size_t size, const char* what);
void* allocate_aligned_or_end(size_t alignment, size_t bytes, const char* what);
void* reallocate_or_end(void* memory, size_t bytes, const char* what);

// Memory the caller can do without (a table that may stay as large as it is, for
// `what`): null, the reserve untouched and memory_short() true, when the system has
// none.
void* try_allocate_aligned(size_t alignment, size_t bytes, const char* what);

// Sets memory aside for a reading: address space taken from the system (never
// touched, so it costs no memory), given back at the first allocation that fails
// meanwhile so that the reading can finish the step at hand and stop. Gives false
// when not even that much can be had. Clears memory_short().
bool take_memory_reserve();
// Gives the reserve back, when it was not spent.
void give_back_memory_reserve();

// Sets address space aside for the saves at the end of a run, as the reserve is set
// aside, and makes it the reserve of the saves: whatever filled the memory meanwhile
// (a reading that stopped at its end), an allocation that fails while the files are
// written spends it and is tried again, and the files are written. Setting it aside
// again while it is held changes nothing; a run that cannot set it aside goes on
// without. give_memory_aside_for_saving gives the space back unused, for a run that
// saves nothing.
void set_memory_aside_for_saving();
void reserve_memory_aside_for_saving();
void give_memory_aside_for_saving();
// True once, since the reserve was last taken, the reserve was spent or memory was
// done without; any thread may ask. What it was for, then, in a few words.
bool memory_short();
const char* memory_short_for();
// True once memory ran short at any time of the run (the reserve spent, or memory
// done without): work that could take more threads, and so more memory, then takes
// one.
bool memory_was_short();

// Ends the run: one line on standard error saying that memory for `what` ran out,
// the temporaries being written removed, and exit status kOutOfMemoryExit. Takes
// no memory; any thread may call it.
[[noreturn]] void end_out_of_memory(const char* what);

// Names a temporary file being written, which end_out_of_memory removes, until
// forget_temporary. A name of more than kTemporaryNameMax bytes is not kept.
constexpr size_t kTemporaryNameMax = 255;
void note_temporary(const char* name);
void forget_temporary(const char* name);
