// Conversation loop and its dispatch table. The order of the rows is part of the
// behaviour: many sentences fit more than one kind, and the first row that holds
// wins.
#include "conversation_loop.h"

#include <cstring>

#include "conversation/current_fact.h"
#include "conversation/exit_status.h"
#include "conversation/guide.h"
#include "conversation/questions.h"
#include "conversation/sentence.h"
#include "conversation/start_shut.h"
#include "conversation/statements.h"
#include "conversation/text_reader.h"
#include "io/console.h"
#include "io/markers.h"
#include "memory/recall.h"
#include "natural/clause_cut.h"
#include "rules/taught_replies.h"

namespace {
// True when the sentence has at least as many words as given and starts with them.
bool starts_with(const char* first, const char* second = nullptr, const char* third = nullptr) {
    const Word* word = sentence;
    for (const char* wanted : {first, second, third}) {
        if (wanted == nullptr) break;
        if (word == nullptr || std::strcmp(word->text, wanted) != 0) return false;
        word = word->next;
    }
    return true;
}

// What a row asks of the loop.
enum Next { kPrompt, kNoPrompt, kEnd };

// The prompt ">>"; at a terminal it waits for the next line (guide_owe_prompt).
void prompt() {
    if (guide_on) {
        guide_owe_prompt();
    } else {
        console_print(">>");
    }
}

// Teaches a special command or answer; the run ends when the input does.
Next teach(RuleNode*& list, bool command) {
    console_asking = kAskTaughtRule;
    int taught = teach_rule(list, command ? "Command:" : "I:");
    console_asking = kAskSentence;
    if (guide_on && taught == 1) guide_taught(list, command);
    if (guide_on && taught == kTeachingInterrupted) guide_teaching_interrupted();
    return taught == 0 ? kEnd : kPrompt;
}

Next dispatch(const char* token, FactRef& current) {
    bool have_current = current.object != nullptr;
    bool pronoun_allowed = have_current && pronoun_may_stand_for(current.subject->phrase);
    bool full_stop = is_token(token, ".");
    bool question = is_token(token, "?");
    // Cut by grammar, a lone comma is a word of the sentence, which joins its clauses.
    bool comma = !cut_by_grammar && is_token(token, ",");
    // A sentence too long to be held whole is no sentence of any kind.
    if ((full_stop || question || comma) && drop_too_long_sentence()) {
        return kPrompt;
    }
    if (full_stop && starts_with("bye")) {
        free_words(sentence);
        return kEnd;
    }
    if (full_stop && starts_with("read", "a", "file")) {
        free_words(sentence);
        return read_text_file() == kTextInputEnded ? kEnd : kPrompt;
    }
    if (full_stop && starts_with("special", "answer")) {
        free_words(sentence);
        return teach(special_answers, false);
    }
    if (full_stop && starts_with("special", "command")) {
        free_words(sentence);
        return teach(special_commands, true);
    }
    if (full_stop && starts_with("good") && have_current) {
        judge_fact(kJudgedGood, current);
        return kPrompt;
    }
    if (full_stop && starts_with("bad") && have_current) {
        judge_fact(kJudgedBad, current);
        return kPrompt;
    }
    if (question && starts_with("why") && have_current) {
        follow_links(kLinkWhy, current);
        return kPrompt;
    }
    if (question && starts_with("and", "so") && have_current) {
        follow_links(kLinkSo, current);
        return kPrompt;
    }
    if (full_stop || comma) {
        take_statement(token, current);
        return kPrompt;
    }
    if (question) {
        take_question(current);
        return kPrompt;
    }
    if (is_token(token, "^")) {
        if (guide_on) {
            guide_list_memory();
        } else {
            list_memory();
        }
        return kPrompt;
    }
    if (is_token(token, "!") && have_current) {
        show_fact_details(current);
        return kPrompt;
    }
    if (guide_on && is_token(token, "!")) guide_nothing_talked_about("!");
    PronounKind pronoun = pronoun_allowed ? pronoun_kind(token, kTypedSentence) : kNoPronoun;
    if (pronoun != kNoPronoun) {
        append_pronoun_subject(current.subject->phrase, pronoun == kPossessivePronoun);
        return kNoPrompt;
    }
    append_sentence_word(token);
    if (guide_on) guide_word_typed(token);
    return kNoPrompt;
}
}  // namespace

int conversation_loop() {
    FactRef current;
    char token[kWordMax + 1];
    prompt();
    for (;;) {
        int64_t got = read_console_token(token, sizeof token);
        if (got == kTokenInterrupted) {
            // Ctrl-C: the sentence so far goes with the line being typed.
            if (guide_on) guide_sentence_interrupted();
            free_words(sentence);
            prompt();
            continue;
        }
        if (got < 0) break;  // unfinished input dropped
        Next next = dispatch(token, current);
        if (next == kEnd) break;
        if (next == kPrompt) prompt();
    }
    if (guide_on) guide_before_shut_down();
    free_words(sentence);
    ShutDown done = shut_down();
    if (guide_on) guide_after_shut_down(done.data_saved, done.also_unsaved);
    console_flush();
    return done.status;
}

int run_conversation() {
    StartUp started = start_up();
    if (started == kStarted) return conversation_loop();
    console_flush();
    if (started == kStartInputEnded) return kExitNormal;
    reset_program_state();  // part of a file is no memory to talk with, nor to save
    return kExitSaveFailed;
}
