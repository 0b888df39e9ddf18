#pragma once

#include <sys/types.h>

// Opening a file where something else may stand: a FIFO, a device, a socket or a
// folder put in its place. Only a regular file is opened (links followed); anything
// else is refused before it is opened (opening some devices does something), and the
// open itself never waits, so a FIFO put there between the look and the open is
// refused too instead of holding the thread until someone writes to it. Used for
// every file the program opens in its data folder (the instance lock, the log, the
// crash dump) and, through InputFile, for every file it reads. Async-signal-safe.
namespace helmkit {

struct OpenedFile {
    // The descriptor, close-on-exec, -1 when refused. It is non-blocking, which a
    // regular file does not heed.
    int fd = -1;
    // Why it was refused: the system's error number (ENOENT, EACCES, EISDIR for a
    // folder ...), or 0 when a FIFO, a device or a socket stands at the path.
    int error = 0;
    // Its size when it was opened.
    off_t size = 0;

    bool isOpen() const { return fd >= 0; }
    bool notAFile() const { return fd < 0 && error == 0; }
};

// Opens the file at the path (UTF-8) with the flags of open(2) (O_RDONLY or O_WRONLY,
// O_CREAT, O_APPEND, O_TRUNC ...); with O_CREAT a missing file is made with the mode.
OpenedFile openRegularFile(const char* path, int flags, mode_t mode = 0600);

// The file of that name in the open folder (a descriptor), opened the same way but
// never through a link: a link there is refused as no regular file.
OpenedFile openRegularFileIn(int folder, const char* name, int flags, mode_t mode = 0600);

} // namespace helmkit
