#include "host/windows/windows_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "host/windows/testing/fake_console.h"
#include "host/windows/testing/test_folder.h"
#include "host/windows/wide.h"

namespace cartrix::host {
namespace {

// A fresh folder under the temp folder as the working directory, a platform
// made in it with a fake console, and everything removed at the end.
class WindowsPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter(L"cxtest", ++count_));
    const wchar_t* argv[] = {L"cartrix.exe", L"C:\\Users\\Zo\u00EB\\eq2log_Bob.txt", L"x"};
    platform = std::make_unique<WindowsPlatform>(3, argv, &console);
  }
  void TearDown() override {
    platform.reset();
    folder_.Leave();
  }

  // Makes a file of the given UTF-16 name and bytes in the folder.
  void MakeFile(const std::wstring& name, std::string_view bytes) {
    const HANDLE file = ::CreateFileW((folder_.path() + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    ::CloseHandle(file);
  }
  bool Exists(const std::wstring& name) {
    return ::GetFileAttributesW((folder_.path() + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // The DOS name of an entry of the folder.
  std::string Dos(std::string_view leaf) {
    return std::string(1, platform->CurrentDrive()) + ":\\" +
           *platform->CurrentDirectory(platform->CurrentDrive()) + "\\" + std::string(leaf);
  }
  std::string ReadAll(FileHandle handle) {
    std::string bytes;
    char buffer[64];
    std::size_t got;
    while (platform->Read(handle, buffer, sizeof buffer, &got) == HostError::kNone && got > 0) {
      bytes.append(buffer, got);
    }
    return bytes;
  }

  FakeConsole console;
  std::unique_ptr<WindowsPlatform> platform;
  TestFolder folder_;

 private:
  static inline int count_ = 0;
};

TEST_F(WindowsPlatformTest, TheArgumentsAsWindowsSplitThemMakeTheTail) {
  EXPECT_EQ(platform->CommandTail(), "C:\\Users\\Zo\xC3\xAB\\eq2log_Bob.txt x");
  bool windowsNt = false;
  for (const std::string& entry : platform->EnvironmentEntries()) {
    if (entry.rfind("OS=", 0) == 0) windowsNt = entry == "OS=Windows_NT";
  }
  EXPECT_TRUE(windowsNt);
}

TEST_F(WindowsPlatformTest, TheDrivesAreTheRealOnes) {
  wchar_t working[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, working);
  EXPECT_EQ(platform->CurrentDrive(), std::toupper(static_cast<unsigned char>(working[0])));
  EXPECT_TRUE(platform->CurrentDirectory('C').has_value());
  // A letter that no drive has.
  char missing = 0;
  for (char letter = 'Y'; letter > 'C' && missing == 0; --letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) missing = letter;
  }
  ASSERT_NE(missing, 0);
  EXPECT_EQ(platform->CurrentDirectory(missing), std::nullopt);
  FileHandle handle;
  EXPECT_EQ(platform->Open(std::string(1, missing) + ":\\LOG.TXT", Access::kReadOnly, &handle),
            HostError::kPathNotFound);
}

TEST_F(WindowsPlatformTest, NamesInUtf8AndWindows1252ReachTheSameFile) {
  MakeFile(L"Caf\u00E9 Pier.txt", "L\r\n");
  const std::optional<std::string> fromLog = platform->ShortPath("Caf\xE9 Pier.txt");
  const std::optional<std::string> fromUtf8 = platform->ShortPath("caf\xC3\xA9 pier.TXT");
  ASSERT_TRUE(fromLog.has_value());
  EXPECT_EQ(fromLog, fromUtf8);
  FileHandle handle;
  ASSERT_EQ(platform->Open(*fromLog, Access::kReadOnly, &handle), HostError::kNone);
  EXPECT_EQ(ReadAll(handle), "L\r\n");
  platform->Close(handle);

  // A short zone name in Windows-1252 is made once and found again.
  ASSERT_EQ(platform->Create(Dos("CAF\xE9.TXT"), &handle), HostError::kNone);
  platform->Close(handle);
  EXPECT_TRUE(Exists(L"CAF\u00C9.TXT"));  // the system minds no letter case
  EXPECT_EQ(platform->Open(Dos("CAF\xC3\xA9.TXT"), Access::kReadOnly, &handle), HostError::kNone);
  platform->Close(handle);
}

TEST_F(WindowsPlatformTest, AliasesAreTheViewsOwnAndNeverReachTheSystem) {
  MakeFile(L"Forest Ruins 4.txt", "four");
  const std::optional<std::string> alias = platform->ShortPath("Forest Ruins 4.txt");
  ASSERT_TRUE(alias.has_value());
  EXPECT_EQ(alias->substr(alias->size() - 13), "\\FOREST~1.TXT");
  // Whatever short names the volume keeps, a file made under an alias text
  // that names nothing in the folder gets exactly that name.
  FileHandle handle;
  ASSERT_EQ(platform->Create(Dos("FOREST~2.TXT"), &handle), HostError::kNone);
  platform->Close(handle);
  EXPECT_TRUE(Exists(L"FOREST~2.TXT"));
  ASSERT_EQ(platform->Open(*alias, Access::kReadOnly, &handle), HostError::kNone);
  EXPECT_EQ(ReadAll(handle), "four");
  platform->Close(handle);
}

TEST_F(WindowsPlatformTest, ALogTheGameHoldsOpenForWritingCanBeRead) {
  MakeFile(L"eq2log_Bob.txt", "A\r\n");
  const HANDLE game = ::CreateFileW((folder_.path() + L"\\eq2log_Bob.txt").c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(game, INVALID_HANDLE_VALUE);
  FileHandle handle;
  ASSERT_EQ(platform->Open(*platform->ShortPath("eq2log_Bob.txt"), Access::kReadOnly, &handle),
            HostError::kNone);
  EXPECT_EQ(ReadAll(handle), "A\r\n");
  platform->Close(handle);
  // A file another program holds without sharing is a sharing violation.
  const HANDLE locked = ::CreateFileW((folder_.path() + L"\\LOCKED.TXT").c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform->Open(Dos("LOCKED.TXT"), Access::kReadWrite, &handle),
            HostError::kSharingViolation);
  ::CloseHandle(locked);
  ::CloseHandle(game);
}

TEST_F(WindowsPlatformTest, FileCallsAndTheirRefusals) {
  FileHandle handle;
  EXPECT_EQ(platform->Open(Dos("NONE.TXT"), Access::kReadOnly, &handle), HostError::kFileNotFound);
  EXPECT_EQ(platform->Open(Dos("NODIR\\NONE.TXT"), Access::kReadOnly, &handle),
            HostError::kPathNotFound);
  EXPECT_FALSE(Exists(L"NONE.TXT"));

  MakeFile(L"old.txt", "0123456789");
  ASSERT_EQ(platform->Open(Dos("OLD.TXT"), Access::kReadWrite, &handle), HostError::kNone);
  char bytes[4];
  std::size_t got;
  ASSERT_EQ(platform->ReadAt(handle, 6, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(std::string(bytes, got), "6789");
  ASSERT_EQ(platform->ReadAt(handle, 10, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(platform->ReadAt(handle, 1u << 20, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(got, 0u);
  {
    // A read the system refuses gives its error, as the other calls do.
    MakeFile(L"wo.txt", "0123456789");
    FileHandle writeOnly;
    ASSERT_EQ(platform->Open(Dos("WO.TXT"), Access::kWriteOnly, &writeOnly), HostError::kNone);
    got = 7;
    EXPECT_EQ(platform->ReadAt(writeOnly, 0, bytes, sizeof bytes, &got), HostError::kAccessDenied);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(platform->Close(writeOnly), HostError::kNone);
  }
  std::uint64_t position;
  ASSERT_EQ(platform->Seek(handle, 4, false, &position), HostError::kNone);
  EXPECT_EQ(platform->CutAtPosition(handle), HostError::kNone);
  ASSERT_EQ(platform->Seek(handle, 0, true, &position), HostError::kNone);
  EXPECT_EQ(position, 4u);
  std::size_t written;
  EXPECT_EQ(platform->Write(handle, "ab", 2, &written), HostError::kNone);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);

  // Create empties an existing file, found in any letter case.
  ASSERT_EQ(platform->Create(Dos("Old.Txt"), &handle), HostError::kNone);
  EXPECT_EQ(ReadAll(handle), "");
  platform->Close(handle);
  EXPECT_TRUE(Exists(L"old.txt"));
}

TEST_F(WindowsPlatformTest, OnlyDiskFilesAreReadOnOtherThreadsAndAPipeEnds) {
  MakeFile(L"LOG.TXT", "A\r\n");
  FileHandle file;
  ASSERT_EQ(platform->Open(Dos("LOG.TXT"), Access::kReadOnly, &file), HostError::kNone);
  EXPECT_TRUE(platform->MayReadOnAnyThread(file));
  platform->Close(file);

  HANDLE reader, writer;
  ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
  const FileHandle pipe = static_cast<FileHandle>(reinterpret_cast<std::intptr_t>(reader));
  EXPECT_FALSE(platform->MayReadOnAnyThread(pipe));
  DWORD done;
  ::WriteFile(writer, "B\r\n", 3, &done, nullptr);
  ::CloseHandle(writer);
  // What the writer gave, then the end once it is gone.
  EXPECT_EQ(ReadAll(pipe), "B\r\n");
  EXPECT_EQ(platform->Close(pipe), HostError::kNone);
}

TEST_F(WindowsPlatformTest, RenameNeverReplaces) {
  MakeFile(L"CARTRIXQ.TMP", "new");
  MakeFile(L"forest ruins 4.txt", "old");
  EXPECT_FALSE(platform->RenameLong("CARTRIXQ.TMP", "Forest Ruins 4.txt"));
  EXPECT_FALSE(platform->RenameLong("CARTRIXQ.TMP", "FOREST~1.TXT"));
  ASSERT_TRUE(platform->RenameLong("CARTRIXQ.TMP", "Forest Ruins 5.txt"));
  EXPECT_FALSE(Exists(L"CARTRIXQ.TMP"));
  FileHandle handle;
  ASSERT_EQ(platform->Open(*platform->ShortPath("Forest Ruins 5.txt"), Access::kReadOnly, &handle),
            HostError::kNone);
  EXPECT_EQ(ReadAll(handle), "new");
  platform->Close(handle);
}

// The staging file is closed and opened again at every commit; kept open in
// between, it is the same file, read from its start, and no other program
// can take it away meanwhile. Its rename, the lock's release and a handle
// that was not opened for reading and writing let it go.
TEST_F(WindowsPlatformTest, AKeptFileIsTakenAgainByItsNameAlone) {
  const std::string staging = Dos("CARTRIXQ.TMP");
  const std::wstring path = folder_.path() + L"\\CARTRIXQ.TMP";
  EXPECT_EQ(platform->LockWorkingFolder(), Platform::FolderLock::kHeld);
  FileHandle handle;
  ASSERT_EQ(platform->Create(staging, &handle), HostError::kNone);
  std::size_t written;
  ASSERT_EQ(platform->Write(handle, "L 1\r\n", 5, &written), HostError::kNone);
  ASSERT_EQ(platform->Keep(handle, staging), HostError::kNone);
  EXPECT_FALSE(::DeleteFileW(path.c_str()));  // another program
  EXPECT_FALSE(::MoveFileExW(path.c_str(), (folder_.path() + L"\\x.tmp").c_str(), 0));
  // Another name does not take it; its own name does, from the start.
  FileHandle other;
  EXPECT_EQ(platform->Open(Dos("OTHER.TMP"), Access::kReadOnly, &other), HostError::kFileNotFound);
  FileHandle again;
  ASSERT_EQ(platform->Open(staging, Access::kReadOnly, &again), HostError::kNone);
  EXPECT_EQ(again, handle);
  EXPECT_EQ(ReadAll(again), "L 1\r\n");
  ASSERT_EQ(platform->Keep(again, staging), HostError::kNone);

  // Renamed to a zone file's name: the staging file's name is free again.
  ASSERT_TRUE(platform->RenameLong("cartrixq.tmp", "Zone 1.txt"));
  EXPECT_EQ(platform->Open(staging, Access::kWriteOnly, &again), HostError::kFileNotFound);
  ASSERT_EQ(platform->Open(*platform->ShortPath("Zone 1.txt"), Access::kReadOnly, &again),
            HostError::kNone);
  EXPECT_EQ(ReadAll(again), "L 1\r\n");
  platform->Close(again);

  // Written only: not kept. Read and written, kept until the lock goes.
  MakeFile(L"CARTRIXQ.TMP", "x");
  ASSERT_EQ(platform->Open(staging, Access::kWriteOnly, &handle), HostError::kNone);
  ASSERT_EQ(platform->Keep(handle, staging), HostError::kNone);
  EXPECT_TRUE(::DeleteFileW(path.c_str()));
  MakeFile(L"CARTRIXQ.TMP", "y");
  ASSERT_EQ(platform->Open(staging, Access::kReadWrite, &handle), HostError::kNone);
  ASSERT_EQ(platform->Keep(handle, staging), HostError::kNone);
  EXPECT_FALSE(::DeleteFileW(path.c_str()));
  platform->UnlockWorkingFolder();
  EXPECT_TRUE(::DeleteFileW(path.c_str()));
}

// A commit finds its zone file as the short path of its long name, or by its
// short name, and opens it: what another program does to the maps folder
// between two commits is seen at the next one, though the run knows the
// names from before.
TEST_F(WindowsPlatformTest, WhatOthersDoBetweenCommitsIsSeenAtTheNext) {
  const auto contents = [&](const std::string& dosName) -> std::optional<std::string> {
    FileHandle handle;
    if (platform->Open(dosName, Access::kReadWrite, &handle) != HostError::kNone) {
      return std::nullopt;
    }
    std::string bytes = ReadAll(handle);
    platform->Close(handle);
    return bytes;
  };
  const auto zone = [&](const std::string& longName) -> std::optional<std::string> {
    const std::optional<std::string> alias = platform->ShortPath(longName);
    if (!alias) return std::nullopt;
    return contents(*alias);
  };
  const auto path = [&](const wchar_t* name) { return folder_.path() + L"\\" + name; };
  MakeFile(L"Forest Ruins 4.txt", "four");
  MakeFile(L"QEYNOS.TXT", "harbor");
  EXPECT_EQ(zone("Forest Ruins 4.txt"), "four");
  EXPECT_EQ(contents(Dos("QEYNOS.TXT")), "harbor");

  // Made, removed, renamed away, replaced, renamed in another letter case.
  MakeFile(L"Zeta Ruins.txt", "zeta");
  ASSERT_TRUE(::DeleteFileW(path(L"QEYNOS.TXT").c_str()));
  EXPECT_EQ(zone("Zeta Ruins.txt"), "zeta");
  EXPECT_EQ(contents(Dos("QEYNOS.TXT")), std::nullopt);
  ASSERT_TRUE(::MoveFileW(path(L"Forest Ruins 4.txt").c_str(), path(L"Forest Ruins 9.txt").c_str()));
  EXPECT_EQ(zone("Forest Ruins 4.txt"), std::nullopt);
  EXPECT_EQ(zone("Forest Ruins 9.txt"), "four");
  ASSERT_TRUE(::DeleteFileW(path(L"Zeta Ruins.txt").c_str()));
  MakeFile(L"Zeta Ruins.txt", "another zeta");
  EXPECT_EQ(zone("Zeta Ruins.txt"), "another zeta");
  ASSERT_TRUE(::MoveFileW(path(L"Forest Ruins 9.txt").c_str(), path(L"x.tmp").c_str()));
  ASSERT_TRUE(::MoveFileW(path(L"x.tmp").c_str(), path(L"FOREST RUINS 9.TXT").c_str()));
  EXPECT_EQ(zone("Forest Ruins 9.txt"), "four");
  MakeFile(L"qeynos.txt", "new harbor");
  EXPECT_EQ(contents(Dos("QEYNOS.TXT")), "new harbor");
}

TEST_F(WindowsPlatformTest, OneRunAtATimeHoldsTheWorkingFolder) {
  FakeConsole otherConsole;
  const wchar_t* argv[] = {L"cartrix.exe"};
  WindowsPlatform other(1, argv, &otherConsole);  // another run in the same folder
  EXPECT_EQ(platform->LockWorkingFolder(), Platform::FolderLock::kHeld);
  EXPECT_EQ(platform->LockWorkingFolder(), Platform::FolderLock::kHeld);
  EXPECT_EQ(other.LockWorkingFolder(), Platform::FolderLock::kHeldByOther);
  // The holder's own renames in the folder go on.
  MakeFile(L"CARTRIXQ.TMP", "");
  EXPECT_TRUE(platform->RenameLong("CARTRIXQ.TMP", "Forest Ruins 4.txt"));
  platform->UnlockWorkingFolder();
  EXPECT_EQ(other.LockWorkingFolder(), Platform::FolderLock::kHeld);
  other.UnlockWorkingFolder();
  other.UnlockWorkingFolder();  // holds nothing: nothing happens
}

TEST_F(WindowsPlatformTest, AloneOnTheConsoleTheRunEndsWithTheKeyPrompt) {
  console.processes = 1;
  console.inputs = {ConsoleDevice::Input::kKeyPress};
  platform->PauseIfAlone();
  EXPECT_EQ(console.output, "\r\nHit any key to return to system\r\n");
  EXPECT_EQ(console.inputsTaken, 1);
}

TEST_F(WindowsPlatformTest, NoPauseWithOthersOnTheConsoleOrAfterTheKeyPrompt) {
  console.processes = 2;
  platform->PauseIfAlone();
  EXPECT_EQ(console.output, "");

  console.processes = 1;
  console.inputs = {ConsoleDevice::Input::kKeyPress};
  platform->WaitForKey();  // the prompt after a failure
  platform->PauseIfAlone();
  EXPECT_EQ(console.inputsTaken, 1);
  EXPECT_EQ(console.output, "");
}

TEST_F(WindowsPlatformTest, NoPauseAfterAControlEventStoppedTheRun) {
  console.processes = 1;
  console.inputs = {ConsoleDevice::Input::kKeyPress};
  EXPECT_EQ(platform->TakeBreakEvent(), 0);
  ControlEvents::Record(CTRL_C_EVENT);
  EXPECT_EQ(platform->TakeBreakEvent(), 2);
  platform->PauseIfAlone();
  EXPECT_EQ(console.inputsTaken, 0);
  EXPECT_EQ(console.output, "");
}

// Identity and size through a name, its alias and a handle; kept by a
// rename, another for another file; a missing name.
TEST_F(WindowsPlatformTest, FactsTellWhichFileItIsAndItsSize) {
  MakeFile(L"Forest Ruins 4.txt", "12345");
  MakeFile(L"b.txt", "");
  const std::string alias = platform->ShortPath("forest ruins 4.txt").value_or("");
  FileFacts byAlias, byHandle, other;
  ASSERT_EQ(platform->FactsAt(alias, &byAlias), HostError::kNone);
  EXPECT_TRUE(byAlias.onDisk);
  EXPECT_EQ(byAlias.size, 5u);
  FileHandle handle;
  ASSERT_EQ(platform->Open(alias, Access::kReadOnly, &handle), HostError::kNone);
  ASSERT_EQ(platform->FactsOf(handle, &byHandle), HostError::kNone);
  EXPECT_TRUE(byAlias.SameFile(byHandle));
  ASSERT_EQ(platform->FactsAt(Dos("B.TXT"), &other), HostError::kNone);
  EXPECT_FALSE(byAlias.SameFile(other));
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
  FileFacts none;
  EXPECT_EQ(platform->FactsAt(Dos("MISSING.TXT"), &none), HostError::kFileNotFound);

  ASSERT_EQ(platform->Create(Dos("C.TXT"), &handle), HostError::kNone);
  std::size_t written = 0;
  ASSERT_EQ(platform->Write(handle, "abc", 3, &written), HostError::kNone);
  EXPECT_EQ(platform->FlushToDisk(handle), HostError::kNone);
  ASSERT_EQ(platform->FactsOf(handle, &byHandle), HostError::kNone);
  EXPECT_EQ(byHandle.size, 3u);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
}

// A rename that replaces, and one that another program refuses for a while:
// tried again until the program lets go, or refused after about a second.
TEST_F(WindowsPlatformTest, RenameReplacingReplacesAndWaitsForAHolderToLetGo) {
  MakeFile(L"CARTRIX.NEW", "new");
  MakeFile(L"CARTRIX.DAT", "old");
  FileFacts moving, moved;
  ASSERT_EQ(platform->FactsAt(Dos("CARTRIX.NEW"), &moving), HostError::kNone);
  EXPECT_EQ(platform->RenameReplacing(Dos("CARTRIX.NEW"), Dos("CARTRIX.DAT")), HostError::kNone);
  EXPECT_FALSE(Exists(L"CARTRIX.NEW"));
  ASSERT_EQ(platform->FactsAt(Dos("CARTRIX.DAT"), &moved), HostError::kNone);
  EXPECT_TRUE(moved.SameFile(moving));
  EXPECT_EQ(moved.size, 3u);

  // A holder that opened the file without letting others delete it.
  const auto hold = [&](const std::wstring& name) {
    return ::CreateFileW((folder_.path() + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  using Clock = std::chrono::steady_clock;
  MakeFile(L"CARTRIX.NEW", "newer");
  HANDLE held = hold(L"CARTRIX.NEW");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::CloseHandle(held);
  });
  Clock::time_point start = Clock::now();
  EXPECT_EQ(platform->RenameReplacing(Dos("CARTRIX.NEW"), Dos("CARTRIX.DAT")), HostError::kNone);
  letGo.join();
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
  FileFacts now;
  ASSERT_EQ(platform->FactsAt(Dos("CARTRIX.DAT"), &now), HostError::kNone);
  EXPECT_EQ(now.size, 5u);

  MakeFile(L"CARTRIX.NEW", "newest");
  held = hold(L"CARTRIX.NEW");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  start = Clock::now();
  EXPECT_NE(platform->RenameReplacing(Dos("CARTRIX.NEW"), Dos("CARTRIX.DAT")), HostError::kNone);
  const auto took = Clock::now() - start;
  ::CloseHandle(held);
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(10));
  ASSERT_EQ(platform->FactsAt(Dos("CARTRIX.DAT"), &now), HostError::kNone);
  EXPECT_EQ(now.size, 5u);
  EXPECT_TRUE(Exists(L"CARTRIX.NEW"));
}

TEST_F(WindowsPlatformTest, DeleteRemovesTheFileItsNameDesignates) {
  MakeFile(L"Forest Ruins 4.txt", "AB");
  const std::string alias = platform->ShortPath("forest ruins 4.txt").value_or("");
  EXPECT_EQ(platform->Delete(alias), HostError::kNone);
  EXPECT_FALSE(Exists(L"Forest Ruins 4.txt"));
  EXPECT_FALSE(platform->ShortPath("forest ruins 4.txt").has_value());
  EXPECT_EQ(platform->Delete(alias), HostError::kFileNotFound);
}

// The timed wait lasts its time, and ends at once at a control event.
TEST_F(WindowsPlatformTest, TimedWaitLastsItsTimeOrEndsAtAControlEvent) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(platform->Wait(std::chrono::milliseconds(120)), HostError::kNone);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(110));
  std::thread event([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ControlEvents::Record(CTRL_C_EVENT);
  });
  start = Clock::now();
  EXPECT_EQ(platform->Wait(std::chrono::seconds(20)), HostError::kInterrupted);
  event.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(platform->TakeBreakEvent(), 2);
}

}  // namespace
}  // namespace cartrix::host
