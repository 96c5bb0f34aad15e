// Special answers and special commands.
#include "taught_replies.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/byte_sink.h"
#include "io/console.h"
#include "io/data_files.h"
#include "io/file_names.h"
#include "io/threads.h"
#include "system_memory/out_of_memory.h"
#include "words/phrase_match.h"

extern char** environ;

// Reads typed words into `list` up to "." (or "?" when `question_closes`), keeping
// at most kSentenceWordsMax of them; `too_long` is set when one was left out. Gives 1
// when the sentence was closed, 0 when the input ended first and kTeachingInterrupted
// when Ctrl-C interrupted the typing.
static int read_taught_sentence(WordList& list, bool question_closes, bool& too_long) {
    char token[kWordMax + 1];
    SentenceCap cap;
    for (;;) {
        int64_t got = read_console_token(token, sizeof token);
        if (got < 0) return got == kTokenInterrupted ? kTeachingInterrupted : 0;
        if (std::strcmp(token, ".") == 0) return 1;
        if (question_closes && std::strcmp(token, "?") == 0) return 1;
        if (cap.admit()) {
            append_word(list, token);
        } else {
            too_long = true;
        }
    }
}

int teach_rule(RuleNode*& list, const char* second_prompt) {
    WordList keys = nullptr;
    WordList words = nullptr;
    bool too_long = false;
    console_print("\nYou:");
    int got = read_taught_sentence(keys, true, too_long);
    if (got != 1) {
        free_words(keys);
        return got;
    }
    console_print(second_prompt);
    got = read_taught_sentence(words, false, too_long);
    if (got != 1) {
        free_words(keys);
        free_words(words);
        return got;
    }
    if (too_long) {
        free_words(keys);
        free_words(words);
        report_dropped_sentence(", and nothing was taught");
        return 1;
    }
    RuleNode* rule =
        static_cast<RuleNode*>(allocate_zeroed_or_end(1, sizeof(RuleNode), "a taught rule"));
    rule->keys = keys;
    rule->words = words;
    rule->next = list;
    list = rule;
    return 1;
}

static const RuleNode* find_rule(const RuleNode* list, const Word* sentence) {
    for (const RuleNode* rule = list; rule != nullptr; rule = rule->next) {
        if (compare_phrases(rule->keys, sentence) == kMatchExact) return rule;
    }
    return nullptr;
}

bool is_taught_sentence(const Word* sentence) {
    return find_rule(special_commands, sentence) != nullptr ||
           find_rule(special_answers, sentence) != nullptr;
}

static bool command_interrupted = false;

bool last_command_interrupted() {
    return command_interrupted;
}

int try_special_commands(const Word* sentence) {
    const RuleNode* rule = find_rule(special_commands, sentence);
    if (rule == nullptr) return 0;
    run_command(rule->words);
    return 1;
}

int try_special_answers(const Word* sentence) {
    const RuleNode* rule = find_rule(special_answers, sentence);
    if (rule == nullptr) return 0;
    print_words(rule->words);
    console_print("\n");
    return 1;
}

void run_command(const Word* words) {
    command_interrupted = false;
    std::string script;
    for (const Word* word = words; word != nullptr; word = word->next) {
        script += word->text;
        script += ' ';
    }
    script += '\n';
    // A writable copy: posix_spawn takes its arguments as char*.
    char script_name[sizeof kScriptFile];
    std::memcpy(script_name, kScriptFile, sizeof kScriptFile);
    int fd = open_file_output(script_name);
    bool written = fd >= 0 && write_all(fd, script.data(), script.size()) == 1;
    if (fd >= 0) {
        if (!written) save_failure = std::strerror(errno);
        if (close(fd) != 0 && written) {
            written = false;
            save_failure = std::strerror(errno);
        }
        if (!written) unlink(script_name);  // a script cut short is never left to run later
    }
    if (!written) {
        print_error(std::string("could not write ") + script_name + ": " + save_failure +
                    "; the command was not run");
        return;
    }

    console_flush();
    // The shell gets the default handling of every signal, whatever this process
    // ignores for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    give_default_signal_handling(attributes);
    char shell[] = "/bin/sh";
    char* arguments[] = {shell, script_name, nullptr};
    // While the command runs, an interrupt or quit typed at the terminal is meant for
    // it, not for this program, which would lose what it learnt since start-up.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old_interrupt, old_quit;
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t child;
    if (posix_spawn(&child, shell, nullptr, &attributes, arguments, environ) == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // The shell dies of the interrupt with the command it waited for, or, when it
        // went on after the command died, says so by the status 128 + SIGINT.
        command_interrupted = (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
                              (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT);
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    posix_spawnattr_destroy(&attributes);
}
