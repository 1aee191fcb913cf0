// The one interface through which everything above the host layer reaches the
// operating system: run inputs, the multiplex answers, the drive view with its
// short (8.3) names, file handles, long-name services and the console.
// A realisation for each operating system stands behind it (posix/ here), and
// tests may stand a fake in its place.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cartrix::host {

// What a refused host call means, independent of how the operating system
// spells it. The file services turn these into failure numbers.
enum class HostError {
  kNone,
  kFileNotFound,      // no such file (the directory exists)
  kPathNotFound,      // a directory on the way does not exist
  kAccessDenied,      // permission refused, or the name is a directory
  kTooManyOpenFiles,  // no handle left
  kDirectoryFull,     // the directory cannot take another entry
  kWriteProtected,    // read-only file system
  kSharingViolation,  // another program holds the file
  kLockViolation,     // a locked region
  kDiskFull,          // no room for the bytes
  kIoError,           // the device failed
  kInterrupted,       // a wait ended because a break event came in
  kOther,             // any other refusal
};

enum class Access { kReadOnly, kWriteOnly, kReadWrite };

using FileHandle = int;

// What the host tells of a file: which file it is (its volume and its number
// there, the same through every name and handle that reaches it, and kept by
// a rename), its size, and whether it is a file of a disk rather than a pipe,
// a fifo, a terminal or another device. Only a file of a disk has an identity
// and a size.
struct FileFacts {
  std::uint64_t volume = 0;
  std::uint64_t fileId = 0;
  std::uint64_t size = 0;
  bool onDisk = false;

