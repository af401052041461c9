// A write of a shared file's bytes in place that a kill of the door cannot
// cut short.
//
// One pwrite is not whole under SIGKILL: the kernel copies a buffered write
// into the file a page (a page-cache folio) at a time and, between two of
// them, stops at once for a fatal signal, keeping what it already copied. A
// users-file record that lies across a page boundary (record 11 of 400-byte
// records lies across 4096) then keeps the door's bytes up to the boundary
// and the board's after it. So the write goes out from a child process of
// the door: it shares the door's memory and descriptors (vfork), takes no
// signal, and is in a process group of its own, so neither a kill of the
// door nor one of the door's process group reaches it once it has started,
// and it ends as soon as the write is done. The lock the door holds on the
// bytes (an open-file-description lock, support/file_lock.h) is the child's
// too while it writes: a board that locks the record before reading it after
// killing the door waits for the whole write.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>

namespace door {

// What a write that fails part-way leaves instead of what it wrote: the file
// cut back to length, then tail written back at tailAt (the bytes past the
// last whole record that the write went over).
struct WriteUndo {
  off_t length;
  std::span<const uint8_t> tail;
  off_t tailAt;
};

// Writes bytes at `at`. Without undo, short writes are carried on until every
// byte is written or the system refuses; with undo, the bytes go out as one
// write, and one that the system ends short (a full disk) is undone. Returns
// 0, or the system error (ENOSPC for a write the system ended short).
int WriteWholeAt(int fd, std::span<const uint8_t> bytes, off_t at,
                 const WriteUndo* undo = nullptr);

}  // namespace door
