// The token reader against a plain byte-by-byte split: random bytes from white
// space, control bytes that are no white space, letters and bytes from 0x80 up,
// delivered in chunks of every size, so that tokens start and end at every offset
// of the reader's eight-byte scan and of its buffer.
#include "io/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

bool separates(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == '\0';
}

std::vector<std::string> reference_tokens(const std::string& bytes) {
    std::vector<std::string> tokens;
    std::string token;
    for (unsigned char byte : bytes) {
        if (separates(byte)) {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token.push_back(static_cast<char>(byte));
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

// Hands out the bytes in chunks of `chunk_size`, as a slow pipe would.
const std::string* feed_bytes = nullptr;
size_t feed_position = 0;
size_t chunk_size = 1;
size_t feed_chunk(Input& input) {
    size_t take = std::min({chunk_size, input.capacity, feed_bytes->size() - feed_position});
    std::copy_n(feed_bytes->data() + feed_position, take, input.buffer);
    feed_position += take;
    return take;
}

TEST(ReadToken, AgreesWithAPlainSplitOnRandomBytes) {
    const unsigned char alphabet[] = {' ',  '\t', '\n', '\v', '\f', '\r', '\0', 0x01, 0x08, 0x0E,
                                      0x1F, '!',  'a',  'z',  '.',  0x7F, 0x80, 0xA3, 0xC3, 0xFF};
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        size_t size = random() % 300;
        // Mostly letters, so that tokens of every length up to a few dozen bytes occur.
        for (size_t i = 0; i < size; ++i) {
            bytes.push_back(random() % 3 == 0
                                ? static_cast<char>(alphabet[random() % sizeof alphabet])
                                : static_cast<char>('a' + random() % 26));
        }
        std::vector<std::string> want = reference_tokens(bytes);
        feed_bytes = &bytes;
        feed_position = 0;
        chunk_size = round % 4 == 0 ? 1 + random() % 9 : 1 + random() % 400;
        Input in;
        in.refill = feed_chunk;
        char out[kWordMax + 1];
        for (size_t t = 0;; ++t) {
            int64_t length = read_token(in, out, sizeof out);
            if (length < 0) {
                EXPECT_EQ(t, want.size()) << visible(bytes);
                break;
            }
            ASSERT_LT(t, want.size()) << visible(bytes);
            EXPECT_EQ(length, static_cast<int64_t>(want[t].size())) << visible(bytes);
            std::string got = out;
            if (want[t].size() <= static_cast<size_t>(kWordMax)) {
                EXPECT_EQ(visible(got), visible(want[t])) << visible(bytes);
            } else {
                // A long token is cut; what is kept is where it begins.
                EXPECT_LE(got.size(), static_cast<size_t>(kWordMax));
                EXPECT_EQ(visible(want[t].substr(0, got.size())), visible(got)) << visible(bytes);
            }
        }
        close_input(in);
    }
}

}  // namespace
