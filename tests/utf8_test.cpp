// UTF-8 recognition shared by the token reader, the line editor's prompt and the
// exporter: every boundary of the well-formed ranges, and sequences cut short.
#include "io/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

TEST(Utf8, RecognisesExactlyTheWellFormedSequences) {
    struct Case {
        const char* bytes;
        size_t size;  // bytes available
        size_t want;
        unsigned code;  // checked when `want` is not 0
    };
    const Case cases[] = {
        {"a", 1, 1, 'a'},
        {"\x7F", 1, 1, 0x7F},
        {"\xC3\xA9", 2, 2, 0xE9},              // é
        {"\xC2\x80", 2, 2, 0x80},              // lowest two-byte form
        {"\xC1\xBF", 2, 0, 0},                 // over-long form of 0x7F
        {"\xC3\x28", 2, 0, 0},                 // second byte no continuation
        {"\xE0\xA0\x80", 3, 3, 0x800},         // lowest three-byte form
        {"\xE0\x9F\xBF", 3, 0, 0},             // over-long
        {"\xED\x9F\xBF", 3, 3, 0xD7FF},        // last before the surrogates
        {"\xED\xA0\x80", 3, 0, 0},             // a surrogate
        {"\xE2\x82\xAC", 3, 3, 0x20AC},        // €
        {"\xE2\x82\xAC", 2, 0, 0},             // cut short by the bytes available
        {"\xF0\x90\x80\x80", 4, 4, 0x10000},   // lowest four-byte form
        {"\xF0\x8F\xBF\xBF", 4, 0, 0},         // over-long
        {"\xF4\x8F\xBF\xBF", 4, 4, 0x10FFFF},  // highest code point
        {"\xF4\x90\x80\x80", 4, 0, 0},         // past U+10FFFF
        {"\xF5\x80\x80\x80", 4, 0, 0},
        {"\x80", 1, 0, 0},           // a stray continuation byte
        {"\xA3$#e#$\xA3", 7, 0, 0},  // the marker's first byte starts nothing
    };
    for (const Case& c : cases) {
        const std::string bytes(c.bytes, c.size);
        unsigned code = 0xFFFFFFFF;
        size_t length = utf8_sequence_length(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             c.size, &code);
        EXPECT_EQ(length, c.want) << visible(bytes);
        if (c.want != 0) {
            EXPECT_EQ(code, c.code) << visible(bytes);
        }
        EXPECT_EQ(
            utf8_sequence_length(reinterpret_cast<const unsigned char*>(bytes.data()), c.size),
            c.want)
            << "without a code point: " << visible(bytes);
    }
}

}  // namespace
