// Talking about the current fact.
#include "current_fact.h"

#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "io/console.h"
#include "memory/recall.h"

// Judges the current fact, walks its links or prints its numbers. Callers must pass a FactRef
// whose object is set, as it is dereferenced unchecked. Only the link walk can change which fact
// is current.
void judge_fact(Judgement judgement, const FactRef& current) {
    current.object->good = judgement;
    if (guide_on) guide_judged(current, judgement);
    free_words(sentence);
}

void follow_links(LinkList list, FactRef& current) {
    // Copied because `current` may be replaced below, and the guide is given both ends of the
    // walk.
    const FactRef before = current;
    const ObjectNode* fact = current.object;
    LinkSpan links = fact_links(fact, list);
    if (links.count == 0) {
        console_print("I don't know.\n");
    } else {
        FactRef reached;
        for (uint32_t i = 0; i < links.count; ++i) {
            // Cleared for each entry, so a last number that no fact bears leaves no current fact
            // instead of the one shown before it.
            reached = FactRef{};
            show_fact(links.entries[i], reached);
        }
        current = reached;
    }
    if (guide_on) guide_walked(list == kLinkWhy, before, current);
    free_words(sentence);
}

void show_fact_details(const FactRef& current) {
    const ObjectNode* fact = current.object;
    console_print("number:");
    console_print_unsigned(fact->number.value);
    LinkSpan why = fact_links(fact, kLinkWhy), so = fact_links(fact, kLinkSo);
    console_print("\nwhy_number:");
    console_print_unsigned(why.count);
    console_print("\nwhy:");
    for (uint32_t i = 0; i < why.count; ++i) console_print_unsigned(why.entries[i].value);
    console_print("\nso_number:");
    console_print_unsigned(so.count);
    console_print("\nso:");
    for (uint32_t i = 0; i < so.count; ++i) console_print_unsigned(so.entries[i].value);
    console_print("\n");
    if (guide_on) guide_fact_details(current);
}
