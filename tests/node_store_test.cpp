// Node store on its own: ids of each kind counted from 1 in the order the nodes were
// made, found again from a node's address across chunks and blocks, nodes that are
// zeroed and never move, chunks on multiples of their size, and a store that starts
// again from 1 once it is emptied.
#include "memory/node_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "support/tree_fixture.h"

namespace {

class NodeStoreTest : public EmptyTreeTest {};

template <typename Node>
bool is_zeroed(const Node* node) {
    static const Node zero{};
    return std::memcmp(node, &zero, sizeof(Node)) == 0;
}

// Makes `count` nodes with `make`, each written over once made (as the tree does),
// and checks that each comes zeroed with the next id of its kind, from `first` on,
// and is found again from its id and its address after all of them were made.
template <typename Node>
void check_kind(Node* (*make)(), NodeStore<Node>& store, uint32_t first, uint32_t count) {
    std::vector<Node*> made;
    for (uint32_t id = first; id < first + count; ++id) {
        Node* node = make();
        ASSERT_TRUE(is_zeroed(node)) << id;
        ASSERT_EQ(node_id(node), NodeId<Node>{id});
        ASSERT_EQ(store.made, NodeId<Node>{id});
        std::memset(static_cast<void*>(node), 0xA5, sizeof(Node));
        made.push_back(node);
    }
    for (uint32_t id = first; id < first + count; ++id) {
        Node* node = made[id - first];
        ASSERT_EQ(node_at(store, NodeId<Node>{id}), node) << id;  // it never moved
        ASSERT_EQ(node_id(node), NodeId<Node>{id}) << id;
    }
    std::set<const unsigned char*> chunks(store.chunks.begin(), store.chunks.end());
    EXPECT_EQ(chunks.size(), store.chunks.size());
    for (const unsigned char* chunk : store.chunks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk) % kNodeChunkBytes, 0u);
    }
}

// Enough nodes of each kind for more chunks than a block of 2 MiB holds, the kinds
// made in turn so that their chunks stand side by side in the blocks.
TEST_F(NodeStoreTest, EachKindCountsItsOwnIdsAcrossChunksAndBlocks) {
    const uint32_t count = NodeStore<SubjectNode>::kPerChunk * 40 + 3;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "a fresh store" : "after release_all_nodes");
        check_kind(new_object_node, object_nodes, 1, 1);  // an object chunk first
        check_kind(new_subject_node, subject_nodes, 1, count);
        check_kind(new_verb_node, verb_nodes, 1, count / 2);
        // The kinds' ids are apart: the second object is 2 whatever was made between.
        check_kind(new_object_node, object_nodes, 2, count / 3);
        release_all_nodes();
        EXPECT_EQ(subject_nodes.made, SubjectId{});
        EXPECT_TRUE(subject_nodes.chunks.empty());
        EXPECT_TRUE(object_nodes.chunks.empty());
    }
}

}  // namespace
