#include "support/failure.h"

#include <cerrno>
#include <new>
#include <stdexcept>

namespace door {

namespace {

// The innermost armed scope; each scope links to the one it was armed inside.
TrapScope* innermost = nullptr;

int exitCodeValue = 0;

}  // namespace

TrapScope::TrapScope(int16_t entryLocation) : location_(entryLocation), outer_(innermost) {
  innermost = this;
}

TrapScope::~TrapScope() { innermost = outer_; }

void TrapScope::At(int16_t location) { location_ = location; }

int16_t CurrentLocation() { return innermost ? innermost->location_ : int16_t{0}; }

void Fail(int16_t errorNumber) { throw DoorFailure(errorNumber, CurrentLocation()); }

// The door's table knows DOS's errors only; each system error is given the
// entry a DOS program would have seen for the same trouble. Running out of
// descriptors has no entry of its own: DOS reported it as a resource
// exhausted, which the table calls "Out of Memory". An invalid argument comes
// from the file calls when a name is one the file system refuses.
int16_t ErrorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return 53;  // File not found
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;  // Disk full
    case ENOTDIR:
    case ELOOP:
      return 76;  // Path not found
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;  // Permission denied
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EISDIR:
      return 75;  // Path/File access error
    case EEXIST:
      return 58;  // File already exists
    case EBADF:
      return 52;  // Bad File Number
    case ENXIO:
    case ENODEV:
      return 68;  // Device unavailable
    case ETIMEDOUT:
      return 24;  // Device Timeout
    case ENAMETOOLONG:
    case EINVAL:
      return 64;  // Bad file name
    case ENOMEM:
    case EMFILE:
    case ENFILE:
      return 7;  // Out of Memory
    case EIO:
    default:
      return 57;  // Device I/O Error
  }
}

void FailFromErrno(int err) { Fail(ErrorNumberFromErrno(err)); }

int16_t ErrorNumberFromException(const std::exception_ptr& e) {
  if (!e) return 5;
  try {
    std::rethrow_exception(e);
  } catch (const DoorFailure& f) {
    return f.errorNumber;
  } catch (const std::bad_alloc&) {
    return 7;  // Out of Memory
  } catch (const std::length_error&) {
    return 9;  // Subscript out of range
  } catch (const std::out_of_range&) {
    return 9;
  } catch (const std::overflow_error&) {
    return 6;  // Overflow
  } catch (...) {
    return 5;  // Illegal function call
  }
}

int ExitCode() { return exitCodeValue; }

void SetExitCodeValue(int code) { exitCodeValue = code; }

void EndProgram() { throw DoorEnd{ExitCode()}; }

}  // namespace door
