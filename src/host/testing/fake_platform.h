// An in-memory host for unit tests: a drive view of files keyed by their DOS
// name (letter case ignored), refusals that a test can inject per call and
// file, counters of host calls, and settable run inputs and console answers.
//
// Usage:
//   FakePlatform fake;                        // drive C:, directory C:\WORK
//   fake.SetFile("C:\\WORK\\LOG.TXT", "A\r\nB\r\n");
//   fake.Refuse(FakePlatform::Call::kCreate, "", HostError::kDirectoryFull);
//   fake.LimitNextWrite("C:\\WORK\\OUT.TXT", 10);   // a disk that fills up
//   fake.commandTail = " log.txt";
//   ... run the code under test ...
//   EXPECT_EQ(fake.Contents("c:\\work\\out.txt"), "...");
//   EXPECT_EQ(fake.calls.reads, 1);
//
// A file keeps its identity while it is written, cut or renamed; a handle
// keeps its file when the name goes to another file or none. CrashAfter makes
// the process stop at a host call, as a kill would: the files stay as the
// calls before it left them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/platform.h"

namespace cartrix::host {

class FakePlatform : public Platform {
 public:
  enum class Call {
    kOpen, kCreate, kRead, kWrite, kSeek, kCut, kClose, kFacts, kFlush, kRename, kDelete
  };
  static constexpr int kEveryTime = -1;

  // Files and directories. Names are absolute DOS names ("C:\WORK\X.TXT");
  // letter case does not matter and "/" counts as "\". SetFile creates or
  // replaces a file and every directory above it (a file that is there keeps
  // its identity; NewIdentity gives it another one, as a copy put in its place
  // would have). A file set before can be made
  // unreadable or unwritable: an open, create, read or write that needs the
  // missing right is refused with kAccessDenied.
  void SetFile(std::string_view dosName, std::string_view bytes);
  void AddDirectory(std::string_view dosName);
  void NewIdentity(std::string_view dosName);
  void SetPermissions(std::string_view dosName, bool mayRead, bool mayWrite);
  bool HasFile(std::string_view dosName) const;
  std::string Contents(std::string_view dosName) const;  // "" when missing
  std::vector<std::string> FileNames() const;            // upper-case keys

  // Refusals. After `after` calls of that kind on the named file (an empty
  // name: on any file) have gone through, the next `times` ones give error
  // and change nothing. A refused Close still releases its handle, as a POSIX
  // close does.
  void Refuse(Call call, std::string_view dosName, HostError error, int times = 1, int after = 0);
  // The next Write to the named file takes only the first `bytes` bytes and
  // reports them written without error: a disk that is full.
  void LimitNextWrite(std::string_view dosName, std::size_t bytes);
  // Bytes the disk has left for all files together (nothing: no limit). Bytes
  // that make a file longer use it up and a cut gives them back; a Write
  // that does not fit takes what does and reports kDiskFull with the count
  // it took, as a POSIX host does.
  std::optional<std::size_t> diskRoom;

  // How often each host file call was made, and every call in order as a
  // line such as "Open C:\WORK\X.TXT read-write" or "Write C:\WORK\X.TXT 12".
  struct Calls {
    int opens = 0, creates = 0, reads = 0, writes = 0, seeks = 0, cuts = 0, closes = 0;
    int facts = 0, flushes = 0, renames = 0, deletes = 0, waits = 0;
    int keeps = 0, reopens = 0;
  };
  Calls calls;
  std::vector<std::string> log;
  // What a run that ended right after a host call would leave, seen in one
  // run: with keepStates set, every Create, Write, Cut, RenameLong,
  // RenameReplacing and Delete that goes through adds the files as they
  // stand after it (key -> bytes).
  bool keepStates = false;
  std::vector<std::map<std::string, std::string>> states;
  std::size_t OpenHandleCount() const { return handles_.size(); }

  // A stop of the process at a host call: the file calls (every call that is
  // counted above, ShortPath and RenameLong too) go through until `calls` of
  // them have been made; the next one throws Crash and changes nothing, and
  // so does every later one (they refuse with kOther, and Close forgets its
  // handle), so that the run's own clean-up changes nothing either. The
  // folder lock is let go as the process's end would. CallsMade counts the
  // file calls made so far, whether or not a crash is set.
  struct Crash {};
  void CrashAfter(long calls) { crashAt_ = calls; }
  bool Crashed() const { return crashed_; }
  long CallsMade() const { return callsMade_; }
  // Forgets a crash and every open handle, as a new process on the same disk.
  void Restart();

  // Whether the host keeps handles (Platform::Keep): a kept handle opened
  // for reading and writing is logged as "Keep C:\WORK\X.TXT", taken again
  // by the next Open of its name ("Reopen C:\WORK\X.TXT", counted as reopens,
  // not as opens), and closed ("Close ...") by DropKept, Create, RenameLong,
  // RenameReplacing, Delete, the key wait and the folder's unlock.
  bool keepHandles = false;

