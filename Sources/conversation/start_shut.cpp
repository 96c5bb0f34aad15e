// Start-up and shut-down of a run.
#include "start_shut.h"

#include <cstring>
#include <string>
#include <utility>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "analysis/verb_forms.h"
#include "analysis/verb_lexicon.h"
#include "conversation/exit_status.h"
#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "io/console.h"
#include "io/damaged_files.h"
#include "io/data_files.h"
#include "io/directory_lock.h"
#include "io/file_names.h"
#include "memory/fact_tree.h"
#include "memory/memory_file.h"
#include "natural/clause_cut.h"
#include "natural/english_questions.h"
#include "natural/word_tagger.h"
#include "rules/rule_file.h"
#include "system_memory/out_of_memory.h"

const char kBanner[] =
    "factchat learns what you tell it. End every sentence with \".\", \",\" or \"?\" "
    "typed as a word of its own (john is happy .  who is happy ?); type \"bye .\" to "
    "save and quit.\n";
const char kGrammarBanner[] =
    "factchat learns what you tell it. End every sentence with \".\" or \"?\" typed as "
    "a word of its own (john is happy .  who is happy ?); type \"bye .\" to save and "
    "quit.\n";

namespace {
// Loads the part-of-speech data under --natural and turns the cut by grammar on when
// it was read whole. A file that the system failed to read, or a damaged one, is not
// used in part, as it would cut otherwise than the whole: statements are then cut
// at their first listed verb, as without --natural, and one line says so.
void load_grammar() {
    free_tags();
    cut_by_grammar = false;
    base_form_of = nullptr;
    if (!natural_on) return;
    TagsLoad tags = load_tags();
    const char* consequence =
        "; statements are cut at their first listed verb, as without --natural";
    if (tags.read_failed) {
        print_error(std::string("could not read ") +
                    (tags.file != nullptr ? tags.file : kTagsFile) + ": " + read_failure +
                    consequence);
    } else if (tags.damaged) {
        free_tags();
        print_error(std::string(tags.file) +
                    ": damaged part-of-speech data (records that cannot be read, or no end)" +
                    consequence);
    } else if (tags.file != nullptr) {
        cut_by_grammar = true;
        base_form_of = base_form_from_table;
    }
}
}  // namespace

const char kNamePrompt[] = "Your name:";

// The longest name whose possessive ("name's") still fits a word.
constexpr size_t kNameMax = kWordMax - 2;

