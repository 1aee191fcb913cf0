// Tests of the POSIX host: run inputs, the drive view, the file services and
// their errors, console output, break signals and the folder lock, on real
// temp directories.
#include "host/posix/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "host/files/file_name.h"
#include "host/names/host_version.h"
#include "host/posix/testing/temp_dir.h"

extern char** environ;

namespace cartrix::host {
namespace {

using testing::TempDir;
using testing::WorkingDirectory;

PosixPlatform MakePlatform() {
  static const char* const argv[] = {"cartrix", nullptr};
  return PosixPlatform(1, argv, nullptr);
}

// A platform started in a fresh temp directory.
class InTempDir : public ::testing::Test {
 protected:
  TempDir temp;
  WorkingDirectory stay{temp.path()};
  std::unique_ptr<PosixPlatform> platform;

  void Start() {
    static const char* const argv[] = {"cartrix", nullptr};
    platform = std::make_unique<PosixPlatform>(1, argv, nullptr);
  }
  // The DOS name the file services use for a name.
  std::string Dos(std::string_view name) { return ShapeFileName(name, *platform); }

  std::string ReadAll(std::string_view dosName) {
    FileHandle handle;
    EXPECT_EQ(platform->Open(dosName, Access::kReadOnly, &handle), HostError::kNone) << dosName;
    std::string bytes(4096, '\0');
    std::size_t got = 0;
    EXPECT_EQ(platform->Read(handle, bytes.data(), bytes.size(), &got), HostError::kNone);
    EXPECT_EQ(platform->Close(handle), HostError::kNone);
    bytes.resize(got);
    return bytes;
  }

