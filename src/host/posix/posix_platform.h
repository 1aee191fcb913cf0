// The host interface realised on POSIX: the process's arguments and
// environment, the answers of a host with long file names, the DOS view of
// the file system, file descriptors, the break signals and the terminal.
#pragma once

#include <string>
#include <vector>

#include "host/platform.h"
#include "host/posix/break_signals.h"
#include "host/posix/dos_view.h"
#include "host/posix/unique_fd.h"

namespace cartrix::host {

class PosixPlatform final : public Platform {
 public:
  // argv[1..argc-1] make the command tail; envp (nullptr: the process's own
  // environment) the environment entries. Captures the working directory and
  // installs the break signal handlers for the life of the object. reuse
  // tells when the DOS view uses a directory's listing again.
  PosixPlatform(int argc, const char* const* argv, const char* const* envp,
                ListingReuse reuse = ListingReuse::kOnceTrusted);

  std::string CommandTail() override;
  std::vector<std::string> EnvironmentEntries() override;
  std::uint16_t Multiplex(std::uint16_t ax) override;

  char CurrentDrive() override;
  std::optional<std::string> CurrentDirectory(char drive) override;
  std::size_t MaxPathLength() override;

  HostError Open(std::string_view dosName, Access access, FileHandle* handle) override;
  HostError Create(std::string_view dosName, FileHandle* handle) override;
  HostError Read(FileHandle handle, char* bytes, std::size_t count, std::size_t* got) override;
  bool MayReadOnAnyThread(FileHandle handle) override;
  HostError ReadAt(FileHandle handle, std::uint64_t offset, char* bytes, std::size_t count,
                   std::size_t* got) override;
  HostError Write(FileHandle handle, const char* bytes, std::size_t count,
                  std::size_t* written) override;
  HostError Seek(FileHandle handle, std::int64_t offset, bool fromEnd,
                 std::uint64_t* position) override;
  HostError CutAtPosition(FileHandle handle) override;
  HostError Close(FileHandle handle) override;
  HostError FactsOf(FileHandle handle, FileFacts* facts) override;
  HostError FactsAt(std::string_view dosName, FileFacts* facts) override;
  HostError FlushToDisk(FileHandle handle) override;
  HostError RenameReplacing(std::string_view oldDosName, std::string_view newDosName) override;
  HostError Delete(std::string_view dosName) override;
  HostError Wait(std::chrono::milliseconds time) override;

  std::optional<std::string> ShortPath(std::string_view name) override;
  bool RenameLong(std::string_view oldName, std::string_view newName) override;

  bool IsConsole(int standardHandle) override;
  void WriteOutput(std::string_view bytes) override;
  int TakeBreakEvent() override;
  void WaitForKey() override;
  FolderLock LockWorkingFolder() override;
  void UnlockWorkingFolder() override;

  // The DOS view behind the file services, for tests of its cache.
  const DosView& view() const { return view_; }

 private:
  // The entry a DOS name designates, found in its directory as an open
  // would find it; kFileNotFound when there is none.
  HostError FindExisting(std::string_view dosName, DosView::Target* target, std::string* entry);

  std::string commandTail_;
  std::vector<std::string> environment_;
  DosView view_;
  BreakSignals breakSignals_;
  // The working directory, opened to hold its lock while the run holds it.
  UniqueFd folderLock_;
};

}  // namespace cartrix::host
