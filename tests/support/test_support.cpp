// Test support for the whole suite.
#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "conversation/conversation_loop.h"
#include "conversation/start_shut.h"
#include "io/console.h"

extern char** environ;

ScratchDirectory::ScratchDirectory() {
    char pattern[] = "/tmp/factchat-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    path_ = made;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool file_exists(const std::string& name) {
    struct stat info;
    return lstat(name.c_str(), &info) == 0;
}

const char kTestVerbs[] =
    "is 1 0\nlikes 2 0\nhas 2 1\nbeen 1 3\nare 1 0\nam 1 0\nwas 1 1\nrunning 5 4\n"
    "\xA3$#e#$\xA3\n";

std::string converse(const std::string& input, int* status) {
    Input in;
    open_memory_input(in, input.data(), input.size());
    return converse_on(in, status);
}

std::string converse_on(Input& in, int* status) {
    reset_program_state();
    std::string printed;
    Output out;
    out.capture = &printed;
    console_out = &out;
    console_in = &in;
    int result = run_conversation();
    close_input(in);
    console_out = nullptr;
    console_in = nullptr;
    reset_program_state();
    if (status != nullptr) *status = result;
    return printed;
}

std::string run_program(const std::string& input, int* status, ProgramOutput output) {
    write_file(".stdin", input);
    int in = open(".stdin", O_RDONLY);
    int pipe_ends[2] = {-1, -1};
    if (output == ProgramOutput::pipe && pipe(pipe_ends) != 0) std::abort();
    int out = output == ProgramOutput::pipe ? pipe_ends[1]
                                            : open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (pipe_ends[0] >= 0) posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    char program[] = FACTCHAT_BINARY;
    char* arguments[] = {program, nullptr};
    pid_t child;
    int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in);
    close(out);
    std::string printed;
    if (pipe_ends[0] >= 0) {
        char block[4096];
        ssize_t got;
        while ((got = read(pipe_ends[0], block, sizeof block)) > 0) {
            printed.append(block, static_cast<size_t>(got));
        }
        close(pipe_ends[0]);
    }
    int wait_status = 0;
    if (spawned == 0) waitpid(child, &wait_status, 0);
    if (status != nullptr) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    if (output == ProgramOutput::file) {
        printed = read_file(".stdout");
        std::remove(".stdout");
    }
    std::remove(".stdin");
    return printed;
}

int run_program_for(const std::string& input, int seconds) {
    write_file(".stdin", input);
    std::string command =
        "timeout " + std::to_string(seconds) + " '" + FACTCHAT_BINARY + "' < .stdin > /dev/null";
    int status = std::system(command.c_str());
    std::remove(".stdin");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string marker(char letter) {
    return std::string("\xA3$#") + letter + "#$\xA3";
}

std::string file_of(const std::string& tokens) {
    std::string bytes;
    std::istringstream in(tokens);
    std::string token;
    while (in >> token) {
        bytes += token.size() == 2 && token[0] == '@' ? marker(token[1]) : token;
        bytes += '\n';
    }
    return bytes;
}

WordList words(const char* text) {
    WordList list = nullptr;
    std::istringstream in(text);
    std::string word;
    while (in >> word) append_word(list, word.c_str());
    return list;
}

int insert_words(const char* subject, const char* verb, const char* object, FactRef& fact,
                 int32_t type, int32_t time, int32_t good) {
    WordList s = words(subject), v = words(verb), o = words(object);
    int result = insert_fact(s, v, o, fact, type, time, good);
    free_words(s);
    free_words(v);
    free_words(o);
    return result;
}

std::string text_of(const Word* list) {
    std::string text;
    for (; list != nullptr; list = list->next) {
        if (!text.empty()) text += ' ';
        text += list->text;
    }
    return text;
}

std::string visible(const std::string& bytes) {
    std::string shown;
    for (unsigned char byte : bytes) {
        if (byte == '\n') {
            shown += "\\n\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else if (byte == ' ') {
            shown += "\xC2\xB7";  // a middle dot, so trailing spaces show
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

std::string opening() {
    return "\nYour name:\n>>";
}
