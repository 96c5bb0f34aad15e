// Node store: chunks of nodes from one pool, which gives them back all together.
#include "node_store.h"

#include <cstdlib>
#include <new>

#include "words/pool.h"

NodeStore<SubjectNode> subject_nodes;
NodeStore<VerbNode> verb_nodes;
NodeStore<ObjectNode> object_nodes;

namespace {
Pool node_chunks;

template <typename Node>
Node* new_node(NodeStore<Node>& store, uint32_t& id) {
    static_assert(kNodesPerChunk * sizeof(Node) <= kPoolBlockBytes, "a chunk fits a pool piece");
    static_assert(alignof(Node) <= 8, "pool pieces are 8-aligned");
    if (store.made == UINT32_MAX) std::abort();  // four billion nodes: out of memory
    id = ++store.made;
    if ((id >> kNodeChunkBits) >= store.chunks.size()) {
        void* chunk = pool_take(node_chunks, kNodesPerChunk * sizeof(Node));
        store.chunks.push_back(static_cast<Node*>(chunk));
    }
    return new (node_at(store, id)) Node{};
}

template <typename Node>
void forget_nodes(NodeStore<Node>& store) {
    std::vector<Node*>().swap(store.chunks);
    store.made = 0;
}
}  // namespace

SubjectNode* new_subject_node(uint32_t& id) {
    return new_node(subject_nodes, id);
}
VerbNode* new_verb_node(uint32_t& id) {
    return new_node(verb_nodes, id);
}
ObjectNode* new_object_node(uint32_t& id) {
    return new_node(object_nodes, id);
}

void release_all_nodes() {
    forget_nodes(subject_nodes);
    forget_nodes(verb_nodes);
    forget_nodes(object_nodes);
    pool_release(node_chunks);
}
