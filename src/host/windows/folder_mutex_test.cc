/*
 * Checks locking on real folders in the temp directory, and naming on made-up serial numbers, IDs
 * and paths that need no disk. Several FolderMutex objects in one process can stand for several
 * runs, because Lock goes by whether the named mutex already exists, not by which thread owns it.
 */
#include "host/windows/folder_mutex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace cartrix::host {
namespace {

using Result = FolderMutex::Result;

// The process ID in the name keeps test processes running at the same time apart.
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
  // The upper-cased path opens the same folder, so serial number and file ID give the same name.
  // This refused Lock must close its own handle, or the mutex would outlive first.Unlock below.
  EXPECT_EQ(second.Lock(upper), Result::kHeldByOther);
  EXPECT_EQ(elsewhere.Lock(other), Result::kHeld);
  first.Unlock();
  EXPECT_EQ(second.Lock(maps), Result::kHeld);
  first.Unlock();  // holds nothing: nothing happens
  EXPECT_EQ(first.Lock(maps), Result::kHeldByOther);
  second.Unlock();
  elsewhere.Unlock();
  // The open fails before any mutex is named. The object must hold nothing here, since Lock on a
  // holder returns kHeld without looking at the folder.
  EXPECT_EQ(first.Lock(maps + L"\\missing"), Result::kCannotLock);
  ::RemoveDirectoryW(maps.c_str());
  ::RemoveDirectoryW(other.c_str());
}

// Names that must meet, and names that must not.
TEST(FolderMutexName, MeetsForOneFolderAndNeverForTwo) {
  // Index 0 and index 1 of the arrays describe the two folders compared. With a serial number
  // other than 0 the path is ignored; with 0 the file ID is ignored and the path decides.
  struct Case {
    const char* what;
    std::uint32_t serial[2];
    std::uint64_t id[2];
    const wchar_t* path[2];
    bool same;
  };
  const Case cases[] = {
      {"one volume, one ID, two paths",
       {0x5a000000, 0x5a000000},
       {7, 7},
       {L"\\\\?\\C:\\Maps", L"\\\\?\\D:\\Other"},
       true},
      {"one volume, two IDs",
       {0x5a000000, 0x5a000000},
       {7, 8},
       {L"\\\\?\\C:\\Maps", L"\\\\?\\C:\\Maps"},
       false},
      {"two volumes, one ID",
       {0x5a000000, 0x5b000000},
       {7, 7},
       {L"\\\\?\\C:\\Maps", L"\\\\?\\C:\\Maps"},
       false},
      {"no serial, one ID, two paths",
       {0, 0},
       {1, 1},
       {L"\\\\?\\Z:\\tmp\\a", L"\\\\?\\Z:\\tmp\\b"},
       false},
      {"no serial, one path in two letter cases",
       {0, 0},
       {1, 1},
       {L"\\\\?\\Z:\\tmp\\Maps", L"\\\\?\\z:\\TMP\\MAPS"},
       true},
  };
  for (const Case& c : cases) {
    const std::wstring one = FolderMutexName(c.serial[0], c.id[0], c.path[0]);
    const std::wstring two = FolderMutexName(c.serial[1], c.id[1], c.path[1]);
    EXPECT_EQ(one == two, c.same) << c.what;
    // Windows limits a mutex name to MAX_PATH characters.
    EXPECT_LT(one.size(), MAX_PATH) << c.what;
  }
  // The name runs of earlier builds take, so that they meet this one's.
  EXPECT_EQ(FolderMutexName(0x5a000000, 0x12345678abcdef01ull, L"\\\\?\\C:\\Maps"),
            L"Global\\cartrix-5a000000-12345678abcdef01");
  // A path longer than a name may be still makes a short name.
  EXPECT_EQ(FolderMutexName(0, 1, std::wstring(4000, L'x')).size(),
            FolderMutexName(0, 1, L"x").size());
}

}  // namespace
}  // namespace cartrix::host
