// UTF-8: the length and code point of one well-formed sequence.
#include "utf8.h"

// Classifies the lead byte to get the sequence length and its payload bits, then folds in six bits
// from each continuation byte; `code` is written only on success.
size_t utf8_sequence_length(const unsigned char* bytes, size_t size, unsigned* code) {
    unsigned char lead = bytes[0];
    size_t length;
    unsigned value;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
        if (code != nullptr) *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so bytes[1] is not read when only the lead byte is available.
    if (size < length || bytes[1] < low || bytes[1] > high) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
        // For C3 A9 the value goes from 3 to (3 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (bytes[i] & 0x3Fu);
    }
    if (code != nullptr) *code = value;
    return length;
}
