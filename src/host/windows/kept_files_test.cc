// Zone files kept open between commits on the Windows host: other programs
// may read, write, rename, replace and remove a kept file as if it were
// closed, and the next commit sees what they did; the calls that another
// program or a later run could tell a kept file from let every kept file go
// first, and so do a follow run's waits and a failure's ending.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/run_driver.h"
#include "host/files/text_file.h"
#include "host/testing/log_line.h"
#include "host/windows/control_events.h"
#include "host/windows/testing/fake_console.h"
#include "host/windows/testing/test_folder.h"
#include "host/windows/wide.h"
#include "host/windows/windows_platform.h"

namespace cartrix::host {
namespace {

using testing::LogLine;

constexpr int kZone = 4;

// Every file of a folder by its name, with its bytes.
std::map<std::wstring, std::string> FilesIn(const std::wstring& folder) {
  std::map<std::wstring, std::string> files;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    std::string bytes;
    const HANDLE file = ::CreateFileW((folder + L"\\" + found.cFileName).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      char block[256];
      DWORD got = 0;
      while (::ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
      ::CloseHandle(file);
    }
    files[found.cFileName] = bytes;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return files;
}

void MakeFile(const std::wstring& path, std::string_view bytes) {
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  ::CloseHandle(file);
}

// Whether this process holds the file open: an open that shares nothing is
// refused while any handle of it is open.
bool Held(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
  ::CloseHandle(file);
  return false;
}

class KeptZoneFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter(L"cxkept", ++count_));
    const wchar_t* argv[] = {L"cartrix.exe", L"log.txt"};
    platform = std::make_unique<WindowsPlatform>(2, argv, &console);
    files = std::make_unique<TextFiles>(*platform);
    files->KeepBetweenUses(kZone, true);
  }
  void TearDown() override {
    files.reset();
    platform.reset();
    folder_.Leave();
  }

  // One commit's append of a record to a zone file.
  void Commit(const std::string& name, const std::string& record) {
    files->OpenChannel(name, kZone, ChannelMode::kAppend);
    files->FillTemplate(kZone, "&", {record});
    files->CloseChannel(kZone);
  }
  std::wstring Path(const std::wstring& name) const { return folder_.path() + L"\\" + name; }

  FakeConsole console;
  std::unique_ptr<WindowsPlatform> platform;
  std::unique_ptr<TextFiles> files;
  TestFolder folder_;

 private:
  static inline int count_ = 0;
};

