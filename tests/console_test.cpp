// The token reader against a plain byte-by-byte split: random bytes from white
// space, control bytes that are no white space, letters, UTF-8 characters and bytes
// from 0x80 up, delivered in chunks of every size and read into token fields of
// every size, so that tokens start and end at every offset of the reader's
// eight-byte scan and of its buffer, and are shorter than, as long as and longer
// than the field.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "io/token_reader.h"
#include "io/utf8.h"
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

// What a field of `capacity` bytes keeps of `token`: whole characters (a byte that
// starts no well-formed character counts as one) while they fit in capacity - 1.
std::string reference_cut(const std::string& token, size_t capacity) {
    const size_t kept = capacity - 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(token.data());
    size_t end = 0;
    while (end < token.size()) {
        size_t length = std::max<size_t>(1, utf8_sequence_length(bytes + end, token.size() - end));
        if (end + length > kept) break;
        end += length;
    }
    return token.substr(0, end);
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
    const unsigned char others[] = {0x01, 0x08, 0x0E, 0x1F, '!', '.', 0x7F, 0x80, 0xA3, 0xC3, 0xFF};
    const unsigned char spaces[] = {' ', '\t', '\n', '\v', '\f', '\r', '\0'};
    const char* const characters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    // The fields the program reads into (a word, the name, a file name) and sizes
    // around and between them.
    const size_t capacities[] = {1, 2, 3, 5, 8, 18, 20, 21, 22, 33, 64, 199, 200, 201, 263};
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        const size_t capacity = capacities[round % std::size(capacities)];
        // Tokens mostly a little shorter or longer than the field.
        const size_t mean_token = 1 + random() % (2 * capacity + 8);
        std::string bytes;
        const size_t size = random() % (8 * mean_token + 40);
        while (bytes.size() < size) {
            size_t pick = random() % (mean_token + 1);
            if (pick == 0) {
                bytes.push_back(static_cast<char>(spaces[random() % std::size(spaces)]));
            } else if (pick % 11 == 1) {
                bytes.push_back(static_cast<char>(others[random() % std::size(others)]));
            } else if (pick % 7 == 2) {
                bytes += characters[random() % std::size(characters)];
            } else {
                bytes.push_back(static_cast<char>('a' + random() % 26));
            }
        }
        const std::vector<std::string> want = reference_tokens(bytes);
        feed_bytes = &bytes;
        feed_position = 0;
        chunk_size = round % 4 == 0 ? 1 + random() % 9 : 1 + random() % 400;
        Input in;
        in.refill = feed_chunk;
        std::vector<char> out(capacity, '\x55');
        for (size_t t = 0;; ++t) {
            SCOPED_TRACE("field of " + std::to_string(capacity) + " bytes, token " +
                         std::to_string(t) + " of " + visible(bytes));
            int64_t length = read_token(in, out.data(), capacity);
            if (length < 0) {
                EXPECT_EQ(t, want.size());
                break;
            }
            ASSERT_LT(t, want.size());
            EXPECT_EQ(length, static_cast<int64_t>(want[t].size()));
            EXPECT_EQ(visible(out.data()), visible(reference_cut(want[t], capacity)));
        }
        close_input(in);
    }
}

}  // namespace
