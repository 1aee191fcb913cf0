// One run at a time in a maps folder on Windows: a named mutex whose name is
// made of the folder's volume serial number and file ID, so that every path
// that reaches the folder (letter case, a short path, another drive letter
// of the same volume) meets the same mutex. A serial number of 0 sets no
// volume apart from another, and their file IDs repeat (under Wine every
// fresh tmpfs has serial 0 and root ID 1): there the folder's final path,
// upper-cased, names the mutex instead. Nothing is opened on the folder
// while the mutex is held, so the run's own renames inside it go on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace cartrix::host {

// The mutex's name for a folder: from the volume serial number and the file
// ID, or from the final path when the serial number is 0.
std::wstring FolderMutexName(std::uint32_t volumeSerial, std::uint64_t fileId,
                             std::wstring_view finalPath);

class FolderMutex {
 public:
  FolderMutex() = default;
  ~FolderMutex() { Unlock(); }
  FolderMutex(const FolderMutex&) = delete;
  FolderMutex& operator=(const FolderMutex&) = delete;

  enum class Result { kHeld, kHeldByOther, kCannotLock };
  // Takes the folder for this object without waiting; kCannotLock when the
  // file system tells no file ID of it.
  Result Lock(const std::wstring& folder);
  // Gives the folder up; nothing when none is held.
  void Unlock();

 private:
  HANDLE mutex_ = nullptr;
};

}  // namespace cartrix::host
