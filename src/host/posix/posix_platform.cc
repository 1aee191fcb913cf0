// The host interface over POSIX calls.
#include "host/posix/posix_platform.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "host/names/host_version.h"
#include "host/posix/errno_map.h"
#include "host/posix/terminal.h"

extern char** environ;

namespace cartrix::host {
namespace {

// Opens name in directory dirFd. Reading leaves the access time alone where
// the file is ours: updating it is a journal write each time a file that
// was just written is read back, as the staging file is at every commit. A
// file of another owner is opened the ordinary way. Reading opens do not
// wait: a fifo without writer opens at once and Read waits for its bytes,
// where a break can end the wait. An open that waits all the same (writing
// to a fifo) ends when a break comes in.
int OpenAt(int dirFd, const std::string& name, int flags) {
  int keepAccessTime = O_NOATIME;
  int noWait = (flags & O_ACCMODE) == O_RDONLY ? O_NONBLOCK : 0;
  for (;;) {
    const int fd =
        ::openat(dirFd, name.c_str(), flags | keepAccessTime | noWait | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return fd;
    if (errno == EPERM && keepAccessTime != 0) {
      keepAccessTime = 0;
    } else if (errno == EWOULDBLOCK && noWait != 0) {
      noWait = 0;  // a lease that another holds: the open waits for its end
    } else if (errno != EINTR || BreakSignals::Pending()) {
      return -1;
    }
  }
}

// Opens the file a DOS name designates, with flags; creating makes it under
// the name's last component as given when no entry matches that component.
HostError OpenDos(DosView& view, std::string_view dosName, int flags, bool creating,
                  FileHandle* handle) {
  DosView::Target target;
  if (const HostError error = view.ResolveDosName(dosName, &target); error != HostError::kNone) {
    return error;
  }
  const std::string& leaf = target.leaf;
  if (leaf.empty()) return HostError::kAccessDenied;  // a directory
  const int directory = target.directory.get();
  // Most names are there as they are: the open alone finds them, and only a
  // missing one is looked up by letter case and DOS name. A name to create
  // and a generated alias ("FOREST~1.TXT") mostly are not, so the
  // directory's table is asked first.
  const bool lookUpFirst = creating || leaf.find('~') != std::string::npos;
  int fd = -1;
  int error = ENOENT;
  if (!lookUpFirst) {
    fd = OpenAt(directory, leaf, flags);
    error = errno;
  }
  bool making = false;
  if (fd < 0 && error == ENOENT) {
    const std::optional<std::string> entry = view.FindListedEntry(directory, leaf);
    making = creating && !entry;
    const std::string& name = entry ? *entry : leaf;
    // The exact name is not opened again once tried: it is missing, or a
    // link that leads nowhere.
    if (making || name != leaf || lookUpFirst) {
      fd = OpenAt(directory, name, flags | (making ? O_CREAT : 0));
      error = errno;
    }
  }
  if (fd < 0) return HostErrorOf(error, making);
  if (making) view.Changed(directory);
  // A directory can only be opened read-only: the other modes are refused
  // with EISDIR, so only that one needs a look at what was opened.
  if ((flags & O_ACCMODE) == O_RDONLY) {
    struct stat status;
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
      ::close(fd);
      return HostError::kAccessDenied;
    }
  }
  *handle = fd;
  return HostError::kNone;
}

// Some Linux file systems (ext4, XFS, btrfs) mark a file that was cut to
// length 0 so that the next close flushes what was written to it since, at
// milliseconds a close; the staging file is cut to 0 at every commit. Any
// close of the file takes that mark, and right after the cut there is nothing
// to flush: a second open of the file, closed at once, makes the cut cost no
// more than the cut. Where the file cannot be opened again that way, the
// close flushes.
void TakeFlushOnClose(int fd) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const int again = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (again >= 0) ::close(again);
}

// One transfer call, made again while a signal interrupts it.
template <typename Call>
HostError Transfer(Call call, std::size_t* got) {
  ssize_t n;
  while ((n = call()) < 0 && errno == EINTR) {
  }
  *got = n < 0 ? 0 : static_cast<std::size_t>(n);
  return n < 0 ? HostErrorOf(errno) : HostError::kNone;
}

FileFacts FactsOfStatus(const struct stat& status) {
  FileFacts facts;
  facts.onDisk = S_ISREG(status.st_mode);
  if (facts.onDisk) {
    facts.volume = static_cast<std::uint64_t>(status.st_dev);
    facts.fileId = static_cast<std::uint64_t>(status.st_ino);
    facts.size = static_cast<std::uint64_t>(status.st_size);
  }
  return facts;
}

// Flushes a directory's entries to the disk, through a descriptor of its own
// (the view's may be O_PATH ones, which cannot be flushed).
void FlushDirectory(int dirFd) {
  const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace

PosixPlatform::PosixPlatform(int argc, const char* const* argv, const char* const* envp,
                             ListingReuse reuse)
    : view_(reuse) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandTail_ += ' ';
    commandTail_ += argv[i];
  }
  for (const char* const* entry = envp != nullptr ? envp : environ; *entry != nullptr; ++entry) {
    environment_.emplace_back(*entry);
  }
}