  // Run inputs and console.
  std::string commandTail;
  std::vector<std::string> environment;              // "NAME=value" entries
  std::map<std::uint16_t, std::uint16_t> multiplex;  // an AX without answer comes back unchanged
  std::vector<std::uint16_t> multiplexQueries;       // every AX asked, in order
  char currentDrive = 'C';
  std::map<char, std::string> currentDirectories = {{'C', "WORK"}};
  std::size_t maxPathLength = 129;
  std::map<std::string, std::string> shortPaths;  // long name (case ignored) -> short path
  // When set, ShortPath also gives an existing file's own key for its name,
  // so that a file RenameLong made is found again by its long name.
  bool shortPathsOfFiles = false;
  bool refuseRenames = false;                     // RenameLong answers false
  std::vector<std::pair<std::string, std::string>> renames;  // every rename done
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  std::string output;           // everything WriteOutput received
  std::deque<int> breakEvents;  // handed out one by one by TakeBreakEvent
  int keyWaits = 0;             // also logged, as "WaitForKey"
  // The time Wait has waited, in all; a Wait while a break event is queued
  // ends at once with kInterrupted. Logged as "Wait 250". onWait, when set,
  // is called at the start of every Wait: a test grows a log there that a
  // run follows, or queues the break that stops it.
  std::chrono::milliseconds waited{0};
  std::function<void()> onWait;
  // The folder lock: what LockWorkingFolder answers, and whether the run holds
  // it now. Both calls are logged ("LockWorkingFolder", "UnlockWorkingFolder").
  FolderLock folderLock = FolderLock::kHeld;
  bool folderHeld = false;

  // Platform.
  std::string CommandTail() override { return commandTail; }
  std::vector<std::string> EnvironmentEntries() override { return environment; }
  std::uint16_t Multiplex(std::uint16_t ax) override;
  char CurrentDrive() override { return currentDrive; }
  std::optional<std::string> CurrentDirectory(char drive) override;
  std::size_t MaxPathLength() override { return maxPathLength; }
  HostError Open(std::string_view dosName, Access access, FileHandle* handle) override;
  HostError Create(std::string_view dosName, FileHandle* handle) override;
  HostError Read(FileHandle handle, char* bytes, std::size_t count, std::size_t* got) override;
  // Counted, logged ("ReadAt C:\WORK\X.TXT 0 512") and refused as a read. Calls
  // may come from several threads at once; they take turns.
  HostError ReadAt(FileHandle handle, std::uint64_t offset, char* bytes, std::size_t count,
                   std::size_t* got) override;
  HostError Write(FileHandle handle, const char* bytes, std::size_t count,
                  std::size_t* written) override;
  HostError Seek(FileHandle handle, std::int64_t offset, bool fromEnd,
                 std::uint64_t* position) override;
  HostError CutAtPosition(FileHandle handle) override;
  HostError Close(FileHandle handle) override;
  bool KeepsHandles() override { return keepHandles; }
  HostError Keep(FileHandle handle, std::string_view dosName) override;
  void DropKept() override;
  // FactsAt and FactsOf are logged as "Facts C:\WORK\X.TXT"; a refused kFacts
  // refuses both.
  HostError FactsOf(FileHandle handle, FileFacts* facts) override;
  HostError FactsAt(std::string_view dosName, FileFacts* facts) override;
  HostError FlushToDisk(FileHandle handle) override;
  // Logged as "Replace C:\WORK\A.TMP C:\WORK\A.DAT"; a refusal is named by
  // the old name.
  HostError RenameReplacing(std::string_view oldDosName, std::string_view newDosName) override;
  HostError Delete(std::string_view dosName) override;
  HostError Wait(std::chrono::milliseconds time) override;
  std::optional<std::string> ShortPath(std::string_view name) override;
  bool RenameLong(std::string_view oldName, std::string_view newName) override;
  bool IsConsole(int standardHandle) override;
  void WriteOutput(std::string_view bytes) override { output += bytes; }
  int TakeBreakEvent() override;
  void WaitForKey() override;
  FolderLock LockWorkingFolder() override;
  void UnlockWorkingFolder() override;

 private:
  struct File {
    std::string bytes;
    bool mayRead = true;
    bool mayWrite = true;
    std::uint64_t id = 0;
  };
  struct OpenFile {
    std::string key;  // the name it was opened by
    std::shared_ptr<File> file;
    Access access;
    std::uint64_t position = 0;
  };
  struct Refusal {
    Call call;
    std::string key;  // empty: any file
    HostError error;
    int times;
    int after;
  };

  // The upper-case key of a name; a relative name is taken from the current
  // drive and directory.
  std::string Key(std::string_view name) const;
  HostError Refused(Call call, const std::string& key);
  // A read's refusals, rights and copy, from offset on.
  HostError CopyOut(const OpenFile& open, std::uint64_t offset, char* bytes, std::size_t count,
                    std::size_t* got);
  OpenFile* Handle(FileHandle handle);
  HostError Check(const std::string& key) const;  // the directory exists, the name is no directory
  FileHandle NewHandle(const std::string& key, Access access);
  std::shared_ptr<File> NewFile();
  // Counts a file call; false once the process has crashed (the call then
  // changes nothing). Throws Crash at the call where the crash is set.
  bool Live();
  void KeepState();

  std::map<std::string, std::shared_ptr<File>> files_;
  std::set<std::string> directories_ = {"C:\\", "C:\\WORK"};
  std::map<FileHandle, OpenFile> handles_;
  std::optional<FileHandle> kept_;
  std::vector<Refusal> refusals_;
  std::map<std::string, std::size_t> writeLimits_;
  FileHandle nextHandle_ = 5;
  std::uint64_t nextId_ = 1;
  long crashAt_ = -1;
  std::atomic<long> callsMade_{0};
  bool crashed_ = false;
  std::mutex readAtTurn_;
};

}  // namespace cartrix::host
