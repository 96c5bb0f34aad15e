// Node store: the fact tree's nodes, the ids that name them and where they are kept.
// Each kind of node is kept in chunks of 64 KiB, and each node is named by an id of
// its kind that counts the nodes of that kind in the order they were made, from 1 (0
// names none). A 4-byte id stands in for a pointer wherever the tree's index refers
// to a node; a node's id is worked out from its address, as a chunk starts on a
// multiple of its size (which is checked as each chunk is made) and says which chunk
// it is. A node never moves, so pointers to it stay valid until the store is
// emptied. The tree (fact_tree.h) and its index (fact_index.h) both stand on this
// header, and only memory/ makes or releases nodes; the rest of the program reads
// them through the tree.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "memory/phrase_table.h"

struct SubjectNode;
struct VerbNode;
struct ObjectNode;

// The id of a node of the kind `Node`: an id of one kind cannot stand for another.
template <typename Node>
struct NodeId {
    uint32_t value = 0;  // 0 names no node
    friend constexpr bool operator==(NodeId, NodeId) = default;
    friend constexpr auto operator<=>(NodeId, NodeId) = default;
};
using SubjectId = NodeId<SubjectNode>;
using VerbId = NodeId<VerbNode>;
using ObjectId = NodeId<ObjectNode>;

// A fact's number, by which links and the memory file name the fact; 0 for a fact
// that has none.
struct FactNumber {
    uint32_t value = 0;
    friend constexpr bool operator==(FactNumber, FactNumber) = default;
    friend constexpr auto operator<=>(FactNumber, FactNumber) = default;
};

// Where a fact's why and so lists are kept (fact_tree.h, fact_links); 0 for none.
struct LinkListSlot {
    uint32_t value = 0;
    friend constexpr bool operator==(LinkListSlot, LinkListSlot) = default;
};

// A node's share of the index (its parent, counts and the links of the groups it
// belongs to), kept as bytes that only the index reads and writes (fact_index.h).
struct SubjectIndexPart {
    alignas(4) unsigned char bytes[12];
};
struct VerbIndexPart {
    alignas(4) unsigned char bytes[12];
};
struct ObjectIndexPart {
    alignas(4) unsigned char bytes[16];
};

struct ObjectNode {
    ObjectNode* next;         // following object under the same verb node
    Phrase phrase;            // the object phrase; may be the empty phrase
    FactNumber number;        // none while it has none
    int32_t good;             // judgement: 0 none, 1 good, 2 bad
    LinkListSlot link_lists;  // where its why and so lists are kept
    ObjectIndexPart index;
};

struct VerbNode {
    VerbNode* next;       // following verb phrase of the same subject
    ObjectNode* objects;  // objects said with this subject and verb phrase
    Phrase phrase;        // the verb phrase
    int32_t type;         // codes of the verb phrase, fixed when the node is made
    int32_t time;
    VerbIndexPart index;
};

struct SubjectNode {
    SubjectNode* next;  // following subject of `memory`
    VerbNode* verbs;    // verb phrases said of this subject
    Phrase phrase;      // the subject phrase
    SubjectIndexPart index;
};
static_assert(sizeof(void*) != 8 ||
                  (sizeof(ObjectNode) == 40 && sizeof(VerbNode) == 40 && sizeof(SubjectNode) == 32),
              "nodes are packed: a million facts cost their nodes and little more");

// A fact addressed by its three nodes; owns nothing. All null means no fact.
struct FactRef {
    SubjectNode* subject = nullptr;
    VerbNode* verb = nullptr;
    ObjectNode* object = nullptr;
};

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
    NodeId<Node> made;                   // the highest id handed out
};

extern NodeStore<SubjectNode> subject_nodes;
extern NodeStore<VerbNode> verb_nodes;
extern NodeStore<ObjectNode> object_nodes;

// The node of id `id`, which must have been handed out.
template <typename Node>
Node* node_at(const NodeStore<Node>& store, NodeId<Node> id) {
    unsigned char* chunk = store.chunks[id.value / NodeStore<Node>::kPerChunk];
    return reinterpret_cast<Node*>(chunk + sizeof(NodeChunkHead)) +
           id.value % NodeStore<Node>::kPerChunk;
}
inline SubjectNode* subject_at(SubjectId id) {
    return node_at(subject_nodes, id);
}
inline VerbNode* verb_at(VerbId id) {
    return node_at(verb_nodes, id);
}
inline ObjectNode* object_at(ObjectId id) {
    return node_at(object_nodes, id);
}

// The id of a node of the store.
template <typename Node>
NodeId<Node> node_id(const Node* node) {
    auto address = reinterpret_cast<uintptr_t>(node);
    uintptr_t start = address & ~uintptr_t{kNodeChunkBytes - 1};
    const auto* head = reinterpret_cast<const NodeChunkHead*>(start);
    auto place = static_cast<uint32_t>((address - start - sizeof(NodeChunkHead)) / sizeof(Node));
    return NodeId<Node>{head->number * NodeStore<Node>::kPerChunk + place};
}

// A new zeroed node with the next id. When the system has no memory left it spends
// a reading's reserve or ends the run (system_memory/out_of_memory.h), as it does when no id is
// left either.
SubjectNode* new_subject_node();
VerbNode* new_verb_node();
ObjectNode* new_object_node();

// Gives back every node at once; every node and id dangles afterwards.
void release_all_nodes();