std::string PosixPlatform::CommandTail() { return commandTail_; }

std::vector<std::string> PosixPlatform::EnvironmentEntries() { return environment_; }

std::uint16_t PosixPlatform::Multiplex(std::uint16_t ax) { return LongNameHostAnswer(ax); }

char PosixPlatform::CurrentDrive() { return 'C'; }

std::optional<std::string> PosixPlatform::CurrentDirectory(char drive) {
  if (drive != 'C' && drive != 'c') return std::nullopt;
  return view_.WorkingDirectory();
}

std::size_t PosixPlatform::MaxPathLength() { return PATH_MAX - 1; }

HostError PosixPlatform::Open(std::string_view dosName, Access access, FileHandle* handle) {
  const int flags = access == Access::kReadOnly    ? O_RDONLY
                    : access == Access::kWriteOnly ? O_WRONLY
                                                   : O_RDWR;
  return OpenDos(view_, dosName, flags, false, handle);
}

HostError PosixPlatform::Create(std::string_view dosName, FileHandle* handle) {
  return OpenDos(view_, dosName, O_RDWR | O_TRUNC, true, handle);
}

HostError PosixPlatform::Read(FileHandle handle, char* bytes, std::size_t count, std::size_t* got) {
  // One read: a pipe or a fifo hands over what it has, so lines are handled as
  // they arrive. Nothing at all means the end of the file. The wait for bytes
  // is a poll beside the break signals' wake (reading handles do not block),
  // so a break ends it. On Linux a fifo opened before its writer came shows
  // no end until a writer has come and gone, so the poll waits for one.
  *got = 0;
  for (;;) {
    if (!BreakSignals::WaitReadable(handle)) return HostError::kInterrupted;
    const ssize_t n = ::read(handle, bytes, count);
    if (n >= 0) {
      *got = static_cast<std::size_t>(n);
      return HostError::kNone;
    }
    if (errno != EINTR && errno != EAGAIN) return HostErrorOf(errno);
  }
}

bool PosixPlatform::MayReadOnAnyThread(FileHandle handle) {
  // A regular file's reads wait for nobody; a pipe's or a terminal's may wait
  // for ever, and the break keys must reach the thread that waits.
  struct stat status;
  return ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
}

HostError PosixPlatform::ReadAt(FileHandle handle, std::uint64_t offset, char* bytes,
                                std::size_t count, std::size_t* got) {
  return Transfer([&] { return ::pread(handle, bytes, count, static_cast<off_t>(offset)); }, got);
}

HostError PosixPlatform::Write(FileHandle handle, const char* bytes, std::size_t count,
                               std::size_t* written) {
  *written = 0;
  while (*written < count) {
    const ssize_t n = ::write(handle, bytes + *written, count - *written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return HostErrorOf(errno);
    if (n == 0) return HostError::kDiskFull;
    *written += static_cast<std::size_t>(n);
  }
  return HostError::kNone;
}

HostError PosixPlatform::Seek(FileHandle handle, std::int64_t offset, bool fromEnd,
                              std::uint64_t* position) {
  const off_t at = ::lseek(handle, static_cast<off_t>(offset), fromEnd ? SEEK_END : SEEK_SET);
  if (at < 0) return HostErrorOf(errno);
  *position = static_cast<std::uint64_t>(at);
  return HostError::kNone;
}

HostError PosixPlatform::CutAtPosition(FileHandle handle) {
  const off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0) return HostErrorOf(errno);
  // Setting the length costs a file system transaction even when the length
  // stays; a regular file that already ends here has nothing to cut.
  struct stat status;
  if (::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == at) {
    return HostError::kNone;
  }
  while (::ftruncate(handle, at) != 0) {
    if (errno != EINTR) return HostErrorOf(errno);
  }
  if (at == 0) TakeFlushOnClose(handle);
  return HostError::kNone;
}

HostError PosixPlatform::Close(FileHandle handle) {
  // On Linux the descriptor is gone even when close reports EINTR.
  if (::close(handle) != 0 && errno != EINTR) return HostErrorOf(errno);
  return HostError::kNone;
}

HostError PosixPlatform::FactsOf(FileHandle handle, FileFacts* facts) {
  struct stat status;
  if (::fstat(handle, &status) != 0) return HostErrorOf(errno);
  *facts = FactsOfStatus(status);
  return HostError::kNone;
}