  std::vector<std::string> Entries(std::string_view relative = "") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.At(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(PosixPlatform, CommandTailAndEnvironment) {
  const char* const argv[] = {"cartrix", "Forest", " Ruins.txt", nullptr};
  const char* const envp[] = {"PATH=/bin", "OS=Linux", "EMPTY=", nullptr};
  PosixPlatform platform(3, argv, envp);
  EXPECT_EQ(platform.CommandTail(), "Forest  Ruins.txt");
  EXPECT_EQ(GetCommandTail(platform), "FOREST  RUINS.TXT");
  EXPECT_EQ(platform.EnvironmentEntries(),
            (std::vector<std::string>{"PATH=/bin", "OS=Linux", "EMPTY="}));
  EXPECT_EQ(GetEnvironmentValue(platform, "OS"), "Linux");

  // A long file name host: the host check passes on the multiplex answers.
  const HostVersion version = QueryHostVersion(platform);
  EXPECT_GE(version.hostVersion.value(), 4);
  EXPECT_NE(version.clipboardHost.value(), -1);

  const char* const bare[] = {"cartrix", nullptr};
  PosixPlatform own(1, bare, nullptr);
  EXPECT_EQ(own.CommandTail(), "");
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  EXPECT_EQ(own.EnvironmentEntries(), environment);
}

TEST_F(InTempDir, CurrentDirectoryIsTheDosFormOfTheStartDirectory) {
  temp.MakeDirectory("Long Name Dir/sub");
  {
    WorkingDirectory inner(temp.At("Long Name Dir/sub"));
    Start();
  }
  // The process has gone back; the platform keeps the directory it started in.
  EXPECT_EQ(platform->CurrentDrive(), 'C');
  const std::optional<std::string> directory = platform->CurrentDirectory('C');
  ASSERT_TRUE(directory.has_value());
  const std::string tail = "\\LONGNA~1\\SUB";
  ASSERT_GT(directory->size(), tail.size());
  EXPECT_EQ(directory->substr(directory->size() - tail.size()), tail);
  // One DOS name for each POSIX component, each a short name.
  const std::size_t posixComponents =
      static_cast<std::size_t>(std::count(temp.path().begin(), temp.path().end(), '/')) + 2;
  std::size_t dosComponents = 1;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= directory->size(); ++at) {
    if (at == directory->size() || (*directory)[at] == '\\') {
      EXPECT_TRUE(IsShortName(directory->substr(start, at - start))) << *directory;
      if (at < directory->size()) ++dosComponents;
      start = at + 1;
    }
  }
  EXPECT_EQ(dosComponents, posixComponents) << *directory;
  EXPECT_EQ(platform->CurrentDirectory('D'), std::nullopt);
  EXPECT_EQ(platform->MaxPathLength(), static_cast<std::size_t>(PATH_MAX - 1));

  // Relative names land in that directory.
  FileHandle handle;
  ASSERT_EQ(platform->Create(Dos("cartrixq.tmp"), &handle), HostError::kNone);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
  EXPECT_EQ(Entries("Long Name Dir/sub"), std::vector<std::string>{"CARTRIXQ.TMP"});
  EXPECT_EQ(Dos("cartrixq.tmp"), "C:\\" + *directory + "\\CARTRIXQ.TMP");
}

TEST(PosixPlatform, CurrentDirectoryOfTheRoot) {
  WorkingDirectory root("/");
  PosixPlatform platform = MakePlatform();
  EXPECT_EQ(platform.CurrentDirectory('C'), std::string());
  EXPECT_EQ(platform.CurrentDirectory('c'), std::string());
}

TEST_F(InTempDir, OpenFindsFilesByTheirDosNames) {
  temp.MakeFile("Forest Ruins 4.txt", "forest");
  temp.MakeFile("readme.txt", "readme");
  temp.MakeFile("MAPS", "upper");
  temp.MakeFile("maps", "lower");
  temp.MakeDirectory("Long Directory");
  temp.MakeFile("Long Directory/inner.txt", "inner");
  Start();
  struct Case {
    const char* name;
    const char* content;
  };
  const std::vector<Case> cases = {
      {"FOREST~1.TXT", "forest"},
      {"forest~1.txt", "forest"},
      {"readme.txt", "readme"},
      {"MAPS", "upper"},
      {"MAPS~1", "lower"},
      {"LONGDI~1\\INNER.TXT", "inner"},
      {"longdi~1/inner.txt", "inner"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(Dos(c.name)), c.content) << c.name;

  // The same short path resolved from the root, by a platform started there.
  const std::optional<std::string> shortPath = platform->ShortPath("Long Directory/inner.txt");
  ASSERT_TRUE(shortPath.has_value());
  WorkingDirectory root("/");
  PosixPlatform fromRoot = MakePlatform();
  FileHandle handle;
  ASSERT_EQ(fromRoot.Open(*shortPath, Access::kReadOnly, &handle), HostError::kNone);
  char bytes[16];
  std::size_t got = 0;
  EXPECT_EQ(fromRoot.Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(std::string(bytes, got), "inner");
  EXPECT_EQ(fromRoot.Close(handle), HostError::kNone);
}

TEST_F(InTempDir, OpenAndCreateErrors) {
  temp.MakeFile("readme.txt", "readme");
  temp.MakeDirectory("Long Directory");
  Start();
  struct Case {
    std::string name;
    bool create;
    HostError expected;
    Access access = Access::kWriteOnly;  // of an open
  };
  const std::vector<Case> cases = {
      {Dos("nofile.txt"), false, HostError::kFileNotFound},
      {Dos("nofile.txt"), false, HostError::kFileNotFound, Access::kReadOnly},
      {Dos("nodir\\x.txt"), false, HostError::kPathNotFound},
      {Dos("nodir\\x.txt"), true, HostError::kPathNotFound},
      {Dos("readme.txt\\x"), false, HostError::kPathNotFound},
      {Dos("readme.txt\\x"), true, HostError::kPathNotFound},
      {Dos("LONGDI~1"), false, HostError::kAccessDenied},
      {Dos("LONGDI~1"), true, HostError::kAccessDenied},
      {Dos("LONGDI~1"), false, HostError::kAccessDenied, Access::kReadOnly},
      {Dos("LONGDI~1"), false, HostError::kAccessDenied, Access::kReadWrite},
      {Dos("LONGDI~1\\"), false, HostError::kAccessDenied},
      {"C:\\", false, HostError::kAccessDenied},
      {"D:\\README.TXT", false, HostError::kPathNotFound},
      {"D:\\README.TXT", true, HostError::kPathNotFound},
  };
  for (const Case& c : cases) {
    FileHandle handle = -1;
    const HostError error =
        c.create ? platform->Create(c.name, &handle) : platform->Open(c.name, c.access, &handle);
    EXPECT_EQ(error, c.expected) << c.name << (c.create ? " create" : " open")
                                 << static_cast<int>(c.access);
  }
  // Opening never creates anything.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Long Directory", "readme.txt"}));
}

// A link that leads nowhere, found by its exact name or by letter case, is
// a missing file: neither opening nor creating makes its target.
TEST_F(InTempDir, LinksThatLeadNowhereAreMissingFiles) {
  ASSERT_EQ(::symlink("nowhere", temp.At("DANGLING").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere either", temp.At("dangled.txt").c_str()), 0);
  Start();
  for (const char* name : {"dangling", "dangled.txt"}) {
    FileHandle handle = -1;
    EXPECT_EQ(platform->Open(Dos(name), Access::kReadWrite, &handle), HostError::kFileNotFound)
        << name;
    EXPECT_EQ(platform->Create(Dos(name), &handle), HostError::kFileNotFound) << name;
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DANGLING", "dangled.txt"}));
}

// The number the next new descriptor gets: the lowest free one.
int LowestFreeDescriptor() {
  const int fd = ::open("/", O_PATH | O_CLOEXEC);
  ::close(fd);
  return fd;
}

// Opening and creating leave no descriptor behind, and a name in the
// working directory takes none but the handle while it is opened.
TEST_F(InTempDir, OpeningTakesOnlyTheHandle) {
  temp.MakeFile("readme.txt", "readme");
  temp.MakeFile("Forest Ruins 4.txt", "forest");
  temp.MakeDirectory("Long Directory");
  temp.MakeFile("Long Directory/inner.txt", "inner");
  Start();
  const struct {
    std::string name;
    bool create;
    bool here;  // in the working directory
  } kCases[] = {
      {Dos("readme.txt"), false, true},
      {Dos("FOREST~1.TXT"), false, true},
      {*platform->ShortPath(temp.At("readme.txt")), false, true},
      {Dos("new.txt"), true, true},
      {Dos("FOREST~1.TXT"), true, true},
      {Dos("LONGDI~1\\INNER.TXT"), false, false},
      {Dos("LONGDI~1\\NEW.TXT"), true, false},
  };
  const int before = LowestFreeDescriptor();
  for (const auto& c : kCases) {
    FileHandle handle = -1;
    ASSERT_EQ(c.create ? platform->Create(c.name, &handle)
                       : platform->Open(c.name, Access::kReadOnly, &handle),
              HostError::kNone)
        << c.name;
    if (c.here) {
      EXPECT_EQ(handle, before) << c.name;
    }
    EXPECT_EQ(platform->Close(handle), HostError::kNone);
    EXPECT_EQ(LowestFreeDescriptor(), before) << c.name;
  }
}

TEST_F(InTempDir, AccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root is never denied";
  temp.MakeFile("secret.txt", "x");
  ASSERT_EQ(::chmod(temp.At("secret.txt").c_str(), 0), 0);
  temp.MakeDirectory("locked");
  ASSERT_EQ(::chmod(temp.At("locked").c_str(), 0500), 0);
  Start();
  FileHandle handle;
  EXPECT_EQ(platform->Open(Dos("secret.txt"), Access::kReadOnly, &handle),
            HostError::kAccessDenied);
  EXPECT_EQ(platform->Create(Dos("locked\\new.txt"), &handle), HostError::kAccessDenied);
}

TEST_F(InTempDir, CreateMakesTheShapedNameOrEmptiesTheMatchingEntry) {
  temp.MakeFile("unknown1.txt", "old content");
  temp.MakeFile("Forest Ruins 4.txt", "old forest");
  Start();
  for (const char* name : {"Unknown0.txt", "Unknown1.txt", "FOREST~1.TXT"}) {
    FileHandle handle;
    ASSERT_EQ(platform->Create(Dos(name), &handle), HostError::kNone) << name;
    std::size_t written = 0;
    EXPECT_EQ(platform->Write(handle, "new", 3, &written), HostError::kNone);
    EXPECT_EQ(written, 3u);
    // Open for reading too.
    std::uint64_t position = 99;
    EXPECT_EQ(platform->Seek(handle, 0, false, &position), HostError::kNone);
    EXPECT_EQ(position, 0u);
    char bytes[8];
    std::size_t got = 0;
    EXPECT_EQ(platform->Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
    EXPECT_EQ(std::string(bytes, got), "new") << name;
    EXPECT_EQ(platform->Close(handle), HostError::kNone);
  }
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"Forest Ruins 4.txt", "UNKNOWN0.TXT", "unknown1.txt"}));
  EXPECT_EQ(temp.Contents("unknown1.txt"), "new");
  EXPECT_EQ(temp.Contents("Forest Ruins 4.txt"), "new");
}

TEST_F(InTempDir, ReadWriteSeekAndCut) {
  temp.MakeFile("data.txt", "abcdef");
  Start();
  FileHandle handle;
  // Opening for writing keeps the content.
  ASSERT_EQ(platform->Open(Dos("data.txt"), Access::kWriteOnly, &handle), HostError::kNone);
  std::size_t written = 0;
  ASSERT_EQ(platform->Write(handle, "XY", 2, &written), HostError::kNone);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
  EXPECT_EQ(temp.Contents("data.txt"), "XYcdef");

  ASSERT_EQ(platform->Open(Dos("data.txt"), Access::kReadWrite, &handle), HostError::kNone);
  std::uint64_t position = 0;
  EXPECT_EQ(platform->Seek(handle, 0, true, &position), HostError::kNone);
  EXPECT_EQ(position, 6u);
  EXPECT_EQ(platform->Seek(handle, -2, true, &position), HostError::kNone);
  EXPECT_EQ(position, 4u);
  EXPECT_EQ(platform->CutAtPosition(handle), HostError::kNone);
  EXPECT_EQ(platform->Seek(handle, 1, false, &position), HostError::kNone);
  char bytes[16];
  std::size_t got = 0;
  EXPECT_EQ(platform->Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(std::string(bytes, got), "Ycd");
  EXPECT_EQ(platform->Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(platform->Seek(handle, -1, false, &position), HostError::kOther);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
  EXPECT_EQ(temp.Contents("data.txt"), "XYcd");

  // A read-only handle takes no bytes.
  ASSERT_EQ(platform->Open(Dos("data.txt"), Access::kReadOnly, &handle), HostError::kNone);
  EXPECT_NE(platform->Write(handle, "Z", 1, &written), HostError::kNone);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
  EXPECT_EQ(temp.Contents("data.txt"), "XYcd");
}

TEST_F(InTempDir, CutWhereTheFileEndsKeepsItAndADeviceCannotBeCut) {
  temp.MakeFile("data.txt", "abcdef");
  Start();
  FileHandle handle;
  ASSERT_EQ(platform->Open(Dos("data.txt"), Access::kWriteOnly, &handle), HostError::kNone);
  std::size_t written = 0;
  ASSERT_EQ(platform->Write(handle, "ABCDEF", 6, &written), HostError::kNone);
  EXPECT_EQ(platform->CutAtPosition(handle), HostError::kNone);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
  EXPECT_EQ(temp.Contents("data.txt"), "ABCDEF");

  // A device has no length to set, whatever its size reads.
  ASSERT_EQ(platform->Open("C:\\DEV\\NULL", Access::kWriteOnly, &handle), HostError::kNone);
  EXPECT_EQ(platform->CutAtPosition(handle), HostError::kOther);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
}

TEST_F(InTempDir, ReadingLeavesTheAccessTime) {
  temp.MakeFile("staging.tmp", "records");
  // Accessed long before its last change: a read would normally renew that.
  timespec times[2] = {{1'000'000'000, 0}, {0, UTIME_NOW}};
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.At("staging.tmp").c_str(), times, 0), 0);
  Start();
  EXPECT_EQ(ReadAll(Dos("staging.tmp")), "records");
  struct stat status;
  ASSERT_EQ(::stat(temp.At("staging.tmp").c_str(), &status), 0);
  EXPECT_EQ(status.st_atim.tv_sec, 1'000'000'000);
}

// A file of another owner, whose access time is not ours to keep, is opened
// all the same. Root owns every file in that sense, so it tries as nobody.
TEST(PosixPlatform, FileOfAnotherOwnerIsOpened) {
  struct stat status;
  if (::stat("/etc/passwd", &status) != 0 || (::geteuid() != 0 && status.st_uid == ::geteuid())) {
    GTEST_SKIP() << "no readable file of another owner";
  }
  const auto readOne = [] {
    PosixPlatform platform = MakePlatform();
    FileHandle handle;
    if (platform.Open("C:\\ETC\\PASSWD", Access::kReadOnly, &handle) != HostError::kNone) {
      return false;
    }
    char byte;
    std::size_t got = 0;
    const bool read = platform.Read(handle, &byte, 1, &got) == HostError::kNone && got == 1;
    return platform.Close(handle) == HostError::kNone && read;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(readOne());
    return;
  }
  EXPECT_EXIT(
      {
        const bool nobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        std::_Exit(nobody && readOne() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PosixPlatform, FullDeviceIsDiskFull) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  PosixPlatform platform = MakePlatform();
  FileHandle handle;
  ASSERT_EQ(platform.Open("C:\\DEV\\FULL", Access::kWriteOnly, &handle), HostError::kNone);
  std::size_t written = 7;
  EXPECT_EQ(platform.Write(handle, "bytes", 5, &written), HostError::kDiskFull);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(platform.Close(handle), HostError::kNone);
}

TEST(PosixPlatform, ConsoleOutput) {
  PosixPlatform platform = MakePlatform();
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int savedOutput = ::dup(STDOUT_FILENO);
  ASSERT_GE(savedOutput, 0);
  ::dup2(pipeFds[1], STDOUT_FILENO);
  const bool pipeIsConsole = platform.IsConsole(1);
  const std::string bytes("Line\r\n\0*Break*\n", 15);
  platform.WriteOutput(bytes);
  ::dup2(savedOutput, STDOUT_FILENO);
  ::close(savedOutput);
  ::close(pipeFds[1]);
  std::string got(64, '\0');
  const ssize_t n = ::read(pipeFds[0], got.data(), got.size());
  ::close(pipeFds[0]);
  ASSERT_GE(n, 0);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(pipeIsConsole);

  int master, slave;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int savedInput = ::dup(STDIN_FILENO);
  ::dup2(slave, STDIN_FILENO);
  const bool terminalIsConsole = platform.IsConsole(0);
  ::dup2(savedInput, STDIN_FILENO);
  ::close(savedInput);
  ::close(slave);
  ::close(master);
  EXPECT_TRUE(terminalIsConsole);
}

TEST(PosixPlatform, BreakSignalsAreRecordedAndTaken) {
  struct sigaction before;
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    PosixPlatform platform = MakePlatform();
    EXPECT_EQ(platform.TakeBreakEvent(), 0);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      ASSERT_EQ(std::raise(signal), 0);
      EXPECT_EQ(platform.TakeBreakEvent(), signal);
      EXPECT_EQ(platform.TakeBreakEvent(), 0);
    }
    // A closed pipe on the output does not end the run.
    struct sigaction pipe;
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &pipe), 0);
    EXPECT_EQ(pipe.sa_handler, SIG_IGN);
  }
  struct sigaction after;
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A read that waits for a pipe's bytes ends when a break signal comes in,
// however late: the signal comes from another thread once the read waits.
// A read that has bytes gives them, break or not; the event stays for
// TakeBreakEvent either way.
TEST_F(InTempDir, AWaitingReadEndsAtABreakAndOneWithBytesDoesNot) {
  Start();
  ASSERT_EQ(::mkfifo("LOG.TXT", 0600), 0);
  FileHandle handle;
  // A fifo without writer opens at once for reading.
  ASSERT_EQ(platform->Open(Dos("log.txt"), Access::kReadOnly, &handle), HostError::kNone);
  const int writer = ::open("LOG.TXT", O_WRONLY);
  ASSERT_GE(writer, 0);
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(::getpid(), SIGTERM);
  });
  char bytes[16];
  std::size_t got = 1;
  EXPECT_EQ(platform->Read(handle, bytes, sizeof bytes, &got), HostError::kInterrupted);
  signaller.join();
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(platform->TakeBreakEvent(), SIGTERM);

  ASSERT_EQ(::write(writer, "AB", 2), 2);
  ASSERT_EQ(std::raise(SIGINT), 0);
  EXPECT_EQ(platform->Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(std::string(bytes, got), "AB");
  EXPECT_EQ(platform->TakeBreakEvent(), SIGINT);
  // The writer's end is the end of the file.
  ::close(writer);
  EXPECT_EQ(platform->Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
}

// The folder lock: held by one platform at a time, by none once let go, and
// refused while another descriptor of the folder holds an advisory lock.
TEST_F(InTempDir, TheWorkingFolderIsHeldByOneRunAtATime) {
  Start();
  using FolderLock = Platform::FolderLock;
  static const char* const argv[] = {"cartrix", nullptr};
  PosixPlatform other(1, argv, nullptr);
  EXPECT_EQ(platform->LockWorkingFolder(), FolderLock::kHeld);
  EXPECT_EQ(platform->LockWorkingFolder(), FolderLock::kHeld);  // already held
  EXPECT_EQ(other.LockWorkingFolder(), FolderLock::kHeldByOther);
  platform->UnlockWorkingFolder();
  EXPECT_EQ(other.LockWorkingFolder(), FolderLock::kHeld);
  other.UnlockWorkingFolder();
  other.UnlockWorkingFolder();  // nothing held: nothing happens

  const int held = ::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(platform->LockWorkingFolder(), FolderLock::kHeldByOther);
  ::close(held);
  EXPECT_EQ(platform->LockWorkingFolder(), FolderLock::kHeld);
  platform->UnlockWorkingFolder();
}

// Identity and size: the same through a link in another letter case, through
// the file's alias and through a handle; kept by a rename, another for another file; a
// fifo is no file of a disk; a missing name and a missing directory.
TEST_F(InTempDir, FactsTellWhichFileItIsAndItsSize) {
  temp.MakeFile("Forest Ruins 4.txt", "12345");
  temp.MakeFile("b.txt", "");
  ASSERT_EQ(::symlink("Forest Ruins 4.txt", "Qeynos.txt"), 0);
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  Start();
  FileFacts byName, byAlias, byHandle, other;
  ASSERT_EQ(platform->FactsAt(Dos("qeynos.txt"), &byName), HostError::kNone);
  const std::string alias = platform->ShortPath("forest ruins 4.txt").value_or("");
  ASSERT_EQ(platform->FactsAt(alias, &byAlias), HostError::kNone);
  FileHandle handle;
  ASSERT_EQ(platform->Open(alias, Access::kReadWrite, &handle), HostError::kNone);
  ASSERT_EQ(platform->FactsOf(handle, &byHandle), HostError::kNone);
  EXPECT_TRUE(byName.onDisk);
  EXPECT_EQ(byName.size, 5u);
  EXPECT_TRUE(byName.SameFile(byAlias));
  EXPECT_TRUE(byName.SameFile(byHandle));
  ASSERT_EQ(platform->FactsAt(Dos("b.txt"), &other), HostError::kNone);
  EXPECT_FALSE(byName.SameFile(other));
  EXPECT_EQ(other.size, 0u);

  std::uint64_t end = 0;
  ASSERT_EQ(platform->Seek(handle, 0, true, &end), HostError::kNone);
  std::size_t written = 0;
  ASSERT_EQ(platform->Write(handle, "678", 3, &written), HostError::kNone);
  ASSERT_EQ(platform->FactsOf(handle, &byHandle), HostError::kNone);
  EXPECT_EQ(byHandle.size, 8u);
  EXPECT_EQ(platform->FlushToDisk(handle), HostError::kNone);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);

  FileFacts fifo;
  ASSERT_EQ(platform->FactsAt(Dos("pipe"), &fifo), HostError::kNone);
  EXPECT_FALSE(fifo.onDisk);
  EXPECT_FALSE(fifo.SameFile(fifo));
  FileFacts none;
  EXPECT_EQ(platform->FactsAt(Dos("missing.txt"), &none), HostError::kFileNotFound);
  EXPECT_EQ(platform->FactsAt(Dos("nodir\\x.txt"), &none), HostError::kPathNotFound);
}

// A rename that replaces: the moved file keeps its identity and bytes under
// the new name, the old name is gone, and an existing target is replaced
// (in the target's letter case). A missing source changes nothing.
TEST_F(InTempDir, RenameReplacingMovesTheFileOverTheOld) {
  temp.MakeFile("CARTRIX.NEW", "new");
  temp.MakeFile("cartrix.dat", "old");
  Start();
  FileFacts moving;
  ASSERT_EQ(platform->FactsAt(Dos("cartrix.new"), &moving), HostError::kNone);
  EXPECT_EQ(platform->RenameReplacing(Dos("cartrix.new"), Dos("CARTRIX.DAT")), HostError::kNone);
  EXPECT_EQ(Entries(), std::vector<std::string>{"cartrix.dat"});
  EXPECT_EQ(temp.Contents("cartrix.dat"), "new");
  FileFacts moved;
  ASSERT_EQ(platform->FactsAt(Dos("cartrix.dat"), &moved), HostError::kNone);
  EXPECT_TRUE(moved.SameFile(moving));

  // Without a target, the new name as given; the view sees both changes.
  EXPECT_EQ(platform->RenameReplacing(Dos("cartrix.dat"), Dos("other.dat")), HostError::kNone);
  EXPECT_EQ(Entries(), std::vector<std::string>{"OTHER.DAT"});
  FileHandle handle;
  EXPECT_EQ(platform->Open(Dos("other.dat"), Access::kReadOnly, &handle), HostError::kNone);
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
  EXPECT_EQ(platform->Open(Dos("cartrix.dat"), Access::kReadOnly, &handle),
            HostError::kFileNotFound);

  EXPECT_EQ(platform->RenameReplacing(Dos("gone.dat"), Dos("other.dat")), HostError::kFileNotFound);
  EXPECT_EQ(temp.Contents("OTHER.DAT"), "new");
}

// Delete removes the entry a DOS name designates, found by letter case and
// alias; a handle open on it reads on; a missing name is kFileNotFound.
TEST_F(InTempDir, DeleteRemovesTheFileItsNameDesignates) {
  temp.MakeFile("Forest Ruins 4.txt", "AB");
  temp.MakeFile("keep.txt", "K");
  Start();
  FileHandle handle;
  const std::string alias = *platform->ShortPath("forest ruins 4.txt");
  ASSERT_EQ(platform->Open(alias, Access::kReadOnly, &handle), HostError::kNone);
  EXPECT_EQ(platform->Delete(alias), HostError::kNone);
  EXPECT_EQ(Entries(), std::vector<std::string>{"keep.txt"});
  char bytes[4];
  std::size_t got = 0;
  EXPECT_EQ(platform->Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
  EXPECT_EQ(std::string(bytes, got), "AB");
  EXPECT_EQ(platform->Close(handle), HostError::kNone);
  EXPECT_EQ(platform->Delete(alias), HostError::kFileNotFound);
  EXPECT_FALSE(platform->ShortPath("forest ruins 4.txt").has_value());
}

// The timed wait lasts its time, and ends at once when a break signal comes
// in, also one sent while it waits; the event stays for TakeBreakEvent.
TEST(PosixPlatform, TimedWaitLastsItsTimeOrEndsAtABreak) {
  PosixPlatform platform = MakePlatform();
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(platform.Wait(std::chrono::milliseconds(120)), HostError::kNone);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(120));

  ASSERT_EQ(std::raise(SIGINT), 0);
  start = Clock::now();
  EXPECT_EQ(platform.Wait(std::chrono::seconds(20)), HostError::kInterrupted);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(platform.TakeBreakEvent(), SIGINT);

  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(::getpid(), SIGTERM);
  });
  start = Clock::now();
  EXPECT_EQ(platform.Wait(std::chrono::seconds(20)), HostError::kInterrupted);
  signaller.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(platform.TakeBreakEvent(), SIGTERM);
}

}  // namespace
}  // namespace cartrix::host
