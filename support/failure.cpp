#include "support/failure.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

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

void Fail(ErrorNumber errorNumber, std::string detail) {
  throw DoorFailure(NumberOf(errorNumber), CurrentLocation(), std::move(detail));
}

// The door's table knows DOS's errors only; each system error is given the
// entry a DOS program would have seen for the same trouble. Running out of
// descriptors has no entry of its own: DOS reported it as a resource
// exhausted, which the table calls "Out of Memory". An invalid argument comes
// from the file calls when a name is one the file system refuses.
ErrorNumber ErrorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ErrorNumber::FileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorNumber::DiskFull;
    case ENOTDIR:
    case ELOOP:
      return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorNumber::PermissionDenied;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EISDIR:
      return ErrorNumber::PathFileAccessError;
    case EEXIST:
      return ErrorNumber::FileAlreadyExists;
    case EBADF:
      return ErrorNumber::BadFileNumber;
    case ENXIO:
    case ENODEV:
      return ErrorNumber::DeviceUnavailable;
    case ETIMEDOUT:
      return ErrorNumber::DeviceTimeout;
    case ENAMETOOLONG:
    case EINVAL:
      return ErrorNumber::BadFileName;
    case ENOMEM:
    case EMFILE:
    case ENFILE:
      return ErrorNumber::OutOfMemory;
    case EIO:
    default:
      return ErrorNumber::DeviceIoError;
  }
}

void FailFromErrno(int err) { Fail(ErrorNumberFromErrno(err)); }

int16_t ErrorNumberFromException(const std::exception_ptr& e) {
  if (!e) return NumberOf(ErrorNumber::IllegalFunctionCall);
  try {
    std::rethrow_exception(e);
  } catch (const DoorFailure& f) {
    return f.errorNumber;
  } catch (const std::bad_alloc&) {
    return NumberOf(ErrorNumber::OutOfMemory);
  } catch (const std::length_error&) {
    return NumberOf(ErrorNumber::SubscriptOutOfRange);
  } catch (const std::out_of_range&) {
    return NumberOf(ErrorNumber::SubscriptOutOfRange);
  } catch (const std::overflow_error&) {
    return NumberOf(ErrorNumber::Overflow);
  } catch (...) {
    return NumberOf(ErrorNumber::IllegalFunctionCall);
  }
}

int ExitCode() { return exitCodeValue; }

void SetExitCodeValue(int code) { exitCodeValue = code; }

void EndProgram() { throw DoorEnd{ExitCode()}; }

}  // namespace door
