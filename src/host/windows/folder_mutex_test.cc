#include "host/windows/folder_mutex.h"

#include <gtest/gtest.h>

#include <string>

namespace cartrix::host {
namespace {

using Result = FolderMutex::Result;

std::wstring FreshFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

TEST(FolderMutex, OneHolderPerFolderWhateverPathReachesIt) {
  const std::wstring maps = FreshFolder(L"CxMaps");
  const std::wstring other = FreshFolder(L"CxOther");
  wchar_t upper[MAX_PATH];
  ::GetFullPathNameW((maps + L"\\.\\").c_str(), MAX_PATH, upper, nullptr);
  ::CharUpperW(upper);

  FolderMutex first, second, elsewhere;
  EXPECT_EQ(first.Lock(maps), Result::kHeld);
  EXPECT_EQ(second.Lock(upper), Result::kHeldByOther);
  EXPECT_EQ(elsewhere.Lock(other), Result::kHeld);
  first.Unlock();
  EXPECT_EQ(second.Lock(maps), Result::kHeld);
  first.Unlock();  // holds nothing: nothing happens
  EXPECT_EQ(first.Lock(maps), Result::kHeldByOther);
  second.Unlock();
  elsewhere.Unlock();
  EXPECT_EQ(first.Lock(maps + L"\\missing"), Result::kCannotLock);
  ::RemoveDirectoryW(maps.c_str());
  ::RemoveDirectoryW(other.c_str());
}

}  // namespace
}  // namespace cartrix::host
