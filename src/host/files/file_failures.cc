// The table from refused host file calls to failure numbers.
#include "host/files/file_failures.h"

#include <array>

namespace cartrix::host {
namespace {

struct Row {
  HostError error;
  // By FileCall: open Read, open Write, open Append, read, write, close.
  std::array<int, 6> failure;
};

// A Read open fails with 53 for anything but a missing directory, denied
// access or a device fault; a Write open with 67 and an Append open with 75.
// Full directories stop a create for Write and Append alike. A write that the
// host refuses for want of room, or for no better reason, is a full disk.
constexpr std::array<Row, 11> kTable = {{
    //                                 open R  open W  open A  read  write  close
    {HostError::kFileNotFound, {{53, 53, 53, 75, 61, 75}}},
    {HostError::kPathNotFound, {{76, 76, 76, 75, 61, 75}}},
    {HostError::kAccessDenied, {{75, 75, 75, 75, 75, 75}}},
    {HostError::kTooManyOpenFiles, {{53, 67, 75, 75, 61, 75}}},
    {HostError::kDirectoryFull, {{53, 67, 67, 75, 61, 75}}},
    {HostError::kWriteProtected, {{70, 70, 70, 70, 70, 70}}},
    {HostError::kSharingViolation, {{70, 70, 70, 70, 70, 70}}},
    {HostError::kLockViolation, {{70, 70, 70, 70, 70, 70}}},
    {HostError::kDiskFull, {{53, 67, 75, 75, 61, 61}}},
    {HostError::kIoError, {{57, 57, 57, 57, 57, 57}}},
    {HostError::kOther, {{53, 67, 75, 75, 61, 75}}},
}};

}  // namespace

int FileFailure(FileCall call, HostError error) {
  const auto column = static_cast<std::size_t>(call);
  for (const Row& row : kTable) {
    if (row.error == error) return row.failure[column];
  }
  return kTable.back().failure[column];  // kOther stands for anything unlisted
}

}  // namespace cartrix::host
