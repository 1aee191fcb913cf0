// The Windows error codes the file services can meet, by meaning.
#include "host/windows/error_map.h"

#include <windows.h>

namespace cartrix::host {

// Turns a code into its meaning by value alone, without calling GetLastError, so the caller must
// fetch the code before another call changes it. Several codes share one result, so the original
// cannot be recovered from it.
HostError HostErrorOfWindows(std::uint32_t code) {
  switch (code) {
    case ERROR_SUCCESS:
      return HostError::kNone;
    case ERROR_FILE_NOT_FOUND:
      return HostError::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return HostError::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    // A target that already exists counts as a refusal, so callers cannot tell it from missing
    // rights by this result.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return HostError::kAccessDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
      return HostError::kTooManyOpenFiles;
    case ERROR_CANNOT_MAKE:
      return HostError::kDirectoryFull;
    case ERROR_WRITE_PROTECT:
      return HostError::kWriteProtected;
    case ERROR_SHARING_VIOLATION:
      return HostError::kSharingViolation;
    case ERROR_LOCK_VIOLATION:
      return HostError::kLockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return HostError::kDiskFull;
    // Failures of the device or medium, a drive that is not ready among them, share one result.
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return HostError::kIoError;
    default:
      // Codes without a case end here, for example ERROR_NOT_ENOUGH_MEMORY.
      return HostError::kOther;
  }
}

}  // namespace cartrix::host
