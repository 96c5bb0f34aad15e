// Node store: the fact tree's nodes, each kind in chunks of kNodesPerChunk records
// carved from a pool, and each node named by an id that counts the nodes of its
// kind in the order they were made, from 1 (0 names none). A 4-byte id stands in for
// a pointer wherever the tree's index refers to a node, and a node never moves, so
// pointers to it stay valid until the store is emptied. Private to memory/.
#pragma once

#include <cstdint>
#include <vector>

#include "memory/fact_tree.h"

constexpr unsigned kNodeChunkBits = 10;
constexpr uint32_t kNodesPerChunk = uint32_t{1} << kNodeChunkBits;

template <typename Node>
struct NodeStore {
    std::vector<Node*> chunks;  // chunk c holds the nodes of ids c * kNodesPerChunk on
    uint32_t made = 0;          // the highest id handed out
};

extern NodeStore<SubjectNode> subject_nodes;
extern NodeStore<VerbNode> verb_nodes;
extern NodeStore<ObjectNode> object_nodes;

// The node of id `id`, which must have been handed out.
template <typename Node>
Node* node_at(const NodeStore<Node>& store, uint32_t id) {
    return store.chunks[id >> kNodeChunkBits] + (id & (kNodesPerChunk - 1));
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

// A new zeroed node with the next id, which `id` receives. Aborts when the system has
// no memory left, or no id either.
SubjectNode* new_subject_node(uint32_t& id);
VerbNode* new_verb_node(uint32_t& id);
ObjectNode* new_object_node(uint32_t& id);

// Gives back every node at once; every node and id dangles afterwards.
void release_all_nodes();