// Between two commits another program reads and appends to a kept file
// (opened as most programs open a file to change it, sharing reading and
// writing); the next commit appends behind what it wrote. The end lets go.
TEST_F(KeptZoneFilesTest, AKeptZoneFileIsOpenToOtherProgramsAsIfClosed) {
  Commit("ZONE.TXT", "L 1");
  EXPECT_TRUE(Held(Path(L"ZONE.TXT")));
  const HANDLE other = ::CreateFileW(Path(L"ZONE.TXT").c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  char bytes[16];
  DWORD done = 0;
  ASSERT_TRUE(::ReadFile(other, bytes, sizeof bytes, &done, nullptr));
  EXPECT_EQ(std::string(bytes, done), "L 1\r\n");
  ASSERT_TRUE(::WriteFile(other, "P 2\r\n", 5, &done, nullptr));
  ::CloseHandle(other);
  Commit("ZONE.TXT", "L 3");
  EXPECT_EQ(FilesIn(folder_.path()), (std::map<std::wstring, std::string>{
                                         {L"ZONE.TXT", "L 1\r\nP 2\r\nL 3\r\n"}}));
  files->CloseAll();
  EXPECT_FALSE(Held(Path(L"ZONE.TXT")));
}

// Under Wine, the host system's programs, which Wine's sharing does not
// bind: a shell started through Wine in a folder, which ends by making a
// file the caller waits for (Wine does not wait for such a program's end).
// False when this is no Wine.
bool RunHostShell(const std::wstring& folder, const std::string& script) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return false;
  char* const unixFolder = unixName(folder.c_str());
  if (unixFolder == nullptr) return false;
  std::wstring command = L"/bin/sh -c \"cd '" + SystemPath(unixFolder) + L"' && " +
                         SystemPath(script) + L" && : > shell.end\"";
  ::HeapFree(::GetProcessHeap(), 0, unixFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!::CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  const std::wstring end = folder + L"\\shell.end";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::GetFileAttributesW(end.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ::DeleteFileW(end.c_str()) != 0;
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// What another program does to the kept zone file between two commits, as
// a program of this system does it, and under Wine as a shell of the host
// system does it; and the folder after the second commit.
struct Change {
  const char* name;
  std::function<void(const std::wstring& folder)> windows;
  const char* shell;
  std::map<std::wstring, std::string> after;
};

class OtherProgramTest : public KeptZoneFilesTest, public ::testing::WithParamInterface<Change> {};

TEST_P(OtherProgramTest, TheNextCommitSeesWhatAnotherProgramDidToAKeptFile) {
  Commit("ZONE.TXT", "L 1");
  ASSERT_TRUE(Held(Path(L"ZONE.TXT")));
  if (UnderWine()) {
    ASSERT_TRUE(RunHostShell(folder_.path(), GetParam().shell));
  } else {
    GetParam().windows(folder_.path());
  }
  Commit("ZONE.TXT", "L 2");
  files->CloseAll();
  EXPECT_EQ(FilesIn(folder_.path()), GetParam().after);
}

// A copy that takes over the kept file's size and the time of its last
// write.
void ReplaceBySameSizeAndTime(const std::wstring& folder) {
  const std::wstring zone = folder + L"\\ZONE.TXT";
  const std::wstring copy = folder + L"\\copy.tmp";
  MakeFile(copy, "L 9\r\n");
  WIN32_FILE_ATTRIBUTE_DATA kept;
  ASSERT_TRUE(::GetFileAttributesExW(zone.c_str(), GetFileExInfoStandard, &kept));
  const HANDLE file = ::CreateFileW(copy.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::SetFileTime(file, nullptr, nullptr, &kept.ftLastWriteTime);
  ::CloseHandle(file);
  ASSERT_TRUE(::MoveFileExW(copy.c_str(), zone.c_str(), MOVEFILE_REPLACE_EXISTING));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OtherProgramTest,
    ::testing::Values(
        Change{"Nothing", [](const std::wstring&) {}, "true", {{L"ZONE.TXT", "L 1\r\nL 2\r\n"}}},
        Change{"RenamedAway",
               [](const std::wstring& folder) {
                 ASSERT_TRUE(::MoveFileW((folder + L"\\ZONE.TXT").c_str(),
                                         (folder + L"\\saved.txt").c_str()));
               },
               "mv ZONE.TXT saved.txt", {{L"saved.txt", "L 1\r\n"}, {L"ZONE.TXT", "L 2\r\n"}}},
        Change{"Removed",
               [](const std::wstring& folder) {
                 ASSERT_TRUE(::DeleteFileW((folder + L"\\ZONE.TXT").c_str()));
               },
               "rm ZONE.TXT", {{L"ZONE.TXT", "L 2\r\n"}}},
        Change{"RemovedAndMadeAgain",
               [](const std::wstring& folder) {
                 ASSERT_TRUE(::DeleteFileW((folder + L"\\ZONE.TXT").c_str()));
                 MakeFile(folder + L"\\ZONE.TXT", "P x\r\n");
               },
               "rm ZONE.TXT && printf 'P x\\r\\n' > ZONE.TXT", {{L"ZONE.TXT", "P x\r\nL 2\r\n"}}},
        Change{"ReplacedByRename",
               [](const std::wstring& folder) {
                 MakeFile(folder + L"\\new.tmp", "P other\r\n");
                 ASSERT_TRUE(::MoveFileExW((folder + L"\\new.tmp").c_str(),
                                           (folder + L"\\ZONE.TXT").c_str(),
                                           MOVEFILE_REPLACE_EXISTING));
               },
               "printf 'P other\\r\\n' > new.tmp && mv new.tmp ZONE.TXT",
               {{L"ZONE.TXT", "P other\r\nL 2\r\n"}}},
        Change{"ReplacedBySameSizeAndTime", ReplaceBySameSizeAndTime,
               "printf 'L 9\\r\\n' > copy.tmp && touch -r ZONE.TXT copy.tmp && mv copy.tmp ZONE.TXT",
               {{L"ZONE.TXT", "L 9\r\nL 2\r\n"}}},
        Change{"Emptied",
               [](const std::wstring& folder) {
                 const HANDLE file = ::CreateFileW(
                     (folder + L"\\ZONE.TXT").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                 ASSERT_NE(file, INVALID_HANDLE_VALUE);
                 ::CloseHandle(file);
               },
               ": > ZONE.TXT", {{L"ZONE.TXT", "L 2\r\n"}}}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// The alias of a long-named zone file stays that file's, as its short name
// would on Windows, when another program makes a file under the alias text
// as its own name between two commits: the next commit, into a kept file or
// a file opened anew, appends to the long-named file and leaves the other
// alone.
class AliasTakenTest : public KeptZoneFilesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AliasTakenTest, AZoneFilesAliasIsNotTakenOverByAFileMadeLaterUnderItsText) {
  MakeFile(Path(L"Thundering Steppes.txt"), "L 0\r\n");
  const std::optional<std::string> alias = platform->ShortPath("Thundering Steppes.txt");
  ASSERT_TRUE(alias.has_value());
  const std::string leaf = alias->substr(alias->rfind('\\') + 1);
  ASSERT_EQ(leaf, "THUNDE~1.TXT");
  Commit(leaf, "L 1");
  if (!GetParam()) files->CloseAll();
  MakeFile(Path(L"THUNDE~1.TXT"), "P other\r\n");
  if (FilesIn(folder_.path()).size() != 2) {
    GTEST_SKIP() << "the file system gave the long-named file that short name of its own";
  }
  Commit(leaf, "L 2");
  files->CloseAll();
  EXPECT_EQ(FilesIn(folder_.path()),
            (std::map<std::wstring, std::string>{
                {L"Thundering Steppes.txt", "L 0\r\nL 1\r\nL 2\r\n"},
                {L"THUNDE~1.TXT", "P other\r\n"}}));
}

INSTANTIATE_TEST_SUITE_P(Commits, AliasTakenTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "IntoTheKeptFile" : "IntoAFileOpenedAnew");
                         });

// Under Wine, which would keep a removed file's name and facts until the
// kept handle's close and then take the records written since with it, a
// Windows program may not rename or remove a kept zone file; the next
// commit appends to it as before.
TEST_F(KeptZoneFilesTest, UnderWineAKeptFileIsNotRemovedUnderTheRunsFeet) {
  if (!UnderWine()) GTEST_SKIP() << "Windows shows a removal through the kept handle";
  Commit("ZONE.TXT", "L 1");
  EXPECT_FALSE(::DeleteFileW(Path(L"ZONE.TXT").c_str()));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(::MoveFileW(Path(L"ZONE.TXT").c_str(), Path(L"saved.txt").c_str()));
  Commit("ZONE.TXT", "L 2");
  files->CloseAll();
  EXPECT_EQ(FilesIn(folder_.path()), (std::map<std::wstring, std::string>{
                                         {L"ZONE.TXT", "L 1\r\nL 2\r\n"}}));
  EXPECT_TRUE(::DeleteFileW(Path(L"ZONE.TXT").c_str()));
}

// At most WindowsPlatform::kMostKept files are kept; the least recently
// kept goes first.
TEST_F(KeptZoneFilesTest, TheLeastRecentlyKeptFileGoesFirst) {
  const auto name = [](std::size_t i) { return "ZONE" + std::to_string(i) + ".TXT"; };
  for (std::size_t i = 0; i <= WindowsPlatform::kMostKept; ++i) Commit(name(i), "L 1");
  Commit(name(1), "L 2");  // now the most recently kept
  Commit(name(WindowsPlatform::kMostKept + 1), "L 1");
  for (std::size_t i = 0; i <= WindowsPlatform::kMostKept + 1; ++i) {
    EXPECT_EQ(Held(Path(SystemPath(name(i)))), i >= 3 || i == 1) << name(i);
  }
  EXPECT_EQ(FilesIn(folder_.path())[L"ZONE1.TXT"], "L 1\r\nL 2\r\n");
}

// The calls that let every kept file go first, those that let go only the
// file they are about, and those that let go none.
struct LettingGo {
  const char* name;
  std::function<void(WindowsPlatform&)> call;
  bool firstHeld;
  bool secondHeld;
};

class LettingGoTest : public KeptZoneFilesTest, public ::testing::WithParamInterface<LettingGo> {};

TEST_P(LettingGoTest, KeptFilesGoBeforeACallThatOthersCouldTellThemFrom) {
  MakeFile(Path(L"other.txt"), "x\r\n");
  Commit("FIRST.TXT", "L 1");
  Commit("SECOND.TXT", "L 1");
  ASSERT_TRUE(Held(Path(L"FIRST.TXT")) && Held(Path(L"SECOND.TXT")));
  GetParam().call(*platform);
  EXPECT_EQ(Held(Path(L"FIRST.TXT")), GetParam().firstHeld);
  EXPECT_EQ(Held(Path(L"SECOND.TXT")), GetParam().secondHeld);
}

std::string DosName(WindowsPlatform& platform, const char* leaf) {
  return *platform.ShortPath(leaf);
}

FileHandle HandleNumber(HANDLE handle) {
  return static_cast<FileHandle>(reinterpret_cast<std::intptr_t>(handle));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LettingGoTest,
    ::testing::Values(
        LettingGo{"Wait",
                  [](WindowsPlatform& platform) {
                    EXPECT_EQ(platform.Wait(std::chrono::milliseconds(0)), HostError::kNone);
                  },
                  false, false},
        LettingGo{"ReadOfAPipe",
                  [](WindowsPlatform& platform) {
                    HANDLE reader, writer;
                    ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
                    DWORD done;
                    ::WriteFile(writer, "x", 1, &done, nullptr);
                    char byte;
                    std::size_t got = 0;
                    platform.Read(HandleNumber(reader), &byte, 1, &got);
                    EXPECT_EQ(got, 1u);
                    ::CloseHandle(reader);
                    ::CloseHandle(writer);
                  },
                  false, false},
        LettingGo{"KeyPrompt", [](WindowsPlatform& platform) { platform.WaitForKey(); }, false,
                  false},
        LettingGo{"FolderUnlocked",
                  [](WindowsPlatform& platform) {
                    ASSERT_EQ(platform.LockWorkingFolder(), Platform::FolderLock::kHeld);
                    platform.UnlockWorkingFolder();
                  },
                  false, false},
        LettingGo{"LongNameGiven",
                  [](WindowsPlatform& platform) {
                    EXPECT_TRUE(platform.RenameLong("other.txt", "Other Zone.txt"));
                  },
                  false, false},
        LettingGo{"KeptFileRemoved",
                  [](WindowsPlatform& platform) {
                    EXPECT_EQ(platform.Delete(DosName(platform, "FIRST.TXT")), HostError::kNone);
                    EXPECT_EQ(::GetFileAttributesW(L"FIRST.TXT"), INVALID_FILE_ATTRIBUTES);
                  },
                  false, true},
        LettingGo{"KeptFileReplaced",
                  [](WindowsPlatform& platform) {
                    EXPECT_EQ(platform.RenameReplacing(DosName(platform, "other.txt"),
                                                       DosName(platform, "SECOND.TXT")),
                              HostError::kNone);
                  },
                  true, false},
        LettingGo{"AnotherFileRemoved",
                  [](WindowsPlatform& platform) {
                    EXPECT_EQ(platform.Delete(DosName(platform, "other.txt")), HostError::kNone);
                  },
                  true, true},
        LettingGo{"ReadOfADiskFile",
                  [](WindowsPlatform& platform) {
                    FileHandle handle;
                    ASSERT_EQ(platform.Open(DosName(platform, "other.txt"), Access::kReadOnly,
                                            &handle),
                              HostError::kNone);
                    char bytes[8];
                    std::size_t got = 0;
                    EXPECT_EQ(platform.Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
                    EXPECT_EQ(got, 3u);
                    platform.Close(handle);
                  },
                  true, true}),
    [](const ::testing::TestParamInfo<LettingGo>& info) { return std::string(info.param.name); });

// The log of a run into two zones: its first zone's file is written at the
// change to the second.
void WriteLog(const std::wstring& path, const std::string& lastZone) {
  MakeFile(path, LogLine("You have entered Antonica.") + LogLine("You say, \"BEGIN PATH\"") +
                     LogLine("Your location is 1.00, 2.00, 3.00.  Your orientation is 1") +
                     LogLine("Your location is 4.00, 5.00, 6.00.  Your orientation is 1") +
                     LogLine("You have entered " + lastZone + "."));
}

const char kAntonica[] = "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n";

// While a follow run waits for the log to grow, it holds no zone file: the
// game's map window or an editor may open one for itself alone meanwhile.
TEST(FollowRunKeepingTest, AFollowRunHoldsNoZoneFileWhileItWaits) {
  TestFolder folder;
  ASSERT_TRUE(folder.Enter(L"cxkeptfollow", 1));
  WriteLog(folder.path() + L"\\LOG.TXT", "Everfrost");
  FakeConsole console;
  const wchar_t* argv[] = {L"cartrix.exe", L"--follow", L"log.txt"};
  int status = -1;
  bool freeWhileWaiting = false;
  {
    WindowsPlatform platform(3, argv, &console);
    std::thread run([&] { status = driver::RunCartrix(platform); });
    const std::wstring zone = folder.path() + L"\\ANTONICA.TXT";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!freeWhileWaiting && std::chrono::steady_clock::now() < deadline) {
      const HANDLE alone = ::CreateFileW(zone.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (alone != INVALID_HANDLE_VALUE) {
        freeWhileWaiting = true;
        ::CloseHandle(alone);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ControlEvents::Record(CTRL_C_EVENT);
    run.join();
  }
  ControlEvents::Take();
  EXPECT_TRUE(freeWhileWaiting);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FilesIn(folder.path())[L"ANTONICA.TXT"], kAntonica);
  folder.Leave();
}

// A run that fails while a zone file is kept (the third zone's name is a
// device's) lets it go at its ending, before the key prompt waits.
TEST(FailedRunKeepingTest, ARunThatFailsLetsItsKeptFilesGo) {
  TestFolder folder;
  ASSERT_TRUE(folder.Enter(L"cxkeptfail", 1));
  const std::wstring log = folder.path() + L"\\LOG.TXT";
  WriteLog(log, "CON");
  const std::string more = LogLine("You say, \"BEGIN PATH\"") +
                           LogLine("Your location is 7.00, 8.00, 9.00.  Your orientation is 1") +
                           LogLine("Your location is 1.00, 1.00, 1.00.  Your orientation is 1") +
                           LogLine("You have entered Everfrost.");
  const HANDLE append = ::CreateFileW(log.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(append, INVALID_HANDLE_VALUE);
  DWORD done;
  ::WriteFile(append, more.data(), static_cast<DWORD>(more.size()), &done, nullptr);
  ::CloseHandle(append);
  FakeConsole console;
  console.inputs = {ConsoleDevice::Input::kKeyPress};
  const wchar_t* argv[] = {L"cartrix.exe", L"log.txt"};
  WindowsPlatform platform(2, argv, &console);
  const int status = driver::RunCartrix(platform);
  EXPECT_EQ(status, 64);
  EXPECT_NE(console.output.find("Bad file name"), std::string::npos) << console.output;
  EXPECT_EQ(console.inputsTaken, 1);  // the key prompt
  EXPECT_FALSE(Held(folder.path() + L"\\ANTONICA.TXT"));
  EXPECT_EQ(FilesIn(folder.path())[L"ANTONICA.TXT"], kAntonica);
  folder.Leave();
}

}  // namespace
}  // namespace cartrix::host
