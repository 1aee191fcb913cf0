// The folder's identity and the named mutex over it.
#include "host/windows/folder_mutex.h"

#include <cstdint>
#include <cwchar>
#include <vector>

namespace cartrix::host {

std::wstring FolderMutexName(std::uint32_t volumeSerial, std::uint64_t fileId,
                             std::wstring_view finalPath) {
  wchar_t name[64];
  if (volumeSerial != 0) {
    std::swprintf(name, sizeof name / sizeof name[0], L"Global\\cartrix-%08lx-%016llx",
                  static_cast<unsigned long>(volumeSerial),
                  static_cast<unsigned long long>(fileId));
    return name;
  }
  // FNV-1a over the path's upper-cased UTF-16 units: a name of fixed length
  // for a path of any length.
  std::vector<wchar_t> upper(finalPath.begin(), finalPath.end());
  if (!upper.empty()) ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t unit : upper) {
    hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
  }
  std::swprintf(name, sizeof name / sizeof name[0], L"Global\\cartrix-path-%016llx",
                static_cast<unsigned long long>(hash));
  return name;
}

FolderMutex::Result FolderMutex::Lock(const std::wstring& folder) {
  if (mutex_ != nullptr) return Result::kHeld;
  // A folder opens only with backup semantics; it is closed again at once.
  const HANDLE opened = ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return Result::kCannotLock;
  BY_HANDLE_FILE_INFORMATION about;
  bool known = ::GetFileInformationByHandle(opened, &about) != 0 &&
               (about.nFileIndexHigh != 0 || about.nFileIndexLow != 0);
  std::wstring finalPath;
  if (known && about.dwVolumeSerialNumber == 0) {
    // Without a volume serial number the file ID tells nothing across
    // volumes: the folder's final path stands for it.
    finalPath.resize(MAX_PATH);
    for (;;) {
      const DWORD length = ::GetFinalPathNameByHandleW(
          opened, finalPath.data(), static_cast<DWORD>(finalPath.size()), FILE_NAME_NORMALIZED);
      if (length == 0) {
        known = false;
        break;
      }
      if (length < finalPath.size()) {
        finalPath.resize(length);
        break;
      }
      finalPath.resize(length);
    }
  }
  ::CloseHandle(opened);
  if (!known) return Result::kCannotLock;
  const std::wstring name = FolderMutexName(
      about.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(about.nFileIndexHigh) << 32) | about.nFileIndexLow, finalPath);
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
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
