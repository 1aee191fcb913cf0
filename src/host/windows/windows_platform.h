// The host interface realised on Windows: the split arguments and the
// process's environment block, the answers of a host with long file names,
// the drive view over the real drives and shares, file handles, the console
// control events and the console.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/names/drive_view.h"
#include "host/platform.h"
#include "host/windows/console_device.h"
#include "host/windows/control_events.h"
#include "host/windows/folder_mutex.h"
#include "host/windows/windows_volume.h"

namespace cartrix::host {

class WindowsPlatform final : public Platform {
 public:
  // argv[1..argc-1], as Windows split the command line, make the command
  // tail. Captures the working directory and installs the control handler
  // for the life of the object. console: the standard streams and the
  // console, the process's own by default.
  WindowsPlatform(int argc, const wchar_t* const* argv, ConsoleDevice* console = nullptr);
  ~WindowsPlatform() override;
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;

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
  // Up to kMostKept files are kept, the least recently kept let go first.
  // A kept file stays open with the sharing it was opened with: opened by
  // Open, others may read it, and nobody may write, rename or remove it, so
  // nothing can take its name from it while it is kept. Opened by
  // OpenShared, others may read and write it, and rename, replace and remove
  // it where the handle shows a removal (not under Wine, which hides it
  // until the handle's close: there only programs of the host system, which
  // Wine's sharing does not bind, may); the next Open of its name makes sure
  // that the name still designates it.
  bool KeepsHandles() override { return true; }
  HostError Keep(FileHandle handle, std::string_view dosName) override;
  void DropKept() override;
  HostError OpenShared(std::string_view dosName, FileHandle* handle) override;
  static constexpr std::size_t kMostKept = 16;
  HostError FactsOf(FileHandle handle, FileFacts* facts) override;
  HostError FactsAt(std::string_view dosName, FileFacts* facts) override;
  HostError FlushToDisk(FileHandle handle) override;
  // Tries again for up to a second while another program holds a file.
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

  // At the end of a run started from Explorer (the process alone on its
  // console), the key prompt, unless the run showed it already or was
  // stopped by a control event (whoever stopped it is there; a follow run
  // that stops ends without a prompt): the window would close before
  // anybody could read it.
  void PauseIfAlone();

 private:
  // Open and OpenShared once no kept handle was given back.
  HostError OpenAnew(std::string_view dosName, Access access, bool shared, FileHandle* handle);
  HostError OpenResolved(const std::string& path, Access access, bool creating, FileHandle* handle,
                         bool shared = false);
  // The real path of an existing file that a DOS name designates.
  HostError ResolveExisting(std::string_view dosName, DriveView::Resolved* resolved);

  // The kept handle of a DOS name, given back by the first Open of that
  // name, while the name still designates its file.
  bool TakeKept(std::string_view dosName, FileHandle* handle);
  // Lets the kept files go that a DOS name gives back, or that are open at a
  // path: before that file is made anew, renamed, removed, or opened in a
  // way their sharing may refuse.
  void DropKeptNamed(std::string_view dosName);
  void DropKeptAt(const std::string& path);
  // Opens (or, creating, makes) the file at the drive view's guess of a DOS
  // name's path, without the lookups that Resolve makes: true when that
  // settled the call, with its result in *result (the file opened bears the
  // guessed name, or a file of an own name is surely missing); false when
  // Resolve must decide (nothing is left open then).
  bool OpenGuessed(const DriveView::Guess& guess, Access access, bool creating,
                   FileHandle* handle, HostError* result, bool shared = false);

  std::string commandTail_;
  // The handles open for reading and writing, which may be kept: the path
  // each was opened at, and whether others may change the file meanwhile.
  struct ReadWrite {
    std::string path;
    bool shared = false;
  };
  std::map<FileHandle, ReadWrite> readWrite_;
  struct Kept {
    FileHandle handle;
    std::string dosName;
  };
  std::vector<Kept> kept_;  // the least recently kept first
  std::string workingFolder_;
  WindowsVolume volume_;
  DriveView view_;
  ControlEvents controlEvents_;
  WindowsConsole ownConsole_;
  ConsoleDevice& console_;
  bool waitedForKey_ = false;
  bool brokeIn_ = false;  // a control event was taken
  FolderMutex folderMutex_;
};

}  // namespace cartrix::host
