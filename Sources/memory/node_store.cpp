// Node store: chunks carved from blocks of 2 MiB aligned to their size, which the
// system can back with one huge page each once the tree is large, and which are
// given back all together. Under AddressSanitizer a block's bytes are marked free
// until a node is made in them, so that a use of a node past the nodes made, or of
// any node after the blocks are given back, is reported.
#include "node_store.h"

#include <cstdlib>
#include <new>

#include "io/console.h"
#include "io/thread_ownership.h"
#include "system_memory/asan_marks.h"
#include "system_memory/huge_blocks.h"
#include "system_memory/out_of_memory.h"

NodeStore<SubjectNode> subject_nodes;
NodeStore<VerbNode> verb_nodes;
NodeStore<ObjectNode> object_nodes;

namespace {
constexpr size_t kBlockBytes = kHugeBlockBytes;
constexpr size_t kChunksPerBlock = kBlockBytes / kNodeChunkBytes;

std::vector<void*> blocks;
size_t chunks_taken = 0;  // of the newest block

// A chunk of kNodeChunkBytes starting on a multiple of its size, its bytes free.
unsigned char* take_chunk() {
    if (blocks.empty() || chunks_taken == kChunksPerBlock) {
        // Huge pages from the second block on, so that a small tree costs small pages.
        void* block = blocks.empty() ? take_small_page_block("the fact tree") : take_huge_block();
        MEMORY_MARK_FREE(block, kBlockBytes);
        blocks.push_back(block);
        chunks_taken = 0;
    }
    unsigned char* chunk =
        static_cast<unsigned char*>(blocks.back()) + kNodeChunkBytes * chunks_taken++;
    // node_id finds a chunk's head from any node's address: nothing else would tell
    // that a block came back aligned to less than its size.
    if (reinterpret_cast<uintptr_t>(chunk) % kNodeChunkBytes != 0) {
        print_error("a block of the fact tree's nodes is not aligned to its chunks");
        std::abort();
    }
    return chunk;
}

template <typename Node>
Node* new_node(NodeStore<Node>& store) {
    static_assert(alignof(Node) <= 8 && sizeof(NodeChunkHead) % 8 == 0,
                  "nodes are 8-aligned in their chunks");
    check_owner(fact_tree_owner, "new_node");
    if (store.made.value == UINT32_MAX) {
        end_out_of_memory("the fact tree (four thousand million nodes)");
    }
    NodeId<Node> id{++store.made.value};
    uint32_t chunk = id.value / NodeStore<Node>::kPerChunk;
    if (chunk >= store.chunks.size()) {
        unsigned char* start = take_chunk();
        MEMORY_MARK_USED(start, sizeof(NodeChunkHead));
        new (start) NodeChunkHead{chunk, {}};
        store.chunks.push_back(start);
    }
    Node* node = node_at(store, id);
    MEMORY_MARK_USED(node, sizeof(Node));
    return new (node) Node{};
}

template <typename Node>
void forget_nodes(NodeStore<Node>& store) {
    std::vector<unsigned char*>().swap(store.chunks);
    store.made = NodeId<Node>{};
}
}  // namespace

SubjectNode* new_subject_node() {
    return new_node(subject_nodes);
}
VerbNode* new_verb_node() {
    return new_node(verb_nodes);
}
ObjectNode* new_object_node() {
    return new_node(object_nodes);
}

void release_all_nodes() {
    check_owner(fact_tree_owner, "release_all_nodes");
    forget_nodes(subject_nodes);
    forget_nodes(verb_nodes);
    forget_nodes(object_nodes);
    for (void* block : blocks) {
        // The system's allocator owns the bytes again, as it handed them out.
        MEMORY_MARK_USED(block, kBlockBytes);
        std::free(block);
    }
    std::vector<void*>().swap(blocks);
    chunks_taken = 0;
}
