// Fact search: thin public doors to the tree's index (fact_index.h), which stays
// private to memory/.
#include "fact_search.h"

#include <algorithm>

#include "memory/fact_index.h"
#include "memory/node_store.h"

void find_matching_subjects(const AskedPhrase& asked, std::vector<SubjectNode*>& out) {
    // An id of 0 means the asked phrase has no loose form to look up, so no subject can match.
    if (asked.loose.id == 0) return;
    // Entries the caller already had in `out` stay in place; only those from here on are reversed
    // below.
    size_t first = out.size();
    // The chain runs newest first.
    for (SubjectNode* subject = latest_subject_of_loose_form(asked.loose); subject != nullptr;
         subject = earlier_subject_of_same_loose_form(subject)) {
        if (matches(subject, asked)) out.push_back(subject);
    }
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

void find_subject_object_facts(const AskedPhrase& subject, const AskedPhrase& object,
                               std::vector<ObjectNode*>& out) {
    find_subject_object_group(subject, object, out);
}

void find_verb_object_facts(const AskedPhrase& verb, const AskedPhrase& object,
                            std::vector<ObjectNode*>& out) {
    find_verb_object_group(verb, object, out);
}

uint32_t objects_under(const VerbNode* verb) {
    return index_of(verb).object_count;
}

FactRef fact_of_object(ObjectNode* object) {
    return fact_of(object);
}

// Tree order is not creation order: object 9 under subject 1 comes before object 3 under subject
// 2, because subjects are compared first.
bool fact_comes_before(const ObjectNode* a, const ObjectNode* b) {
    return comes_before(tree_place(a), tree_place(b));
}

void new_verb_phrases(uint32_t& seen, uint32_t most, std::vector<Phrase>& out) {
    for (uint32_t made = verb_nodes.made.value; seen < made && most > 0; --most) {
        // Ids start at 1, so `seen` is also the id of the last node read: with 3 seen, 10 made and
        // `most` 4, this reads nodes 4 to 7 and leaves `seen` at 7.
        out.push_back(verb_at(VerbId{++seen})->phrase);
    }
}

void new_object_loose_forms(uint32_t& seen, uint32_t most, std::vector<Phrase>& out) {
    for (uint32_t made = object_nodes.made.value; seen < made && most > 0; --most) {
        // The loose form comes from the object's index part, not from its phrase.
        out.push_back(index_of(object_at(ObjectId{++seen})).loose);
    }
}

uint32_t verb_nodes_made() {
    return verb_nodes.made.value;
}

uint32_t object_nodes_made() {
    return object_nodes.made.value;
}
