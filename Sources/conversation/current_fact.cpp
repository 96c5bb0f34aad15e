// Talking about the current fact.
#include "current_fact.h"

#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "io/console.h"
#include "memory/recall.h"

void judge_fact(Judgement judgement, const FactRef& current) {
    current.object->good = judgement;
    if (guide_on) guide_judged(current, judgement);
    free_words(sentence);
}

void follow_links(LinkList list, FactRef& current) {
    const FactRef before = current;
    const ObjectNode* fact = current.object;
    uint32_t count = list == kLinkWhy ? fact->why_number : fact->so_number;
    const uint32_t* entries = list == kLinkWhy ? fact->why : fact->so;
    if (count == 0) {
        console_print("I don't know.\n");
    } else {
        FactRef reached;
        for (uint32_t i = 0; i < count; ++i) {
            reached = FactRef{};
            show_fact(entries[i], reached);
        }
        current = reached;
    }
    if (guide_on) guide_walked(list == kLinkWhy, before, current);
    free_words(sentence);
}

void show_fact_details(const FactRef& current) {
    const ObjectNode* fact = current.object;
    console_print("number:");
    console_print_unsigned(fact->number);
    console_print("\nwhy_number:");
    console_print_unsigned(fact->why_number);
    console_print("\nwhy:");
    for (uint32_t i = 0; i < fact->why_number; ++i) console_print_unsigned(fact->why[i]);
    console_print("\nso_number:");
    console_print_unsigned(fact->so_number);
    console_print("\nso:");
    for (uint32_t i = 0; i < fact->so_number; ++i) console_print_unsigned(fact->so[i]);
    console_print("\n");
}
