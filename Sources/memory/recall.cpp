// Recall and listing: answering questions from the tree, finding a fact by its
// number, and the full listing of the memory.
#include "recall.h"

#include <algorithm>
#include <vector>

#include "io/console.h"
#include "memory/fact_index.h"
#include "memory/fact_tree.h"
#include "memory/node_store.h"

void print_fact_line(const FactRef& fact) {
    print_phrase(fact.subject->phrase);
    console_print("  ");
    print_phrase(fact.verb->phrase);
    console_print("  ");
    print_phrase(fact.object->phrase);
    console_print("\n");
}

namespace {
// A fact found by recall, with its place in tree order.
struct Found {
    TreePlace place;
    ObjectNode* object;
};

std::vector<Found> matches_found;  // kept between questions: no allocation per question

// Fills `matches_found` with every fact of which at least two of the three parts
// match the asked parts, in tree order. Each fact belongs to at most one of the three
// groups taken, and the cost follows the number of facts found, not the tree's size.
void find_recall_matches(const Word* subject_words, const Word* verb_words,
                         const Word* object_words) {
    const Word* const lists[] = {subject_words, verb_words, object_words};
    AskedPhrase asked[3];
    ask_phrases(lists, asked, 3);
    const AskedPhrase& subject = asked[0];
    const AskedPhrase& verb = asked[1];
    const AskedPhrase& object = asked[2];
    prefetch_groups(subject, verb, object);
    matches_found.clear();
    // The record of each object found is fetched here, long before its line is
    // printed; its subject and verb phrase are nearly always those asked about.
    auto take = [](ObjectNode* o) {
        prefetch_phrase(o->phrase);
        matches_found.push_back(Found{tree_place(o), o});
    };
    // Subject and verb phrase match: every object of each verb node of the group.
    static std::vector<VerbNode*> verbs;
    static std::vector<ObjectNode*> objects;
    verbs.clear();
    find_subject_verb_group(subject, verb, verbs);
    for (const VerbNode* v : verbs) {
        for (ObjectNode* o = v->objects; o != nullptr; o = o->next) take(o);
    }
    // Subject and object match, the verb phrase not (else it was taken above).
    objects.clear();
    find_subject_object_group(subject, object, objects);
    for (ObjectNode* o : objects) {
        if (!matches(fact_of(o).verb, verb)) take(o);
    }
    // Verb phrase and object match, the subject not.
    objects.clear();
    find_verb_object_group(verb, object, objects);
    for (ObjectNode* o : objects) {
        if (!matches(fact_of(o).subject, subject)) take(o);
    }
    std::sort(matches_found.begin(), matches_found.end(),
              [](const Found& a, const Found& b) { return comes_before(a.place, b.place); });
}
}  // namespace

int recall(const Word* subject, const Word* verb, const Word* object, FactRef& fact) {
    find_recall_matches(subject, verb, object);
    for (const Found& match : matches_found) {
        fact = fact_of(match.object);
        print_fact_line(fact);
    }
    return matches_found.empty() ? 0 : 1;
}

int show_fact(FactNumber number, FactRef& fact) {
    FactRef found = find_fact_by_number(number);
    if (found.object != nullptr) {
        fact = found;
        print_fact_line(fact);
        return 1;
    }
    console_print("I don't know.\n");
    return 0;
}

FactRef find_numbered_fact(FactNumber number) {
    return find_fact_by_number(number);
}

uint64_t count_facts() {
    return object_nodes.made.value;
}

void list_memory() {
    list_memory_until(nullptr);
}

uint64_t list_memory_until(bool (*stop)()) {
    uint64_t listed = 0;
    for (const SubjectNode* s = memory; s != nullptr; s = s->next) {
        print_phrase(s->phrase);
        for (const VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            console_print("\t(type:");
            console_print_signed(v->type);
            console_print(" time:");
            console_print_signed(v->time);
            console_print(") ");
            print_phrase(v->phrase);
            for (const ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                console_print("\t(good:");
                console_print_signed(o->good);
                console_print(") ");
                print_phrase(o->phrase);
                console_print(" ");
                console_print_unsigned(o->number.value);
                console_print(" ");
                for (LinkList list : {kLinkWhy, kLinkSo}) {
                    LinkSpan links = fact_links(o, list);
                    console_print_unsigned(links.count);
                    console_print(" ");
                    if (links.count != 0) {
                        console_print("(");
                        console_print_unsigned(links.entries[0].value);
                        console_print(") ");
                    }
                }
                console_print("\n");
                ++listed;
                if (stop != nullptr && stop()) return listed;
                if (o->next != nullptr) console_print("\t\t\t\t");
            }
            if (v->next != nullptr) console_print("\t");
        }
    }
    return listed;
}

