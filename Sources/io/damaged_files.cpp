// Damaged data files: a short list of names, as the program has four data files.
#include "damaged_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "io/data_files.h"

// Holds each damaged name at most once, compared as spelled, so "a" and "./a" are separate
// entries.
static std::vector<std::string> damaged_files;

// Repeating a note changes nothing; a reading without damage takes the name off again.
void note_file_damage(const char* name, bool damaged) {
    auto found = std::find(damaged_files.begin(), damaged_files.end(), name);
    if (damaged && found == damaged_files.end()) damaged_files.push_back(name);
    if (!damaged && found != damaged_files.end()) damaged_files.erase(found);
}

bool file_is_damaged(const char* name) {
    return std::find(damaged_files.begin(), damaged_files.end(), name) != damaged_files.end();
}

void forget_file_damage() {
    damaged_files.clear();
}

int keep_damaged_file(const char* name) {
    // Nothing to keep counts as success. The note itself stays after a backup.
    if (!file_is_damaged(name) || !path_to_keep(name)) return 1;
    return keep_backup(name);
}
