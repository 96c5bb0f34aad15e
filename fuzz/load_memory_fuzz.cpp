// Fuzz target: "memory.ia" of arbitrary bytes. The load must end without a fault,
// and whatever tree it builds must save to a file that loads complete and saves
// again to the same bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "io/damaged_files.h"
#include "io/file_names.h"
#include "memory/memory_file.h"
#include "words/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_with_file(kMemoryFile, data, size);
    int result = load_memory();
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(result == 1 || file_is_damaged(kMemoryFile));  // a file cut short is damaged
    FUZZ_CHECK(saved_files_reload_unchanged());
    FUZZ_CHECK(live_word_count() == 0);  // every Word went back to the pool
    return 0;
}
