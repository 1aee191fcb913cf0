// One run at a time in a maps folder on Windows: a named mutex whose name is
// made of the folder's volume serial number and file ID, so that every path
// that reaches the folder (letter case, a short path, another drive letter
// of the same volume) meets the same mutex. Nothing is opened on the folder
// while the mutex is held, so the run's own renames inside it go on.
#pragma once

#include <windows.h>

#include <string>

namespace cartrix::host {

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
