// Damaged data files: the one record of the data files found damaged when they were
// read, so that the save that replaces one first keeps its old bytes as "name.bak".
#pragma once

// Notes how the last reading of `name` went: damaged (unreadable, cut short, or not
// as the program writes it) or not (read whole, or absent).
void note_file_damage(const char* name, bool damaged);

// True when the last reading of `name` noted it damaged and no save has since
// replaced it.
bool file_is_damaged(const char* name);

// Forgets every note (for a fresh start-up).
void forget_file_damage();

// Before a save replaces `name`: when `name` is noted damaged and something is still
// there, keeps it as "name.bak" (see keep_backup). Gives 0 when that failed, and the
// save must then leave `name` alone; else 1.
int keep_damaged_file(const char* name);
