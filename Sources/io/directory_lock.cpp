// Directory lock: an exclusive flock on the working directory, taken without waiting.
#include "directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "io/console.h"

int lock_working_directory() {
    // Kept open for the rest of the run: closing it would let the lock go.
    static int directory = -1;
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
