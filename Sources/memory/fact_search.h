// Fact search: lookups of the fact tree for readers of questions other than recall,
// answered from the tree's index (never by a walk of the whole tree), and the walks
// over the nodes made since an earlier call that let such a reader keep tables of
// its own up to date at a cost that follows what is new.
#pragma once

#include <cstdint>
#include <vector>

#include "memory/fact_tree.h"
#include "memory/phrase_table.h"

// Appends every subject node whose phrase matches `asked` exactly or loosely, in
// list order. Costs what the subjects of its loose form are.
void find_matching_subjects(const AskedPhrase& asked, std::vector<SubjectNode*>& out);

// Appends, in no particular order, every fact whose subject matches `subject` and
// whose object matches `object` (each exactly or loosely), whatever its verb phrase;
// or whose verb phrase and object match `verb` and `object`. Each costs what the
// group holds, as recall's lookups do.
void find_subject_object_facts(const AskedPhrase& subject, const AskedPhrase& object,
                               std::vector<ObjectNode*>& out);
void find_verb_object_facts(const AskedPhrase& verb, const AskedPhrase& object,
                            std::vector<ObjectNode*>& out);

// The number of objects under a verb node, read from the index.
uint32_t objects_under(const VerbNode* verb);

// The fact an object node is part of.
FactRef fact_of_object(ObjectNode* object);

// Whether the fact of `a` comes before that of `b` in tree order.
bool fact_comes_before(const ObjectNode* a, const ObjectNode* b);

// Appends the phrases of at most `most` verb nodes made after the first `seen`, in
// the order they were made, and counts them into `seen`; appends nothing once every
// node made is counted. Nodes are never removed but all at once, by free_memory,
// after which `seen` must start from 0 again.
void new_verb_phrases(uint32_t& seen, uint32_t most, std::vector<Phrase>& out);
// The same for the loose forms of the objects' phrases.
void new_object_loose_forms(uint32_t& seen, uint32_t most, std::vector<Phrase>& out);

// The numbers of verb and object nodes made: what `seen` reaches.
uint32_t verb_nodes_made();
uint32_t object_nodes_made();
