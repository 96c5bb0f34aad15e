// Ordered writing: whatever the number of threads and however uneven the records,
// the bytes are those of one walk in order, into a sink in memory or through a
// descriptor chunk by chunk.
#include "io/ordered_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/byte_sink.h"
#include "support/test_random.h"
#include "support/test_support.h"

namespace {

// Records as groups of texts: a place is (group, text in it); a group with no texts
// is a record of its own, as a subject with no verb would be.
using Groups = std::vector<std::vector<std::string>>;
const Groups* walked = nullptr;

RecordPlace first_in(size_t group) {
    if (group >= walked->size()) return RecordPlace{nullptr, nullptr};
    const std::vector<std::string>& texts = (*walked)[group];
    return RecordPlace{&texts, texts.empty() ? nullptr : texts.data()};
}

RecordPlace next_group(RecordPlace place) {
    const auto* texts = static_cast<const std::vector<std::string>*>(place.outer);
    return first_in(static_cast<size_t>(texts - walked->data()) + 1);
}

RecordPlace next_place(RecordPlace place) {
    const auto* texts = static_cast<const std::vector<std::string>*>(place.outer);
    const auto* text = static_cast<const std::string*>(place.inner);
    if (text != nullptr && text + 1 != texts->data() + texts->size()) {
        return RecordPlace{texts, text + 1};
    }
    return first_in(static_cast<size_t>(texts - walked->data()) + 1);
}

void write_place(RecordPlace place, ByteSink& out) {
    const auto* text = static_cast<const std::string*>(place.inner);
    if (text == nullptr) {
        out.append("(empty group)\n");
        return;
    }
    out.append(text->data(), text->size());
}

// The bytes of one walk in order, made here without the writer.
std::string walked_in_order(const Groups& groups) {
    std::string bytes;
    for (const auto& texts : groups) {
        if (texts.empty()) bytes += "(empty group)\n";
        for (const std::string& text : texts) bytes += text;
    }
    return bytes;
}

// `count` groups, mostly of a few records; now and then an empty one, one of
// thousands of records, a record of a megabyte or an empty record.
Groups make_groups(size_t count, uint32_t seed) {
    Groups groups(count);
    TestRandom random{seed};
    size_t made = 0;
    for (std::vector<std::string>& texts : groups) {
        uint32_t roll = random.below(100);
        size_t size = roll < 5 ? 0 : roll < 6 ? 3000 : 1 + random.below(4);
        for (size_t i = 0; i < size; ++i, ++made) {
            uint32_t kind = random.below(20000);
            size_t length = kind == 0 ? 1 << 20 : kind < 1000 ? 0 : 1 + random.below(60);
            texts.push_back(std::string(length, static_cast<char>('a' + made % 26)) + "#" +
                            std::to_string(made) + "\n");
        }
    }
    return groups;
}

TEST(OrderedWriter, WritesWhatOneWalkInOrderWrites) {
    const size_t sizes[] = {0,
                            1,
                            kOrderedFewGroups,
                            kOrderedFewGroups + 1,
                            kOrderedRunGroupsMost * kOrderedRunsPerThread * 3 + 5,
                            8000};
    for (size_t size : sizes) {
        const Groups groups = make_groups(size, static_cast<uint32_t>(size) + 1);
        walked = &groups;
        const std::string want = walked_in_order(groups);
        for (int threads : {1, 2, 3, 8}) {
            ByteSink out;
            out.append("head\n");
            write_records_in_order(first_in(0), OrderedRecords{next_place, next_group, write_place},
                                   out, threads);
            EXPECT_TRUE(std::string(out.contents()) == "head\n" + want)
                << size << " groups, " << threads << " threads";
        }
    }
    walked = nullptr;
}

TEST(OrderedWriter, WritesThroughADescriptorChunkByChunk) {
    ScratchDirectory scratch;
    const Groups groups = make_groups(8000, 5);
    walked = &groups;
    int fd = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ByteSink out;
    out.fd = fd;
    write_records_in_order(first_in(0), OrderedRecords{next_place, next_group, write_place}, out,
                           4);
    EXPECT_LT(out.used, kSinkChunk);  // the rest waits for write_pending, as usual
    EXPECT_TRUE(out.write_pending());
    close(fd);
    EXPECT_TRUE(read_file("out") == walked_in_order(groups));
    walked = nullptr;
}

}  // namespace
