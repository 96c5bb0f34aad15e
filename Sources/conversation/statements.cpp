// Statements: storing facts and linking them.
#include "statements.h"

#include <cstring>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "io/console.h"
#include "rules/taught_replies.h"

namespace {
enum LinkMode { kNoLink, kSoLink, kThatIsWhyLink };

bool word_is(const Word* word, const char* text) {
    return word != nullptr && std::strcmp(word->text, text) == 0;
}

// Finds and removes a leading "so" or "that is why".
LinkMode take_link_opening() {
    if (word_is(sentence, "so")) {
        remove_first_word(sentence);
        return kSoLink;
    }
    if (word_is(sentence, "that") && word_is(sentence->next, "is") &&
        word_is(sentence->next->next, "why")) {
        remove_first_word(sentence);
        remove_first_word(sentence);
        remove_first_word(sentence);
        return kThatIsWhyLink;
    }
    return kNoLink;
}
}  // namespace

int store_split_fact(FactRef& fact, int32_t type, int32_t time) {
    InsertResult result = insert_fact(subject_words, verb_words, object_words, fact, type, time, 0);
    free_split_lists();
    return result;
}

void take_statement(const char* closing, FactRef& current) {
    bool comma = std::strcmp(closing, ",") == 0;
    if (comma) console_print("\n");
    if (take_special_rule()) return;
    const FactRef previous_fact = current;
    ObjectNode* previous = current.object;
    LinkMode mode = !comma && previous != nullptr ? take_link_opening() : kNoLink;
    if (guide_on) guide_keep_typed();
    rewrite_dialogue(sentence);
    int32_t type = 0, time = 0;
    if (take_statement_split(sentence, type, time) != 1) {
        if (guide_on) guide_not_learnt(previous != nullptr);
        free_words(sentence);
        free_split_lists();
        return;
    }
    int stored = store_split_fact(current, type, time);
    free_words(sentence);
    if (mode == kSoLink) {
        number_fact(previous);
        number_fact(current.object);
        add_link(previous, kLinkSo, current.object->number);
        add_link(current.object, kLinkWhy, previous->number);
    } else if (mode == kThatIsWhyLink) {
        number_fact(previous);
        number_fact(current.object);
        add_link(previous, kLinkWhy, current.object->number);
        add_link(current.object, kLinkSo, previous->number);
    }
    if (guide_on) {
        GuideLink link = mode == kSoLink          ? kGuideSoLink
                         : mode == kThatIsWhyLink ? kGuideThatIsWhyLink
                                                  : kGuideNoLink;
        guide_learnt(current, stored != 0, link, previous_fact);
    }
}
