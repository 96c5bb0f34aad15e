// Numbers in data files: which tokens read as numbers, and the limits of 32 bits.
#include "io/numbers.h"

#include <gtest/gtest.h>

namespace {

// Runs both number parsers over one table of texts and checks the verdict and the value each
// gives. A minus sign is accepted by the signed parser alone and a plus sign by neither, while an
// empty text, a lone "-", a fraction or trailing letters fail in both. The rows beside the 32-bit
// limits pin the last value accepted and the first refused.
TEST(Numbers, OnlyPlainDecimalsWithinThirtyTwoBitsAreRead) {
    struct Case {
        const char* text;
        bool unsigned_ok;
        uint32_t unsigned_value;
        bool signed_ok;
        int32_t signed_value;
    };
    const Case cases[] = {
        {"0", true, 0, true, 0},
        {"007", true, 7, true, 7},  // leading zeros are read
        {"4294967295", true, 4294967295u, false, 0},
        {"4294967296", false, 0, false, 0},
        {"99999999999999999999", false, 0, false, 0},  // no wrap-around on the way
        {"2147483647", true, 2147483647u, true, 2147483647},
        {"2147483648", true, 2147483648u, false, 0},
        {"-2147483648", false, 0, true, INT32_MIN},
        {"-2147483649", false, 0, false, 0},
        {"-0", false, 0, true, 0},
        {"-5", false, 0, true, -5},
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"+1", false, 0, false, 0},
        {"--1", false, 0, false, 0},
        {"1.5", false, 0, false, 0},
        {"12a", false, 0, false, 0},
        {"\xA3"
         "1",
         false, 0, false, 0},
    };
    for (const Case& c : cases) {
        // The preset 12345 shows that a refused text leaves the output alone: "2147483648" fits
        // unsigned but not signed, so signed_value must still be 12345.
        uint32_t unsigned_value = 12345;
        int32_t signed_value = 12345;
        EXPECT_EQ(parse_unsigned(c.text, unsigned_value), c.unsigned_ok) << c.text;
        EXPECT_EQ(unsigned_value, c.unsigned_ok ? c.unsigned_value : 12345u) << c.text;
        EXPECT_EQ(parse_signed(c.text, signed_value), c.signed_ok) << c.text;
        EXPECT_EQ(signed_value, c.signed_ok ? c.signed_value : 12345) << c.text;
    }
}

}  // namespace
