// Data files: opening, crash-safe replacing and backups.
#include "data_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/file_names.h"
#include "system_memory/out_of_memory.h"

std::string read_failure;

// Whether a failed open or fstat says nothing about the file, only that the system
// could not serve it now.
static bool is_system_failure(int error) {
    return error == EIO || error == ENOMEM || error == EMFILE || error == ENFILE;
}

// Notes on `input` that opening it failed for want of the system's means; gives 0.
static int fail_open(Input& input, int error) {
    if (is_system_failure(error)) {
        input.failed = true;
        input.error = error;
    }
    return 0;
}

int open_file_input(Input& input, const char* name) {
    // Opened without waiting, so that a named pipe in the file's place is refused
    // instead of waiting for a writer; a regular file then reads as usual.
    int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail_open(input, errno);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        return fail_open(input, error);
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return 0;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    open_fd_input(input, fd);
    input.owns_fd = true;
    return 1;
}

std::string expand_home(const std::string& name) {
    if (name.compare(0, 2, "~/") != 0) return name;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const struct passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0') return name;
    return home + name.substr(1);
}

const char* file_unreadable_reason(const char* name) {
    int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    struct stat info;
    const char* reason = nullptr;
    if (fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        reason = "it is a directory";
    } else if (!S_ISREG(info.st_mode)) {
        reason = "it is not a regular file";
    }
    close(fd);
    return reason;
}

void close_file_input(Input& input) {
    close_input(input);
}

bool read_failed(const Input& input) {
    if (!input.failed) return false;
    read_failure = std::strerror(input.error != 0 ? input.error : EIO);
    return true;
}

int path_to_keep(const char* name) {
    struct stat info;
    return lstat(name, &info) == 0 && !S_ISLNK(info.st_mode) ? 1 : 0;
}

const char* open_here_or_installed(Input& input, const char* name, const std::string& installed) {
    if (open_file_input(input, name)) return name;
    if (path_to_keep(name) || installed.empty()) return nullptr;
    if (open_file_input(input, installed.c_str())) return installed.c_str();
    return nullptr;
}

const char* here_or_installed(const char* name, const std::string& installed) {
    Input input;
    const char* opened = open_here_or_installed(input, name, installed);
    close_file_input(input);
    return opened;
}

