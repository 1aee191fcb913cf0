// Tests of the meaning given to POSIX error numbers.
#include "host/posix/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace cartrix::host {
namespace {

// Runs HostErrorOf over a table whose rows hold an errno value, the creating flag and the expected
// result. ENOSPC and EDQUOT appear once with each flag, since their result depends on it. EINVAL
// and ELOOP cover the default branch.
TEST(ErrnoMap, ByMeaning) {
  struct Case {
    int error;
    bool creating;
    HostError expected;
  };
  const std::vector<Case> cases = {
      {0, false, HostError::kNone},
      {ENOENT, false, HostError::kFileNotFound},
      {ENOTDIR, false, HostError::kPathNotFound},
      {EACCES, false, HostError::kAccessDenied},
      {EPERM, false, HostError::kAccessDenied},
      {EISDIR, false, HostError::kAccessDenied},
      {EROFS, false, HostError::kWriteProtected},
      {EMFILE, false, HostError::kTooManyOpenFiles},
      {ENFILE, false, HostError::kTooManyOpenFiles},
      {ENOSPC, false, HostError::kDiskFull},
      {EDQUOT, false, HostError::kDiskFull},
      {EFBIG, false, HostError::kDiskFull},
      {ENOSPC, true, HostError::kDirectoryFull},
      {EDQUOT, true, HostError::kDirectoryFull},
      {EIO, false, HostError::kIoError},
      {EINTR, false, HostError::kInterrupted},
      {EINVAL, false, HostError::kOther},
      {ELOOP, false, HostError::kOther},
  };
  for (const Case& c : cases) {
    // A mismatch does not stop the loop, so one run reports each failing row, with its errno in
    // the message.
    EXPECT_EQ(HostErrorOf(c.error, c.creating), c.expected) << "errno " << c.error;
  }
}

}  // namespace
}  // namespace cartrix::host