HostError PosixPlatform::FindExisting(std::string_view dosName, DosView::Target* target,
                                      std::string* entry) {
  if (const HostError error = view_.ResolveDosName(dosName, target); error != HostError::kNone) {
    return error;
  }
  if (target->leaf.empty()) return HostError::kAccessDenied;  // a directory
  const std::optional<std::string> found = view_.FindEntry(target->directory.get(), target->leaf);
  if (!found) return HostError::kFileNotFound;
  *entry = *found;
  return HostError::kNone;
}

HostError PosixPlatform::FactsAt(std::string_view dosName, FileFacts* facts) {
  DosView::Target target;
  std::string entry;
  if (const HostError error = FindExisting(dosName, &target, &entry); error != HostError::kNone) {
    return error;
  }
  struct stat status;
  if (::fstatat(target.directory.get(), entry.c_str(), &status, 0) != 0) return HostErrorOf(errno);
  *facts = FactsOfStatus(status);
  return HostError::kNone;
}

HostError PosixPlatform::FlushToDisk(FileHandle handle) {
  while (::fsync(handle) != 0) {
    if (errno != EINTR) return HostErrorOf(errno);
  }
  return HostError::kNone;
}

// The new name keeps the letter case of an entry it replaces, and its own
// otherwise. The directories' entries are flushed after the move, so that
// the new name survives a stop of the machine.
HostError PosixPlatform::RenameReplacing(std::string_view oldDosName, std::string_view newDosName) {
  DosView::Target from;
  std::string fromEntry;
  if (const HostError error = FindExisting(oldDosName, &from, &fromEntry);
      error != HostError::kNone) {
    return error;
  }
  DosView::Target to;
  if (const HostError error = view_.ResolveDosName(newDosName, &to); error != HostError::kNone) {
    return error;
  }
  if (to.leaf.empty()) return HostError::kAccessDenied;
  const std::string toEntry = view_.FindEntry(to.directory.get(), to.leaf).value_or(to.leaf);
  if (::renameat(from.directory.get(), fromEntry.c_str(), to.directory.get(), toEntry.c_str()) !=
      0) {
    return HostErrorOf(errno);
  }
  view_.Changed(from.directory.get());
  view_.Changed(to.directory.get());
  FlushDirectory(to.directory.get());
  return HostError::kNone;
}

HostError PosixPlatform::Delete(std::string_view dosName) {
  DosView::Target target;
  std::string entry;
  if (const HostError error = FindExisting(dosName, &target, &entry); error != HostError::kNone) {
    return error;
  }
  if (::unlinkat(target.directory.get(), entry.c_str(), 0) != 0) return HostErrorOf(errno);
  view_.Changed(target.directory.get());
  return HostError::kNone;
}

// A poll of the break signals' wake for the time, so that a stop ends the
// wait at once.
HostError PosixPlatform::Wait(std::chrono::milliseconds time) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + time;
  for (;;) {
    if (BreakSignals::Pending()) return HostError::kInterrupted;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return HostError::kNone;
    pollfd wake = {BreakSignals::WakeFd(), POLLIN, 0};
    const int ready = ::poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(left.count()));
    if (ready > 0) BreakSignals::Drain();
  }
}

std::optional<std::string> PosixPlatform::ShortPath(std::string_view name) {
  return view_.ShortPath(name);
}

bool PosixPlatform::RenameLong(std::string_view oldName, std::string_view newName) {
  return view_.RenameLong(oldName, newName);
}

bool PosixPlatform::IsConsole(int standardHandle) { return ::isatty(standardHandle) == 1; }

void PosixPlatform::WriteOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write to: the bytes are lost
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int PosixPlatform::TakeBreakEvent() { return BreakSignals::Take(); }

void PosixPlatform::WaitForKey() { WaitForKeyOn(STDIN_FILENO); }

// An advisory lock of the whole directory through a descriptor of its own:
// flock, whose lock belongs to that descriptor, so that no other descriptor
// of the directory that the file services open and close loses it. (A
// descriptor opened with O_PATH, such as the view's, cannot be locked.)
Platform::FolderLock PosixPlatform::LockWorkingFolder() {
  if (folderLock_.valid()) return FolderLock::kHeld;
  UniqueFd folder(::openat(view_.WorkingFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return FolderLock::kCannotLock;
  for (;;) {
    if (::flock(folder.get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EWOULDBLOCK) return FolderLock::kHeldByOther;
    if (errno != EINTR) return FolderLock::kCannotLock;  // ENOLCK, EOPNOTSUPP, ...
  }
  folderLock_ = std::move(folder);
  return FolderLock::kHeld;
}

void PosixPlatform::UnlockWorkingFolder() { folderLock_ = UniqueFd(); }

}  // namespace cartrix::host
