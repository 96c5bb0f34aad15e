// Recall and listing: answering questions from the tree, finding a fact by its
// number, and the full listing of the memory.
#include "recall.h"

#include "io/console.h"
#include "words/phrase_match.h"

void print_fact_line(const FactRef& fact) {
    print_words(fact.subject->words);
    console_print("  ");
    print_words(fact.verb->words);
    console_print("  ");
    print_words(fact.object->words);
    console_print("\n");
}

static int part_matches(const Word* stored, const Word* asked) {
    return compare_phrases(stored, asked) != kMatchNone ? 1 : 0;
}

int recall(const Word* subject, const Word* verb, const Word* object, FactRef& fact) {
    int result = 0;
    for (SubjectNode* s = memory; s != nullptr; s = s->next) {
        int subject_match = part_matches(s->words, subject);
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            int verb_match = part_matches(v->words, verb);
            for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                int count = subject_match + verb_match;
                if (count < 2) count += part_matches(o->words, object);
                if (count < 2) continue;
                fact = FactRef{s, v, o};
                print_fact_line(fact);
                result = 1;
            }
        }
    }
    return result;
}

int show_fact(uint32_t number, FactRef& fact) {
    // 0 is the number of every fact that has none, so no fact bears it.
    for (SubjectNode* s = number == 0 ? nullptr : memory; s != nullptr; s = s->next) {
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                if (o->number != number) continue;
                fact = FactRef{s, v, o};
                print_fact_line(fact);
                return 1;
            }
        }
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
