// The lock the door takes on every file it shares with other nodes and with
// the board's own tools: the users file, PCBOARD.SYS and USERS.SYS, the
// caller log, the reader log, the error file, and the files a door shares
// through the kit (AppendSharedFile, and the lock file of UpdateSharedFile).
//
// It is an fcntl byte-range lock of the open file description (OFD): it
// excludes, and waits for, the fcntl locks that boards and their tools take
// on the same bytes, it works the same on the NFS volumes where boards of
// several machines keep their node directories, and unlike a classic fcntl
// lock it is not dropped when some other descriptor of the same file is
// closed in the process. It goes when its descriptor is closed.
#pragma once

#include <sys/types.h>

namespace door {

// Waits for a lock of type F_RDLCK or F_WRLCK on length bytes from start
// (length 0: to the end of the file, however far it grows). A signal while
// waiting (the board hanging up) does not end the wait. Returns 0, or the
// system error.
int WaitForFileLock(int fd, short type, off_t start, off_t length);

}  // namespace door
