// Directory lock: an exclusive flock on the working directory, taken without waiting.
#include "directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "io/console.h"

// The locked directory, kept open for the rest of the run: closing it would let the
// lock go.
static int directory = -1;

int lock_working_directory() {
    if (directory >= 0) return 1;
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        directory = fd;
        return 1;
    }
    int error = errno;
    close(fd);
    if (error != EWOULDBLOCK) return 1;
    char path[PATH_MAX];
    std::string where = getcwd(path, sizeof path) != nullptr ? path : ".";
    print_error("another factchat is talking in " + where + "; try again when it has ended");
    return 0;
}

int holds_directory_lock() {
    struct stat locked, working;
    return directory >= 0 && fstat(directory, &locked) == 0 && stat(".", &working) == 0 &&
                   locked.st_dev == working.st_dev && locked.st_ino == working.st_ino
               ? 1
               : 0;
}
