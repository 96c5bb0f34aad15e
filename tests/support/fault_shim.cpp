// Fault shim: a library preloaded into a program under test (LD_PRELOAD) that makes
// chosen system calls on chosen files fail, for the faults a test cannot make the
// kernel produce on demand (a read error in the middle of a file, a failing fsync).
// Only this library reads its variable, FAULT_SHIM, which holds rules separated by
// ";":
//
//   CALL:FILE:N:ERROR   the Nth call (from 1) of CALL on a file whose name matches
//                       FILE fails with ERROR; "N+" makes it the Nth and every later one
//   log=PATH            appends a line "CALL FILE N ERROR" to PATH for each fault made
//
// CALL is open (open, openat, creat), read, write, fsync (fsync, fdatasync), close,
// rename or unlink. FILE is a shell pattern (fnmatch) matched against the last part
// of the name the file was opened by, or of either name of a rename. ERROR is an
// errno name (EIO, ENOSPC, EINTR, ...), a number, or "short", which makes a read or
// a write move half of the bytes asked for (at least one) instead of failing. A
// failed call does nothing else: a failed close still closes the descriptor, as the
// kernel's does. Calls are counted per rule, over all the threads of the process.
//
// It is built without sanitizers: it only passes calls on, and under
// AddressSanitizer the program is run with verify_asan_link_order=0 so that the
// sanitizer accepts a library loaded before its own.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum Call { kOpen, kRead, kWrite, kFsync, kClose, kRename, kUnlink, kCalls };
const char* const kCallNames[kCalls] = {"open",  "read",   "write", "fsync",
                                        "close", "rename", "unlink"};

constexpr int kShort = -1;  // the ERROR of a rule that moves half the bytes

struct Rule {
    Call call;
    char pattern[256];
    unsigned long nth;
    bool and_later;
    int error;  // an errno value, or kShort
    unsigned long calls;
};

constexpr int kMostRules = 16;
Rule rules[kMostRules];
int rule_count = 0;
char log_path[4096];

// The last part of the name each descriptor was opened by; empty for none.
constexpr int kMostDescriptors = 4096;
char names[kMostDescriptors][256];

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

struct ErrorName {
    const char* name;
    int value;
};
const ErrorName kErrors[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EINTR", EINTR},   {"ENOMEM", ENOMEM},
    {"EACCES", EACCES}, {"EPERM", EPERM},   {"EROFS", EROFS},   {"EDQUOT", EDQUOT},
    {"EBADF", EBADF},   {"EAGAIN", EAGAIN}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},
    {"EFBIG", EFBIG},   {"ENOENT", ENOENT}, {"EXDEV", EXDEV},   {"EBUSY", EBUSY},
};

// The real functions, found after this library.
template <typename Function>
Function next_definition(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    Function function;
    memcpy(&function, &found, sizeof function);
    return function;
}

