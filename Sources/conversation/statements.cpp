// Statements: storing facts and linking them.
#include "statements.h"

#include <cstring>
#include <vector>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "io/console.h"
#include "natural/clause_cut.h"
#include "rules/taught_replies.h"

namespace {
enum LinkMode { kNoLink, kSoLink, kThatIsWhyLink };

// A null word simply does not match, which lets callers test past the end of a short sentence.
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

// Links `reason` and `consequence`, both numbered, as a "so" does: the consequence's
// number joins the reason's so list, the reason's number the consequence's why list.
void add_so_links(ObjectNode* reason, ObjectNode* consequence) {
    add_link(reason, kLinkSo, consequence->number);
    add_link(consequence, kLinkWhy, reason->number);
}

// Links a fact with the previous current fact as the statement's opening says: "so"
// makes it follow from the previous one, "that is why" gives it as its reason. The
// previous fact is numbered first.
void link_opening(LinkMode mode, ObjectNode* previous, ObjectNode* fact) {
    if (mode == kNoLink) return;
    number_fact(previous);
    number_fact(fact);
    if (mode == kSoLink) {
        add_so_links(previous, fact);
    } else {
        add_so_links(fact, previous);
    }
}

GuideLink guide_link_of(LinkMode mode) {
    return mode == kSoLink          ? kGuideSoLink
           : mode == kThatIsWhyLink ? kGuideThatIsWhyLink
                                    : kGuideNoLink;
}

// The rest of a statement cut by its grammar, rewritten already: a fact per clause,
// stored in order. Each fact is linked with the previous fact as the opening says,
// and one whose clause is joined to the one before by "so" as following from the
// fact before it; the last fact stored becomes the current fact.
void store_clauses(LinkMode mode, const FactRef& previous_fact, FactRef& current) {
    static ClauseCut cut;  // the dialogue's, kept for its room
    static std::vector<LearntFact> learnt;
    Word name{};
    set_word_text(&name, user_name);
    cut_clauses(sentence, user_name[0] != '\0' ? &name : nullptr, cut);
    free_words(sentence);
    if (cut.facts.empty()) {
        if (guide_on) guide_not_cut(previous_fact.object != nullptr);
        return;
    }
    learnt.clear();
    const Word* word = cut.words.data();
    FactRef before;  // the fact of the clause before, in this sentence
    for (const ClauseFact& fact : cut.facts) {
        WordList* parts[] = {&subject_words, &verb_words, &object_words};
        uint32_t counts[] = {fact.subject_words, fact.verb_words, fact.object_words};
        for (int part = 0; part < 3; ++part) {
            for (uint32_t i = 0; i < counts[part]; ++i, ++word)
                append_word(*parts[part], word->text);
        }
        FactRef stored;
        bool is_new = store_split_fact(stored, fact.type, fact.time) != kFactKnown;
        link_opening(mode, previous_fact.object, stored.object);
        FactRef reason = fact.follows ? before : FactRef{};
        if (reason.object != nullptr) {
            number_fact(reason.object);
            number_fact(stored.object);
            add_so_links(reason.object, stored.object);
        }
        if (guide_on) learnt.push_back(LearntFact{stored, is_new, reason});
        before = stored;
        current = stored;
    }
    if (guide_on)
        guide_learnt_facts(learnt.data(), learnt.size(), guide_link_of(mode), previous_fact);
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
    if (cut_by_grammar) {
        store_clauses(mode, previous_fact, current);
        return;
    }
    int32_t type = 0, time = 0;
    if (take_statement_split(sentence, type, time) != 1) {
        if (guide_on) guide_not_learnt(previous != nullptr);
        free_words(sentence);
        free_split_lists();
        return;
    }
    int stored = store_split_fact(current, type, time);
    free_words(sentence);
    link_opening(mode, previous, current.object);
    if (guide_on) guide_learnt(current, stored != 0, guide_link_of(mode), previous_fact);
}
