// Data files: opening them for reading and writing without ever waiting on a pipe
// or writing through a link, replacing them crash-safely through a temporary, and
// keeping the old bytes of a damaged one as "name.bak".
#pragma once

#include <initializer_list>
#include <string>

#include "io/byte_sink.h"
#include "io/token_reader.h"

// Opens a data file for token reading. Gives 1 on success; 0 when it is missing,
// is no regular file, or cannot be read, and then `input` is left as it was, except
// that an opening that failed for want of the system's means (an I/O error, no
// memory or descriptors left) rather than for what is at `name` sets `input.failed`
// and `input.error`, as a failed read does. `input` owns the descriptor afterwards
// and releases it with its buffer, at the end of its scope or by close_file_input.
int open_file_input(Input& input, const char* name);
// `name` with a leading "~/" standing for the home directory ($HOME, else the one
// the password database gives the user), as a shell reads it; any other name, and
// one whose home cannot be told, as it is.
std::string expand_home(const std::string& name);

// Why open_file_input would refuse `name`: the system's reason (strerror) when it
// cannot be opened, or that it is a directory or is no regular file; null when it
// can be read. A named pipe is not waited for.
const char* file_unreadable_reason(const char* name);
void close_file_input(Input& input);

// Opens a read-only data file that is installed with the program: `name` in the
// working directory when it can be read; when nothing at all is there by that name
// (something unreadable there is the user's own, not a missing file), `installed`
// when it is not empty and can be read. Gives the name opened, or null when neither.
const char* open_here_or_installed(Input& input, const char* name, const std::string& installed);
// The name that open_here_or_installed would open, or null; leaves nothing open.
const char* here_or_installed(const char* name, const std::string& installed);

// What a loader gives when a data file could not be read whole because the system
// failed a read (see read_failed): not damage, but a file that is still there.
constexpr int kReadFailed = -1;

// Why the last file that read_failed reported could not be read whole, in a few words
// ("Input/output error").
extern std::string read_failure;

// True, with the reason in read_failure, when opening or reading `input` failed.
bool read_failed(const Input& input);

// Opens `name` for writing as a new, empty regular file with the ordinary mode (0666
// less the umask). A regular file or a
// symbolic link in its place is removed first, so nothing is ever written through a
// link or into a file that another name shares; a directory, a named pipe or a
// device there is left alone and refused at once. Gives the descriptor, which the
// caller closes, or -1 with the reason in save_failure.
int open_file_output(const char* name);

// 1 when `name` may be replaced by a file of the program's own: nothing, a regular
// file or a symbolic link is there. 0 when a directory, a named pipe, a device or a
// socket is there, which is left alone; the reason is then in save_failure.
int place_is_free(const char* name);

// 1 when something other than a symbolic link is at `name` (a file, a directory or
// anything else): what a failed read leaves there is to be kept. A link is only a
// name; it is replaced by a file of its own, and what it names is never touched.
int path_to_keep(const char* name);

// Why the last write through open_file_output or a save through the calls below
// failed, in a few words ("No space left on device"); set by each failure, so it is
// read only right after one.
extern std::string save_failure;

// A file being replaced whole so that a crash leaves the old or the new file: its
// new bytes go through `sink` into a temporary in the same directory, named
// "name.tmp.PROCESS.COUNT" so that no other run's temporary is ever touched.
// A temporary that was made and never finished is closed and removed when the
// AtomicFile goes out of scope, on every path.
struct AtomicFile {
    std::string name;
    std::string temporary;
    ByteSink sink;  // its descriptor is set while the temporary is open

    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();
};

// Creates a fresh temporary for `name` (never through a link, never over an
// existing file) with the permission bits of the present `name` when that is a
// regular file, else with the ordinary ones (0666 less the umask). Gives 1 when the
// temporary is open; the caller then appends to `file.sink` and calls
// finish_atomic_file to put it in place (an AtomicFile dropped before that takes its
// temporary away). Gives 0, leaving nothing behind, when it cannot be made.
int begin_atomic_file(AtomicFile& file, const char* name);

// Writes the rest of the sink, syncs the temporary, renames it over `name` and
// syncs the directory. On any failure, an earlier chunk's write included, the old
// file stays as it was, the temporary is removed, and 0 is given; 1 on success.
int finish_atomic_file(AtomicFile& file);

// Replaces the file `name` by `bytes` through begin_atomic_file and
// finish_atomic_file; 1 on success, 0 on any failure (the old file kept).
int save_file_atomically(const char* name, const std::string& bytes);

// Keeps the present bytes of `name` as "name.bak", replacing an older one. When
// `name` cannot be read, or a read fails before its end, a regular file is renamed
// instead (and anything else left alone). Gives 1 on success, 0 otherwise.
int keep_backup(const char* name);

// Removes what killed runs left of the temporaries of the files `names` in the
// working directory: "name.tmp" (the name earlier versions used) and every
// "name.tmp.PROCESS.COUNT". Directories are left alone. Only the run that holds the
// directory's lock may call it: any other run's temporaries are live.
void remove_stale_temporaries(std::initializer_list<const char*> names);
