// Recall and listing: answering questions from the tree, finding a fact by its
// number, and the full listing of the memory.
#include "recall.h"

#include <vector>

#include "io/console.h"
#include "memory/fact_index.h"

void print_fact_line(const FactRef& fact) {
    print_words(fact.subject->words);
    console_print("  ");
    print_words(fact.verb->words);
    console_print("  ");
    print_words(fact.object->words);
    console_print("\n");
}

int recall(const Word* subject, const Word* verb, const Word* object, FactRef& fact) {
    static std::vector<ObjectNode*> matches;  // kept between calls: no allocation per question
    find_recall_matches(subject, verb, object, matches);
    for (ObjectNode* o : matches) {
        fact = FactRef{o->verb->subject, o->verb, o};
        print_fact_line(fact);
    }
    return matches.empty() ? 0 : 1;
}

int show_fact(uint32_t number, FactRef& fact) {
    FactRef found = find_fact_by_number(number);
    if (found.object != nullptr) {
        fact = found;
        print_fact_line(fact);
        return 1;
    }
    console_print("I don't know.\n");
    return 0;
}

void list_memory() {
    for (const SubjectNode* s = memory; s != nullptr; s = s->next) {
        print_words(s->words);
        for (const VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            console_print("\t(type:");
            console_print_signed(v->type);
            console_print(" time:");
            console_print_signed(v->time);
            console_print(") ");
            print_words(v->words);
            for (const ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                console_print("\t(good:");
                console_print_signed(o->good);
                console_print(") ");
                print_words(o->words);
                console_print(" ");
                console_print_unsigned(o->number);
                console_print(" ");
                console_print_unsigned(o->why_number);
                console_print(" ");
                if (o->why_number != 0) {
                    console_print("(");
                    console_print_unsigned(o->why[0]);
                    console_print(") ");
                }
                console_print_unsigned(o->so_number);
                console_print(" ");
                if (o->so_number != 0) {
                    console_print("(");
                    console_print_unsigned(o->so[0]);
                    console_print(") ");
                }
                console_print("\n");
                if (o->next != nullptr) console_print("\t\t\t\t");
            }
            if (v->next != nullptr) console_print("\t");
        }
    }
}
