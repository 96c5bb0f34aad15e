// Directory lock: one conversation at a time in a working directory. The lock is an
// advisory lock on the directory itself, so taking it writes nothing there.
#pragma once

// Takes the lock on the working directory and holds it until the process ends,
// however it ends; a process started by this one does not inherit it. Gives 1 when
// this process may talk in the directory. Gives 0, having written one line on
// standard error that names the directory, when another process holds the lock;
// then nothing else is read or written. A directory that cannot be opened for
// locking (no read permission, a file system without locks) is talked in unlocked.
int lock_working_directory();

// 1 when this process holds the lock on the working directory it is in now; 0 when
// it took none (the directory could not be locked, or it never tried) or holds it
// on another directory. Only a run that holds it may take away what other runs
// there may still be writing.
int holds_directory_lock();