int ask_user_name() {
    console_print("\n");
    console_print(kNamePrompt);
    console_asking = kAskName;
    char name[kNameMax + 1];
    int64_t got;
    for (;;) {
        got = read_console_token(name, sizeof name);
        if (got == kTokenInterrupted) {
            if (guide_on) guide_name_interrupted();
            console_print(kNamePrompt);
            continue;
        }
        if (got < 0 || !guide_on) break;
        // At a terminal the name's line is read whole: the words after it would
        // otherwise open the first sentence.
        std::string rest = take_rest_of_console_line();
        if (rest.find_first_not_of(" \t\r\v\f") == std::string::npos) break;
        guide_name_not_one_word(name, rest);
        console_print(kNamePrompt);
    }
    console_asking = kAskSentence;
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

// The exit status of a run in which every file is saved.
static int run_trouble = kExitNormal;

void note_run_trouble(int status) {
    if (run_trouble == kExitNormal) run_trouble = status;
}

// Says on standard error that `name` could not be read whole, and that the run ends.
static StartUp report_unread(const char* name) {
    print_error(std::string("could not read ") + name + ": " + read_failure +
                "; the run ends here, before the conversation, and no file is changed");
    return kStartReadFailed;
}

// What the save does with the old bytes of a damaged `name`, for a line that says
// what the load mended: kept as its .bak, unless the name is a link, which is only
// replaced (see keep_damaged_file).
static std::string kept_when_saved(const char* name, const char* saved) {
    if (!path_to_keep(name)) return "";
    return std::string("; the old file is kept as ") + name + kBackupSuffix + " when " + saved +
           " saved";
}

// Says on standard error what the load of the rule file `name` made of words outside
// any rule, which the next save keeps the old file for.
static void report_rule_repairs(const char* name) {
    if (uint32_t too_long = rule_repairs.too_long; too_long != 0) {
        print_error(std::string(name) + ": " + std::to_string(too_long) +
                    (too_long == 1 ? " rule" : " rules") + " with keys or a reply of more than " +
                    std::to_string(kSentenceWordsMax) + " words (more than a sentence holds) " +
                    (too_long == 1 ? "was" : "were") + " dropped" +
                    kept_when_saved(name, "the rules are"));
    }
    if (!rule_repairs.no_opening_marker) return;
    uint32_t words = rule_repairs.words_outside;
    std::string what = rule_repairs.taken_as_keys
                           ? "the words before the first reply were taken as the keys of its rule"
                           : std::string("the ") + std::to_string(words) +
                                 (words == 1 ? " word before the first rule was"
                                             : " words before the first rule were") +
                                 " left out";
    print_error(std::string(name) + ": the file does not start with a rule's marker; " + what +
                kept_when_saved(name, "the rules are"));
}

// Says on standard error what the load of memory.ia mended, which the next save keeps
// the old file for.
static void report_repairs() {
    uint32_t too_long = memory_repairs.too_long;
    if (too_long != 0) {
        print_error(std::string(kMemoryFile) + ": " + std::to_string(too_long) +
                    (too_long == 1 ? " phrase" : " phrases") + " of more than " +
                    std::to_string(kSentenceWordsMax) + " words (more than a sentence holds) " +
                    (too_long == 1 ? "was dropped, with the facts it is part of"
                                   : "were dropped, with the facts they are part of") +
                    kept_when_saved(kMemoryFile, "the memory is"));
    }
    uint32_t renumbered = memory_repairs.renumbered;
    if (renumbered == 0) return;
    print_error(std::string(kMemoryFile) + ": " + std::to_string(renumbered) +
                (renumbered == 1 ? " fact bore the number of an earlier fact and was"
                                 : " facts bore the number of an earlier fact and were") +
                " numbered anew" + kept_when_saved(kMemoryFile, "the memory is"));
}

StartUp start_up() {
    run_trouble = kExitNormal;
    if (!ask_user_name()) return kStartInputEnded;
    // What a killed run was writing is of no use, and may fill the disk that this
    // run's saves need. Without the lock another run may be writing it still: the
    // temporaries have names of their own, so they are left alone then.
    const std::string memory_backup = std::string(kMemoryFile) + kBackupSuffix;
    const std::string commands_backup = std::string(kCommandsFile) + kBackupSuffix;
    const std::string answers_backup = std::string(kAnswersFile) + kBackupSuffix;
    if (holds_directory_lock()) {
        remove_stale_temporaries({kMemoryFile, kCommandsFile, kAnswersFile, memory_backup.c_str(),
                                  commands_backup.c_str(), answers_backup.c_str(), kHistoryFile,
                                  kWorkFile});
    }
    free_verbs();
    if (load_verbs() == kReadFailed) {
        const char* lexicon = verbs_file_to_read();
        return report_unread(lexicon != nullptr ? lexicon : kVerbsFile);
    }
    // The verb forms serve questions read as English, and the notes that tell what
    // such a reading would have found; without them verbs meet only as typed.
    free_verb_forms();
    if ((natural_on || guide_on) && load_verb_forms() == kReadFailed && natural_on) {
        const char* forms = forms_file_to_read();
        print_error(std::string("could not read ") + (forms != nullptr ? forms : kFormsFile) +
                    ": " + read_failure + "; questions meet verbs only in the forms typed");
    }
    load_grammar();
    free_rules(special_commands);
    free_rules(special_answers);
    forget_file_damage();
    for (const auto& [name, list] :
         {std::pair{kCommandsFile, &special_commands}, std::pair{kAnswersFile, &special_answers}}) {
        if (load_rules(name, *list) == kReadFailed) return report_unread(name);
        report_rule_repairs(name);
    }
    free_split_lists();
    free_words(sentence);
    forget_english_questions();
    free_memory();
    next_number = FactNumber{};
    if (load_memory() == kReadFailed) return report_unread(kMemoryFile);
    report_repairs();
    prepare_recall();  // the first question then answers at once
    if (natural_on) prepare_english_questions();
    // Whatever fills the memory later, the saves at the end find room.
    set_memory_aside_for_saving();
    return kStarted;
}

// Says on standard error that `name` was not saved, and why.
static void report_unsaved(const char* name) {
    print_error(std::string("could not save ") + name + ": " + save_failure);
}

static const char* also_saved_name = nullptr;
static int (*also_save)() = nullptr;

void also_save_at_shut_down(const char* name, int (*save)()) {
    also_saved_name = name;
    also_save = save;
}

ShutDown shut_down() {
    // The files are written whatever filled the memory meanwhile (see below).
    reserve_memory_aside_for_saving();
    ShutDown result{run_trouble, true, nullptr};
    // Each file is saved even when one before it failed: they are independent.
    if (!save_memory()) {
        report_unsaved(kMemoryFile);
        result.data_saved = false;
    }
    for (const auto& [name, list] :
         {std::pair{kCommandsFile, special_commands}, std::pair{kAnswersFile, special_answers}}) {
        if (!save_rules(name, list)) {
            report_unsaved(name);
            result.data_saved = false;
        }
    }
    if (also_save != nullptr && !also_save()) {
        report_unsaved(also_saved_name);
        result.also_unsaved = also_saved_name;
    }
    if (!result.data_saved || result.also_unsaved != nullptr) result.status = kExitSaveFailed;
    give_back_memory_reserve();
    // Every list but the tree is short: release them one by one, then the tree
    // with the last Words all at once.
    free_words(sentence);
    free_split_lists();
    free_verbs();
    free_verb_forms();
    free_tags();
    cut_by_grammar = false;
    free_rules(special_commands);
    free_rules(special_answers);
    forget_english_questions();
    free_memory_and_all_words();
    return result;
}

void reset_program_state() {
    forget_english_questions();
    run_trouble = kExitNormal;
    give_memory_aside_for_saving();
    free_memory();
    next_number = FactNumber{};
    free_words(sentence);
    free_split_lists();
    free_verbs();
    free_verb_forms();
    free_tags();
    cut_by_grammar = false;
    free_rules(special_commands);
    free_rules(special_answers);
    forget_file_damage();
    user_name[0] = '\0';
    user_possessive[0] = '\0';
}