namespace {
// Facts that share one part with a question, gathered kind by kind.
struct SharingSearch {
    size_t most;
    std::vector<FactSharingAPart> found[3];  // by SharedPart

    bool has(const ObjectNode* object) const {
        for (const auto& kind : found) {
            for (const FactSharingAPart& entry : kind) {
                if (entry.fact.object == object) return true;
            }
        }
        return false;
    }
    bool full(SharedPart part) const { return found[part].size() >= most; }
    void take(ObjectNode* object, SharedPart part) {
        if (!full(part) && !has(object)) found[part].push_back({fact_of(object), part});
    }
};

// The facts of the stored subjects that match `asked`, in tree order.
void take_subject_facts(SharingSearch& search, const AskedPhrase& asked) {
    if (asked.loose.id == 0) return;
    // A subject's chain holds the subjects of one loose form, nearly always one or two.
    constexpr int kSubjectsMost = 16;
    int seen = 0;
    for (SubjectNode* subject = latest_subject_of_loose_form(asked.loose);
         subject != nullptr && seen < kSubjectsMost; ++seen) {
        if (matches(subject, asked)) {
            for (VerbNode* v = subject->verbs; v != nullptr && !search.full(kSharedSubject);
                 v = v->next) {
                for (ObjectNode* o = v->objects; o != nullptr && !search.full(kSharedSubject);
                     o = o->next) {
                    search.take(o, kSharedSubject);
                }
            }
        }
        subject = earlier_subject_of_same_loose_form(subject);
    }
}
}  // namespace

bool find_facts_sharing_a_part(const Word* subject, const Word* verb, const Word* object,
                               std::vector<FactSharingAPart>& out, size_t most) {
    out.clear();
    if (most == 0) return true;
    group_new_objects();
    const Word* const lists[] = {subject, verb, object};
    AskedPhrase asked[3];
    ask_phrases(lists, asked, 3);
    // An empty asked part shares nothing: it is no word of the question.
    for (int i = 0; i < 3; ++i) {
        if (lists[i] == nullptr) asked[i] = AskedPhrase{};
    }
    SharingSearch search{most, {}};
    // The asked subject, and on the exchanged try the asked object, against the
    // stored subjects.
    take_subject_facts(search, asked[0]);
    take_subject_facts(search, asked[2]);
    // The verb phrase: the objects of the first verb node of its loose form.
    if (ObjectNode* first = first_object_of_verb_form(asked[1].loose)) {
        for (ObjectNode* o = verb_of(first)->objects; o != nullptr && !search.full(kSharedVerb);
             o = o->next) {
            search.take(o, kSharedVerb);
        }
    }
    // The asked object, and on the exchanged try the asked subject, against the stored
    // objects: one group lookup for each verb phrase said.
    bool complete = true;
    if (asked[0].loose.id != 0 || asked[2].loose.id != 0) {
        static std::vector<Phrase> forms;
        forms.resize(kVerbFormsSearched);
        size_t count = list_verb_forms(forms.data(), forms.size());
        complete = count <= forms.size();
        if (count > forms.size()) count = forms.size();
        for (size_t i = 0; i < count && !search.full(kSharedObject); ++i) {
            for (const AskedPhrase* part : {&asked[2], &asked[0]}) {
                if (ObjectNode* o = latest_of_verb_object_group(forms[i], part->loose)) {
                    search.take(o, kSharedObject);
                }
            }
        }
    }
    // In turn: a subject, a verb phrase, an object, and again.
    for (size_t i = 0; out.size() < most && i < most; ++i) {
        for (const auto& kind : search.found) {
            if (i < kind.size() && out.size() < most) out.push_back(kind[i]);
        }
    }
    return complete;
}
