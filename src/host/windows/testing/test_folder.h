// A fresh folder under the temp folder that a test of the Windows host works
// in: made and entered at the test's start, left and removed with its files
// at the end.
#pragma once

#include <windows.h>

#include <string>

namespace cartrix::host {

class TestFolder {
 public:
  // Makes the folder named after PREFIX, this process and TAG under the temp
  // folder and makes it the working directory; false when either fails.
  bool Enter(const std::wstring& prefix, int tag) {
    wchar_t temp[MAX_PATH];
    if (::GetTempPathW(MAX_PATH, temp) == 0) return false;
    path_ = std::wstring(temp) + prefix + std::to_wstring(::GetCurrentProcessId()) + L"_" +
            std::to_wstring(tag);
    if (!::CreateDirectoryW(path_.c_str(), nullptr)) return false;
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
    return ::SetCurrentDirectoryW(path_.c_str()) != 0;
  }

  // Goes back to the working directory of before and removes the folder.
  void Leave() {
    ::SetCurrentDirectoryW(previous_.c_str());
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((path_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        ::DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    ::RemoveDirectoryW(path_.c_str());
  }

  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  std::wstring previous_;
};

}  // namespace cartrix::host