const char* last_part(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool parse_error(const char* text, int& error) {
    if (strcmp(text, "short") == 0) {
        error = kShort;
        return true;
    }
    for (const ErrorName& known : kErrors) {
        if (strcmp(text, known.name) == 0) {
            error = known.value;
            return true;
        }
    }
    char* end = nullptr;
    long number = strtol(text, &end, 10);
    if (end == text || *end != '\0' || number <= 0) return false;
    error = static_cast<int>(number);
    return true;
}

// Parses one rule "CALL:FILE:N[+]:ERROR" in place; false when it is malformed.
bool parse_rule(char* text, Rule& rule) {
    char* parts[4];
    for (int i = 0; i < 4; ++i) {
        parts[i] = text;
        char* colon = i < 3 ? strchr(text, ':') : nullptr;
        if (i < 3 && colon == nullptr) return false;
        if (colon != nullptr) {
            *colon = '\0';
            text = colon + 1;
        }
    }
    int call = 0;
    while (call < kCalls && strcmp(parts[0], kCallNames[call]) != 0) ++call;
    if (call == kCalls || strlen(parts[1]) >= sizeof rule.pattern) return false;
    rule.call = static_cast<Call>(call);
    strcpy(rule.pattern, parts[1]);
    char* end = nullptr;
    rule.nth = strtoul(parts[2], &end, 10);
    rule.and_later = *end == '+';
    if (end == parts[2] || rule.nth == 0 || (*end != '\0' && !(rule.and_later && end[1] == '\0'))) {
        return false;
    }
    rule.calls = 0;
    return parse_error(parts[3], rule.error);
}

[[gnu::constructor]] void read_rules() {
    const char* variable = getenv("FAULT_SHIM");
    if (variable == nullptr) return;
    static char text[8192];
    snprintf(text, sizeof text, "%s", variable);
    char* saved = nullptr;
    for (char* item = strtok_r(text, ";", &saved); item != nullptr;
         item = strtok_r(nullptr, ";", &saved)) {
        if (strncmp(item, "log=", 4) == 0) {
            snprintf(log_path, sizeof log_path, "%s", item + 4);
        } else if (rule_count == kMostRules || !parse_rule(item, rules[rule_count])) {
            fprintf(stderr, "fault shim: bad rule '%s' in FAULT_SHIM\n", item);
            _exit(125);
        } else {
            ++rule_count;
        }
    }
}

void write_log(const Rule& rule) {
    if (log_path[0] == '\0') return;
    static auto real_open = next_definition<int (*)(const char*, int, ...)>("open");
    static auto real_write = next_definition<ssize_t (*)(int, const void*, size_t)>("write");
    static auto real_close = next_definition<int (*)(int)>("close");
    int fd = real_open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[512];
    int length;
    if (rule.error == kShort) {
        length = snprintf(line, sizeof line, "%s %s %lu short\n", kCallNames[rule.call],
                          rule.pattern, rule.calls);
    } else {
        length = snprintf(line, sizeof line, "%s %s %lu %s\n", kCallNames[rule.call], rule.pattern,
                          rule.calls, strerrorname_np(rule.error));
    }
    if (length > 0) real_write(fd, line, static_cast<size_t>(length));
    real_close(fd);
}

// The fault for a call of `call` on a file named `name` (and `other`, for a rename):
// 0 for none, else the errno value or kShort. Counts the call.
int fault_for(Call call, const char* name, const char* other = nullptr) {
    if (rule_count == 0 || name == nullptr || name[0] == '\0') return 0;
    int fault = 0;
    pthread_mutex_lock(&lock);
    for (int i = 0; i < rule_count; ++i) {
        Rule& rule = rules[i];
        if (rule.call != call) continue;
        bool matches = fnmatch(rule.pattern, last_part(name), 0) == 0 ||
                       (other != nullptr && fnmatch(rule.pattern, last_part(other), 0) == 0);
        if (!matches) continue;
        ++rule.calls;
        if (fault == 0 && (rule.calls == rule.nth || (rule.and_later && rule.calls > rule.nth))) {
            fault = rule.error;
            write_log(rule);
        }
    }
    pthread_mutex_unlock(&lock);
    return fault;
}

const char* name_of(int fd) {
    return fd >= 0 && fd < kMostDescriptors ? names[fd] : nullptr;
}

void remember(int fd, const char* path) {
    if (fd < 0 || fd >= kMostDescriptors) return;
    pthread_mutex_lock(&lock);
    snprintf(names[fd], sizeof names[fd], "%s", last_part(path));
    pthread_mutex_unlock(&lock);
}

void forget(int fd) {
    if (fd < 0 || fd >= kMostDescriptors) return;
    pthread_mutex_lock(&lock);
    names[fd][0] = '\0';
    pthread_mutex_unlock(&lock);
}

// The name a descriptor stands for, copied so that a close on another thread does
// not change it under the caller.
struct NameCopy {
    char text[256] = "";
    explicit NameCopy(int fd) {
        const char* name = name_of(fd);
        if (name == nullptr || rule_count == 0) return;
        pthread_mutex_lock(&lock);
        memcpy(text, name, sizeof text);
        pthread_mutex_unlock(&lock);
    }
};

mode_t mode_argument(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t)
                                                                      : 0;
}

template <typename Open, typename... Prefix>
int open_with(Open real, const char* path, int flags, mode_t mode, Prefix... prefix) {
    if (int fault = fault_for(kOpen, path); fault > 0) {
        errno = fault;
        return -1;
    }
    int fd = real(prefix..., path, flags, mode);
    remember(fd, path);
    return fd;
}

// Half of `size` bytes, at least one, for a "short" rule.
size_t shortened(size_t size) {
    return size > 1 ? size / 2 : size;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static auto real = next_definition<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_with(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static auto real = next_definition<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_with(real, path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
    static auto real = next_definition<int (*)(int, const char*, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_with(real, path, flags, mode, directory);
}

int openat64(int directory, const char* path, int flags, ...) {
    static auto real = next_definition<int (*)(int, const char*, int, ...)>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_with(real, path, flags, mode, directory);
}

int creat(const char* path, mode_t mode) {
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
    static auto real = next_definition<ssize_t (*)(int, void*, size_t)>("read");
    NameCopy name(fd);
    int fault = fault_for(kRead, name.text);
    if (fault == kShort) return real(fd, buffer, shortened(size));
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    return real(fd, buffer, size);
}

ssize_t __read_chk(int fd, void* buffer, size_t size, size_t) {
    return read(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    static auto real = next_definition<ssize_t (*)(int, const void*, size_t)>("write");
    NameCopy name(fd);
    int fault = fault_for(kWrite, name.text);
    if (fault == kShort) return real(fd, buffer, shortened(size));
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    return real(fd, buffer, size);
}

int fsync(int fd) {
    static auto real = next_definition<int (*)(int)>("fsync");
    NameCopy name(fd);
    if (int fault = fault_for(kFsync, name.text); fault > 0) {
        errno = fault;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = next_definition<int (*)(int)>("fdatasync");
    NameCopy name(fd);
    if (int fault = fault_for(kFsync, name.text); fault > 0) {
        errno = fault;
        return -1;
    }
    return real(fd);
}

int close(int fd) {
    static auto real = next_definition<int (*)(int)>("close");
    NameCopy name(fd);
    int fault = fault_for(kClose, name.text);
    forget(fd);
    int result = real(fd);
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to) {
    static auto real = next_definition<int (*)(const char*, const char*)>("rename");
    if (int fault = fault_for(kRename, from, to); fault > 0) {
        errno = fault;
        return -1;
    }
    return real(from, to);
}

int unlink(const char* path) {
    static auto real = next_definition<int (*)(const char*)>("unlink");
    if (int fault = fault_for(kUnlink, path); fault > 0) {
        errno = fault;
        return -1;
    }
    return real(path);
}

}  // extern "C"
