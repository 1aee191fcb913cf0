/*
 * Runs a table of Windows codes through HostErrorOfWindows and compares each result with the
 * expected host error.
 */
#include "host/windows/error_map.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace cartrix::host {
namespace {

TEST(WindowsErrorMap, EachRefusalHasItsMeaning) {
  // Groups that share a result are sampled: ERROR_CRC stands for the device failures, and
  // ERROR_NOT_ENOUGH_MEMORY for codes that fall to the default. A case added to the switch needs
  // its own row here to be checked.
  const std::pair<DWORD, HostError> cases[] = {
      {ERROR_SUCCESS, HostError::kNone},
      {ERROR_FILE_NOT_FOUND, HostError::kFileNotFound},
      {ERROR_PATH_NOT_FOUND, HostError::kPathNotFound},
      {ERROR_INVALID_DRIVE, HostError::kPathNotFound},
      {ERROR_BAD_NETPATH, HostError::kPathNotFound},
      {ERROR_ACCESS_DENIED, HostError::kAccessDenied},
      {ERROR_TOO_MANY_OPEN_FILES, HostError::kTooManyOpenFiles},
      {ERROR_CANNOT_MAKE, HostError::kDirectoryFull},
      {ERROR_WRITE_PROTECT, HostError::kWriteProtected},
      {ERROR_SHARING_VIOLATION, HostError::kSharingViolation},
      {ERROR_LOCK_VIOLATION, HostError::kLockViolation},
      {ERROR_DISK_FULL, HostError::kDiskFull},
      {ERROR_HANDLE_DISK_FULL, HostError::kDiskFull},
      {ERROR_CRC, HostError::kIoError},
      {ERROR_NOT_ENOUGH_MEMORY, HostError::kOther},
  };
  for (const auto& [code, error] : cases) {
    // The streamed code tells which row failed, as the loop goes on after a mismatch.
    EXPECT_EQ(HostErrorOfWindows(code), error) << code;
  }
}

}  // namespace
}  // namespace cartrix::host
