// Marker tokens of the data files: the byte 0xA3, "$#", one lower-case letter, "#$"
// and the byte 0xA3 again, seven bytes in all.
#pragma once

#include <cstring>

inline constexpr char MARK_KEYS[] = "\xA3$#k#$\xA3";     // opens a rule record
inline constexpr char MARK_WORDS[] = "\xA3$#s#$\xA3";    // closes a rule's keys
inline constexpr char MARK_END[] = "\xA3$#e#$\xA3";      // closes a data file
inline constexpr char MARK_SUBJECT[] = "\xA3$#o#$\xA3";  // opens a subject record
inline constexpr char MARK_VERB[] = "\xA3$#v#$\xA3";     // opens a verb record
inline constexpr char MARK_OBJECT[] = "\xA3$#a#$\xA3";   // opens an object record (a fact)

// True when `token` is exactly `marker` (or any other text), byte for byte.
inline bool is_token(const char* token, const char* marker) {
    return std::strcmp(token, marker) == 0;
}
