// Start-up and shut-down of a run.
#include "start_shut.h"

#include <cstring>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "analysis/verb_lexicon.h"
#include "conversation/guide.h"
#include "io/console.h"
#include "memory/fact_tree.h"
#include "memory/memory_file.h"
#include "rules/rule_file.h"

const char kBanner[] =
    "factchat learns what you tell it. End every sentence with \".\", \",\" or \"?\" "
    "typed as a word of its own (john is happy .  who is happy ?); type \"bye .\" to "
    "save and quit.\n";

// The longest name whose possessive ("name's") still fits a word.
constexpr size_t kNameMax = kWordMax - 2;

int ask_user_name() {
    console_print("\nYour name:");
    char name[kNameMax + 1];
    int64_t got;
    while ((got = read_console_token(name, sizeof name)) == kTokenInterrupted) {
        if (guide_on) guide_name_interrupted();
        console_print("Your name:");
    }
    if (got < 0) {
        if (guide_on) guide_ended_before_name();
        return 0;
    }
    console_print("\n");
    std::strcpy(user_name, name);
    std::strcpy(user_possessive, name);
    std::strcat(user_possessive, "'s");
    return 1;
}

int start_up() {
    if (!ask_user_name()) return 0;
    free_verbs();
    load_verbs();
    free_rules(special_commands);
    free_rules(special_answers);
    forget_rule_file_damage();
    load_rules("commands.ia", special_commands);
    load_rules("spdans.ia", special_answers);
    free_split_lists();
    free_words(sentence);
    free_memory();
    next_number = 0;
    load_memory();
    return 1;
}

int shut_down() {
    int saved = save_memory();
    saved &= save_rules("commands.ia", special_commands);
    saved &= save_rules("spdans.ia", special_answers);
    // Every list but the tree is short: release them one by one, then the tree
    // with the last Words all at once.
    free_words(sentence);
    free_split_lists();
    free_verbs();
    free_rules(special_commands);
    free_rules(special_answers);
    free_memory_and_all_words();
    return saved;
}

void reset_program_state() {
    free_memory();
    next_number = 0;
    memory_file_state = kMemoryFileAbsent;
    free_words(sentence);
    free_split_lists();
    free_verbs();
    free_rules(special_commands);
    free_rules(special_answers);
    forget_rule_file_damage();
    user_name[0] = '\0';
    user_possessive[0] = '\0';
}
