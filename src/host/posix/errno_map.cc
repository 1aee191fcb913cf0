// POSIX error numbers mapped to host errors by meaning.
#include "host/posix/errno_map.h"

#include <cerrno>

namespace cartrix::host {

// Sorts errno values into fewer host errors, so several numbers share a result. Only ENOSPC and
// EDQUOT depend on creating: ENOSPC gives kDirectoryFull with it and kDiskFull without, while
// EFBIG is kDiskFull either way. Numbers without a case, such as EINVAL, become kOther.
HostError HostErrorOf(int error, bool creating) {
  switch (error) {
    case 0:
      return HostError::kNone;
    case ENOENT:
      return HostError::kFileNotFound;
    case ENOTDIR:
      return HostError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return HostError::kAccessDenied;
    case EROFS:
      return HostError::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return HostError::kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
      return creating ? HostError::kDirectoryFull : HostError::kDiskFull;
    case EFBIG:
      return HostError::kDiskFull;
    case EIO:
      return HostError::kIoError;
    case EINTR:
      return HostError::kInterrupted;
    default:
      return HostError::kOther;
  }
}

}  // namespace cartrix::host