  bool SameFile(const FileFacts& other) const {
    return onDisk && other.onDisk && volume == other.volume && fileId == other.fileId;
  }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The text typed after the program name, as the host hands it over (not
  // folded, not trimmed).
  virtual std::string CommandTail() = 0;
  // The environment entries in their order, each "NAME=value".
  virtual std::vector<std::string> EnvironmentEntries() = 0;
  // The AX word a multiplex query (INT 2Fh) leaves for the given AX.
  virtual std::uint16_t Multiplex(std::uint16_t ax) = 0;

  // Drive view. The current drive letter (upper case), and the current
  // directory of a drive without drive, leading or trailing "\"
  // ("WORK\MAPS", "" for the root); nothing when the drive does not exist.
  virtual char CurrentDrive() = 0;
  virtual std::optional<std::string> CurrentDirectory(char drive) = 0;
  // Longest absolute name, drive included, that the file services accept.
  virtual std::size_t MaxPathLength() = 0;

  // Files, named by absolute short names as the name shaping makes them
  // ("C:\WORK\CARTRIXQ.TMP"). Create makes a new empty file, or empties an
  // existing one, and opens it for reading and writing. An open that waits
  // (for a fifo's other side, say) ends with kInterrupted when a break event
  // comes in; the event stays for TakeBreakEvent.
  virtual HostError Open(std::string_view dosName, Access access, FileHandle* handle) = 0;
  virtual HostError Create(std::string_view dosName, FileHandle* handle) = 0;
  // Read may give fewer bytes than asked; none at all means the end of the file.
  // A read that waits for bytes (a pipe, a fifo, a terminal) ends with
  // kInterrupted and no bytes when a break event comes in, which stays for
  // TakeBreakEvent; a read that has bytes to give gives them.
  virtual HostError Read(FileHandle handle, char* bytes, std::size_t count, std::size_t* got) = 0;
  // Whether the handle may be read on other threads while this one goes on
  // with other calls: Read on one other thread, or ReadAt on several at once
  // (a file of the disk, say, whose reads do not wait for anybody). Hosts that
  // do not say so are called from one thread only and are not asked to ReadAt.
  virtual bool MayReadOnAnyThread(FileHandle /*handle*/) { return false; }
  // Read at a place of the file, leaving the file position alone.
  virtual HostError ReadAt(FileHandle /*handle*/, std::uint64_t /*offset*/, char* /*bytes*/,
                           std::size_t /*count*/, std::size_t* got) {
    *got = 0;
    return HostError::kOther;
  }
  virtual HostError Write(FileHandle handle, const char* bytes, std::size_t count,
                          std::size_t* written) = 0;
  // Moves the file position to offset (from the start, or from the end when
  // fromEnd is set) and tells the new position.
  virtual HostError Seek(FileHandle handle, std::int64_t offset, bool fromEnd,
                         std::uint64_t* position) = 0;
  // Sets the length of the file to its current position.
  virtual HostError CutAtPosition(FileHandle handle) = 0;
  virtual HostError Close(FileHandle handle) = 0;

  // A file that its caller closes and opens again soon by the same DOS
  // name, in another mode (the channel of a file that is written, read back
  // and written anew, or a zone file appended to at every commit): where
  // KeepsHandles, the caller opens it for reading and writing and hands it
  // to Keep instead of Close. The host then may keep it open until the next
  // Open of that DOS name, which gives the same handle back at position 0
  // whatever access it asks for; a handle not opened for reading and writing
  // is closed. A host may keep several files at once, and let the least
  // recently kept go first. A kept file is closed first by DropKept and by
  // every call that another program or a later run could tell it from (its
  // rename, removal or making anew, a long-name rename, letting the folder
  // lock go, the key prompt, a Wait, a Read that may wait for bytes). Hosts
  // that keep nothing close at once.
  virtual bool KeepsHandles() { return false; }
  virtual HostError Keep(FileHandle handle, std::string_view /*dosName*/) { return Close(handle); }
  virtual void DropKept() {}
  // Opens a file for reading and writing, as Open does, for a caller that
  // may Keep it while other programs go on using it as if it were closed:
  // while it is kept they may read and write it, and rename, replace and
  // remove it wherever the host can tell that they did. The next Open of
  // its DOS name then gives the kept handle back only while that name still
  // designates the file; otherwise it closes the handle and opens the name
  // afresh.
  virtual HostError OpenShared(std::string_view dosName, FileHandle* handle) {
    return Open(dosName, Access::kReadWrite, handle);
  }

  // Services that a run which resumes its work needs; a host that does not
  // offer one refuses it with kOther.
  // The facts of an open file, and of the file a DOS name designates
  // (kFileNotFound when there is none).
  virtual HostError FactsOf(FileHandle /*handle*/, FileFacts* /*facts*/) {
    return HostError::kOther;
  }
  virtual HostError FactsAt(std::string_view /*dosName*/, FileFacts* /*facts*/) {
    return HostError::kOther;
  }
  // Returns once the bytes written to the file have reached the disk.
  virtual HostError FlushToDisk(FileHandle /*handle*/) { return HostError::kOther; }
  // Gives the file oldName the name newName in one step, replacing a file of
  // that name: afterwards newName is either the old file or the moved one,
  // whenever the process or the machine stops. Both are DOS names of one
  // folder. Where another program holds a file for a moment, the host tries
  // again for a while before it refuses.
  virtual HostError RenameReplacing(std::string_view /*oldDosName*/,
                                    std::string_view /*newDosName*/) {
    return HostError::kOther;
  }
  // Removes the file a DOS name designates.
  virtual HostError Delete(std::string_view /*dosName*/) { return HostError::kOther; }
  // Waits for the given time; ends early with kInterrupted when a break event
  // comes in (the event stays for TakeBreakEvent).
  virtual HostError Wait(std::chrono::milliseconds /*time*/) { return HostError::kOther; }

  // Long names. ShortPath gives the absolute short path of an existing file
  // or directory given by a long or short name (letter case not minded);
  // nothing when there is none. RenameLong gives a file a long name; false
  // when the host refuses, in which case nothing changed.
  virtual std::optional<std::string> ShortPath(std::string_view name) = 0;
  virtual bool RenameLong(std::string_view oldName, std::string_view newName) = 0;

  // Console. IsConsole asks whether standard input (0) or output (1) is a
  // terminal. WriteOutput writes bytes to standard output at once, unbuffered
  // and untranslated.
  virtual bool IsConsole(int standardHandle) = 0;
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Break keys: the number of the signal that asked the run to stop since the
  // last call (0 for none); the event is taken, so the next call gives 0.
  virtual int TakeBreakEvent() = 0;
  // The key prompt's wait: drop keys typed ahead, wait for one key press
  // without echo (Ctrl-C counts as a key), and leave the terminal as it was.
  // A request to shut down (SIGTERM, SIGHUP) ends the wait as well; the break
  // key does not.
  virtual void WaitForKey() = 0;

  // One run at a time in a maps folder. LockWorkingFolder holds the working
  // directory for this run until UnlockWorkingFolder (or the process's end),
  // without waiting: kHeldByOther when another run holds it, kCannotLock when
  // its file system cannot lock at all. Unlocking what is not held does
  // nothing.
  enum class FolderLock { kHeld, kHeldByOther, kCannotLock };
  virtual FolderLock LockWorkingFolder() = 0;
  virtual void UnlockWorkingFolder() = 0;
};

}  // namespace cartrix::host
