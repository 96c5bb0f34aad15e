// Numbers in data files: a token read as a decimal number, exactly as the files
// write them, with nothing before or after the digits.
#pragma once

#include <cstdint>

// Reads `text` as an unsigned decimal of 32 bits: one digit or more and nothing
// else (leading zeros allowed). Gives true and sets `value`; on anything else, an
// empty text or a number above UINT32_MAX included, gives false and leaves `value`.
inline bool parse_unsigned(const char* text, uint32_t& value) {
    if (*text == '\0') return false;
    uint64_t result = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        result = result * 10 + static_cast<uint64_t>(*p - '0');
        if (result > UINT32_MAX) return false;
    }
    value = static_cast<uint32_t>(result);
    return true;
}

// Reads `text` as a signed decimal of 32 bits: the digits as for parse_unsigned,
// after a minus sign for a negative number. Gives true and sets `value`; false,
// leaving `value`, for anything else or a number outside INT32_MIN..INT32_MAX.
inline bool parse_signed(const char* text, int32_t& value) {
    bool negative = *text == '-';
    uint32_t magnitude;
    if (!parse_unsigned(negative ? text + 1 : text, magnitude)) return false;
    if (negative ? magnitude > 2147483648u : magnitude > 2147483647u) return false;
    value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                     : static_cast<int32_t>(magnitude);
    return true;
}