// Syncs the directory that holds `name`, so that a rename in it is durable.
static void sync_directory_of(const char* name) {
    std::string directory = name;
    size_t slash = directory.rfind('/');
    directory = slash == std::string::npos ? "." : directory.substr(0, slash + 1);
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

std::string save_failure;

// Notes `error` (an errno value) as the reason of a failed save, and gives 0.
static int fail_save(int error) {
    save_failure = std::strerror(error != 0 ? error : EIO);
    return 0;
}

// Creates `name` as a new file with the ordinary mode, 0666 less the umask; O_EXCL
// with O_NOFOLLOW fails on anything already there, a link included.
static int create_new_file(const char* name) {
    return open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int place_is_free(const char* name) {
    struct stat info;
    if (lstat(name, &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return 1;
    save_failure = "something other than a file is in its place";
    return 0;
}

int open_file_output(const char* name) {
    if (!place_is_free(name)) return -1;
    if (unlink(name) != 0 && errno != ENOENT) {
        fail_save(errno);
        return -1;
    }
    int fd = create_new_file(name);
    if (fd < 0) fail_save(errno);
    return fd;
}

static const char kTemporaryMark[] = ".tmp";

int begin_atomic_file(AtomicFile& file, const char* name) {
    static unsigned temporaries_made = 0;
    file.name = name;
    file.sink = ByteSink{};
    int fd = -1;
    // A name taken already (by a killed run of the same process number) is passed over.
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        file.temporary = file.name + kTemporaryMark + "." + std::to_string(getpid()) + "." +
                         std::to_string(++temporaries_made);
        fd = create_new_file(file.temporary.c_str());
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail_save(errno);
    // A file keeps its mode; a link's target is no file of this name, so its mode
    // is not taken.
    struct stat old_file;
    if (lstat(name, &old_file) == 0 && S_ISREG(old_file.st_mode) &&
        fchmod(fd, old_file.st_mode & 0777) != 0) {
        int error = errno;
        close(fd);
        unlink(file.temporary.c_str());
        return fail_save(error);
    }
    file.sink.fd = fd;
    note_temporary(file.temporary.c_str());  // a run that runs out of memory removes it
    file.sink.write_back_early = true;
    file.sink.buffer.resize(2 * kSinkChunk);
    return 1;
}

AtomicFile::~AtomicFile() {
    if (sink.fd < 0) return;
    close(sink.fd);
    unlink(temporary.c_str());
    forget_temporary(temporary.c_str());
}

int finish_atomic_file(AtomicFile& file) {
    ByteSink& sink = file.sink;
    int error = sink.error;
    bool ok = !sink.failed;
    if (ok && !write_all(sink.fd, sink.buffer.data(), sink.used)) ok = false;
    if (ok && fsync(sink.fd) != 0) ok = false;
    if (!ok && error == 0) error = errno;
    if (close(sink.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    sink = ByteSink{};  // gives the chunk's memory back
    if (ok && rename(file.temporary.c_str(), file.name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) unlink(file.temporary.c_str());
    forget_temporary(file.temporary.c_str());
    if (!ok) return fail_save(error);
    sync_directory_of(file.name.c_str());
    return 1;
}

// Copies the rest of an input block by block, so a file of any size needs one block.
// A read error is no end: a copy cut short by it would pass for the whole file, so
// it marks the sink failed and the copy is not renamed.
static void copy_input(Input& input, ByteSink& sink) {
    while (!sink.failed && fill_input(input)) {
        sink.append(input.buffer + input.position, input.length - input.position);
        input.position = input.length;
    }
    if (input.failed && !sink.failed) {
        sink.failed = true;
        sink.error = EIO;
    }
}

int save_file_atomically(const char* name, const std::string& bytes) {
    AtomicFile file;
    if (!begin_atomic_file(file, name)) return 0;
    file.sink.append(bytes.data(), bytes.size());
    return finish_atomic_file(file);
}

// Whether `entry` is "name.tmp" or "name.tmp.DIGITS.DIGITS".
static bool is_temporary_of(const char* entry, const char* name) {
    size_t length = std::strlen(name);
    if (std::strncmp(entry, name, length) != 0) return false;
    const char* rest = entry + length;
    if (std::strncmp(rest, kTemporaryMark, sizeof kTemporaryMark - 1) != 0) return false;
    rest += sizeof kTemporaryMark - 1;
    if (*rest == '\0') return true;
    for (int part = 0; part < 2; ++part) {
        if (*rest++ != '.' || *rest < '0' || *rest > '9') return false;
        while (*rest >= '0' && *rest <= '9') ++rest;
    }
    return *rest == '\0';
}

void remove_stale_temporaries(std::initializer_list<const char*> names) {
    DIR* directory = opendir(".");
    if (directory == nullptr) return;
    // Names are gathered first: removing entries while reading may skip some.
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(directory)) {
        for (const char* name : names) {
            if (is_temporary_of(entry->d_name, name)) stale.push_back(entry->d_name);
        }
    }
    closedir(directory);
    for (const std::string& entry : stale) unlink(entry.c_str());  // fails on a directory
}

int keep_backup(const char* name) {
    std::string backup = std::string(name) + kBackupSuffix;
    std::string why_not = "could not keep its old bytes as " + backup + ": ";
    Input input;
    if (open_file_input(input, name)) {
        AtomicFile file;
        int kept = 0;
        if (begin_atomic_file(file, backup.c_str())) {
            copy_input(input, file.sink);
            kept = finish_atomic_file(file);
        }
        bool read_failed = input.failed;
        close_file_input(input);
        if (!kept) save_failure = why_not + save_failure;
        if (kept || !read_failed) return kept;
    }
    // An unreadable regular file, or one whose reading failed midway, is moved aside
    // whole; anything else is left alone.
    struct stat info;
    if (lstat(name, &info) != 0 || !S_ISREG(info.st_mode)) {
        save_failure = "something other than a file is in its place";
        return 0;
    }
    if (rename(name, backup.c_str()) != 0) {
        fail_save(errno);
        save_failure = why_not + save_failure;
        return 0;
    }
    return 1;
}
