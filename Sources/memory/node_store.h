// Node store: the fact tree's nodes, each kind in chunks of 64 KiB, and each node
// named by an id that counts the nodes of its kind in the order they were made,
// from 1 (0 names none). A 4-byte id stands in for a pointer wherever the tree's
// index refers to a node; a node's id is worked out from its address, as a chunk
// starts on a multiple of its size and says which chunk it is. A node never moves,
// so pointers to it stay valid until the store is emptied. Private to memory/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "memory/fact_tree.h"

constexpr size_t kNodeChunkBytes = size_t{1} << 16;

// What starts every chunk; its nodes follow. It fills a cache line, so that no node
// of 32 bytes stands across two lines.
struct NodeChunkHead {
    uint32_t number;  // the chunk's place in its store's `chunks`
    unsigned char unused[60];
};

template <typename Node>
struct NodeStore {
    static constexpr uint32_t kPerChunk = (kNodeChunkBytes - sizeof(NodeChunkHead)) / sizeof(Node);
    std::vector<unsigned char*> chunks;  // chunk c holds the ids c * kPerChunk on
    uint32_t made = 0;                   // the highest id handed out
};

extern NodeStore<SubjectNode> subject_nodes;
extern NodeStore<VerbNode> verb_nodes;
extern NodeStore<ObjectNode> object_nodes;

// The node of id `id`, which must have been handed out.
template <typename Node>
Node* node_at(const NodeStore<Node>& store, uint32_t id) {
    unsigned char* chunk = store.chunks[id / NodeStore<Node>::kPerChunk];
    return reinterpret_cast<Node*>(chunk + sizeof(NodeChunkHead)) + id % NodeStore<Node>::kPerChunk;
}
inline SubjectNode* subject_at(uint32_t id) {
    return node_at(subject_nodes, id);
}
inline VerbNode* verb_at(uint32_t id) {
    return node_at(verb_nodes, id);
}
inline ObjectNode* object_at(uint32_t id) {
    return node_at(object_nodes, id);
}

// The id of a node of the store.
template <typename Node>
uint32_t node_id(const Node* node) {
    auto address = reinterpret_cast<uintptr_t>(node);
    uintptr_t start = address & ~uintptr_t{kNodeChunkBytes - 1};
    const auto* head = reinterpret_cast<const NodeChunkHead*>(start);
    auto place = static_cast<uint32_t>((address - start - sizeof(NodeChunkHead)) / sizeof(Node));
    return head->number * NodeStore<Node>::kPerChunk + place;
}

// A new zeroed node with the next id. When the system has no memory left it spends
// a reading's reserve or ends the run (io/out_of_memory.h), as it does when no id is
// left either.
SubjectNode* new_subject_node();
VerbNode* new_verb_node();
ObjectNode* new_object_node();

// Gives back every node at once; every node and id dangles afterwards.
void release_all_nodes();
