// The working folder's hold, through the host's lock.
#include "host/files/working_folder.h"

#include "host/ending/failure.h"

namespace cartrix::host {

void HoldWorkingFolder(Host& host) {
  if (host.platform.LockWorkingFolder() == Platform::FolderLock::kHeldByOther) {
    Fail(kPermissionDenied);
  }
}

void ReleaseWorkingFolder(Host& host) { host.platform.UnlockWorkingFolder(); }

}  // namespace cartrix::host
