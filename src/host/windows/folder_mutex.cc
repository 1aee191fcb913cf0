// The folder's identity and the named mutex over it.
#include "host/windows/folder_mutex.h"

#include <cwchar>

namespace cartrix::host {

FolderMutex::Result FolderMutex::Lock(const std::wstring& folder) {
  if (mutex_ != nullptr) return Result::kHeld;
  // A folder opens only with backup semantics; it is closed again at once.
  const HANDLE opened = ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return Result::kCannotLock;
  BY_HANDLE_FILE_INFORMATION about;
  const bool known = ::GetFileInformationByHandle(opened, &about) != 0;
  ::CloseHandle(opened);
  if (!known || (about.nFileIndexHigh == 0 && about.nFileIndexLow == 0)) {
    return Result::kCannotLock;
  }
  wchar_t name[64];
  std::swprintf(name, sizeof name / sizeof name[0], L"Global\\cartrix-%08lx-%08lx%08lx",
                static_cast<unsigned long>(about.dwVolumeSerialNumber),
                static_cast<unsigned long>(about.nFileIndexHigh),
                static_cast<unsigned long>(about.nFileIndexLow));
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) {
    return ::GetLastError() == ERROR_ACCESS_DENIED ? Result::kHeldByOther : Result::kCannotLock;
  }
  // The mutex lives while a handle to it is open: one that was there already
  // is another run's.
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return Result::kHeldByOther;
  }
  mutex_ = mutex;
  return Result::kHeld;
}

void FolderMutex::Unlock() {
  if (mutex_ == nullptr) return;
  ::CloseHandle(mutex_);
  mutex_ = nullptr;
}

}  // namespace cartrix::host
