// The host interface over the Windows calls.
#include "host/windows/windows_platform.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "host/ending/run_ending.h"
#include "host/names/host_version.h"
#include "host/windows/error_map.h"
#include "host/windows/key_wait.h"
#include "host/windows/wide.h"

// The native read (documented for drivers as ZwReadFile); a synchronous
// handle reads at the place given and returns once the bytes are there.
extern "C" NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, PVOID apcRoutine, PVOID apcContext,
                                     PIO_STATUS_BLOCK status, PVOID bytes, ULONG count,
                                     PLARGE_INTEGER offset, PULONG key);

// The facts of a file that a path designates, from the file system alone.
extern "C" NTSTATUS NTAPI NtQueryFullAttributesFile(POBJECT_ATTRIBUTES attributes,
                                                    PFILE_NETWORK_OPEN_INFORMATION facts);

namespace cartrix::host {
namespace {

// A handle in the int the file services keep: Windows handles are 32-bit
// values that a 64-bit process may truncate and sign-extend.
FileHandle HandleNumber(HANDLE handle) {
  return static_cast<FileHandle>(reinterpret_cast<std::intptr_t>(handle));
}

HANDLE SystemHandle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

HostError LastError() { return HostErrorOfWindows(::GetLastError()); }

// What NtReadFile returns for a place at or behind the end of the file.
constexpr NTSTATUS kEndOfFileStatus = static_cast<NTSTATUS>(0xC0000011);

// The longest piece one read or write call takes.
DWORD Piece(std::size_t count) {
  return static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
}

// The last component of a path the system gives.
std::wstring_view LeafOf(std::wstring_view path) {
  const std::size_t slash = path.rfind(L'\\');
  return path.substr(slash == std::wstring_view::npos ? 0 : slash + 1);
}

// Whether the handles' object names are the paths of the files themselves.
// Under Wine a file handle's name is made from the path of the file that the
// host system opened, letter case and long name as the folder holds them; on
// Windows it is the name the file was opened by.
bool ObjectNamesAreFilePaths() {
  static const bool wine = [] {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

// Whether a file's handle tells that another program removed the file while
// the handle is open. Windows shows the removal at once (the name is gone,
// or the file is marked to go at its last close); Wine leaves the name and
// the file's facts as they were until that close, so that a kept file that
// others may remove could take records that then go with it.
bool RemovalWhileOpenIsSeen() { return !ObjectNamesAreFilePaths(); }

// The name of the file of a handle as its object name tells it, where that
// is the file's path; false where it is not or cannot be told.
bool ObjectNameLeaf(HANDLE file, std::wstring* leaf) {
  if (!ObjectNamesAreFilePaths()) return false;
  union {
    OBJECT_NAME_INFORMATION info;
    char bytes[sizeof(OBJECT_NAME_INFORMATION) + (MAX_PATH + 8) * sizeof(wchar_t)];
  } name;
  ULONG length = 0;
  if (NtQueryObject(file, ObjectNameInformation, &name, sizeof(name), &length) < 0 ||
      name.info.Name.Buffer == nullptr) {
    return false;
  }
  *leaf = LeafOf({name.info.Name.Buffer, name.info.Name.Length / sizeof(wchar_t)});
  return true;
}

// Whether the file of a handle bears the name exactly (the system gives the
// name a file has, whatever letter case or short name opened it). Where the
// handle's object name is the file's path, that is taken: Wine makes the
// final path from that same name, and then asks for the attributes of every
// folder up to the root to find the volume's mount point.
bool BearsName(HANDLE file, std::string_view name) {
  if (std::wstring leaf; ObjectNameLeaf(file, &leaf)) return leaf == SystemPath(name);
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  return LeafOf(path) == SystemPath(name);
}

// Whether a path designates the file of a handle, as far as the facts of
// both tell without opening the path: the handle's file still has a name
// (no other program removed it, or put another file in its place by a
// rename), and the file at the path has its size, attributes, and times of
// making, of the last write and of the last change (a rename sets the
// latter). Under Wine both are answered within the process (a stat of the
// path and one of the handle's descriptor), with no request to the Wine
// server. What this cannot tell: the kept file renamed away and a copy of
// the same size and time of the last write put at its name within the same
// tick of the file system's clock.
bool StillAtPath(HANDLE file, const std::string& path) {
  // The path as the native call takes it: "\??\C:\..." or, on a share,
  // "\??\UNC\server\share\...".
  std::wstring native = SystemPath(path);
  native = native.starts_with(L"\\\\") ? L"\\??\\UNC" + native.substr(1) : L"\\??\\" + native;
  UNICODE_STRING name;
  name.Buffer = native.data();
  name.Length = name.MaximumLength = static_cast<USHORT>(native.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  FILE_NETWORK_OPEN_INFORMATION atPath;
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (NtQueryFullAttributesFile(&attributes, &atPath) < 0 ||
      !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
    return false;
  }
  return !standard.DeletePending && standard.NumberOfLinks > 0 &&
         atPath.FileAttributes == basic.FileAttributes &&
         atPath.CreationTime.QuadPart == basic.CreationTime.QuadPart &&
         atPath.LastWriteTime.QuadPart == basic.LastWriteTime.QuadPart &&
         atPath.ChangeTime.QuadPart == basic.ChangeTime.QuadPart &&
         atPath.EndOfFile.QuadPart == standard.EndOfFile.QuadPart;
}

// A file that is not there: the volume tells a missing drive or share apart
// from a missing file.
HostError MissingFileError(const std::string& folder) {
  const DWORD attributes = ::GetFileAttributesW(SystemPath(folder + "\\").c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? HostError::kPathNotFound
                                               : HostError::kFileNotFound;
}

FileFacts FactsOfHandle(HANDLE file) {
  FileFacts facts;
  BY_HANDLE_FILE_INFORMATION information;
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return facts;
  }
  facts.onDisk = true;
  facts.volume = information.dwVolumeSerialNumber;
  facts.fileId = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                 information.nFileIndexLow;
  facts.size =
      (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  return facts;
}

}  // namespace

WindowsPlatform::WindowsPlatform(int argc, const wchar_t* const* argv, ConsoleDevice* console)
    : workingFolder_(WorkingFolder()),
      view_(volume_, workingFolder_),
      console_(console != nullptr ? *console : ownConsole_) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandTail_ += ' ';
    commandTail_ += BytesOf(argv[i]);
  }
}

WindowsPlatform::~WindowsPlatform() { DropKept(); }

std::string WindowsPlatform::CommandTail() { return commandTail_; }

std::vector<std::string> WindowsPlatform::EnvironmentEntries() {
  std::vector<std::string> entries;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    entries.push_back(BytesOf(entry));
  }
  ::FreeEnvironmentStringsW(block);
  return entries;
}

std::uint16_t WindowsPlatform::Multiplex(std::uint16_t ax) { return LongNameHostAnswer(ax); }

char WindowsPlatform::CurrentDrive() { return view_.CurrentDrive(); }

std::optional<std::string> WindowsPlatform::CurrentDirectory(char drive) {
  return view_.CurrentDirectory(drive);
}

std::size_t WindowsPlatform::MaxPathLength() { return MAX_PATH - 1; }

HostError WindowsPlatform::OpenResolved(const std::string& path, Access access, bool creating,
                                        FileHandle* handle, bool shared) {
  // A log is read while the game may still hold it open for writing; files
  // that Cartrix writes may be read by others meanwhile, and a shared one
  // used by them as if it were closed.
  const DWORD rights = access == Access::kReadOnly    ? GENERIC_READ
                       : access == Access::kWriteOnly ? GENERIC_WRITE
                                                      : GENERIC_READ | GENERIC_WRITE;
  const DWORD sharing =
      access == Access::kReadOnly ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
      : shared ? FILE_SHARE_READ | FILE_SHARE_WRITE |
                     (RemovalWhileOpenIsSeen() ? FILE_SHARE_DELETE : 0)
               : FILE_SHARE_READ;
  if (access != Access::kReadOnly) DropKeptAt(path);
  const HANDLE file =
      ::CreateFileW(SystemPath(path).c_str(), rights, sharing, nullptr,
                    creating ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *handle = HandleNumber(file);
  if (access == Access::kReadWrite) readWrite_[*handle] = ReadWrite{path, shared};
  return HostError::kNone;
}

// A file that others may change while it is kept is given back while the
// name's likely path is still the path it was opened at and designates the
// same file; a fresh open would find it there.
bool WindowsPlatform::TakeKept(std::string_view dosName, FileHandle* handle) {
  const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                 [&](const Kept& each) { return each.dosName == dosName; });
  if (kept == kept_.end()) return false;
  const FileHandle found = kept->handle;
  kept_.erase(kept);
  const ReadWrite& open = readWrite_.at(found);
  bool still = true;
  if (open.shared) {
    const std::optional<DriveView::Guess> guess = view_.GuessPath(dosName);
    still = guess && guess->path == open.path && StillAtPath(SystemHandle(found), open.path);
  }
  LARGE_INTEGER start{};
  if (!still || !::SetFilePointerEx(SystemHandle(found), start, nullptr, FILE_BEGIN)) {
    Close(found);
    return false;
  }
  *handle = found;
  return true;
}

HostError WindowsPlatform::Keep(FileHandle handle, std::string_view dosName) {
  if (!readWrite_.contains(handle)) return Close(handle);
  DropKeptNamed(dosName);
  if (kept_.size() == kMostKept) {
    Close(kept_.front().handle);
    kept_.erase(kept_.begin());
  }
  kept_.push_back(Kept{handle, std::string(dosName)});
  return HostError::kNone;
}

void WindowsPlatform::DropKept() {
  for (const Kept& kept : kept_) Close(kept.handle);
  kept_.clear();
}

void WindowsPlatform::DropKeptNamed(std::string_view dosName) {
  std::erase_if(kept_, [&](const Kept& kept) {
    if (kept.dosName != dosName) return false;
    Close(kept.handle);
    return true;
  });
}

void WindowsPlatform::DropKeptAt(const std::string& path) {
  std::erase_if(kept_, [&](const Kept& kept) {
    if (readWrite_.at(kept.handle).path != path) return false;
    Close(kept.handle);
    return true;
  });
}

bool WindowsPlatform::OpenGuessed(const DriveView::Guess& guess, Access access, bool creating,
                                  FileHandle* handle, HostError* result, bool shared) {
  *result = OpenResolved(guess.path, access, creating, handle, shared);
  if (*result == HostError::kNone) {
    if (creating) {
      view_.Added(guess.folder);
      return true;
    }
    if (BearsName(SystemHandle(*handle), guess.leaf)) return true;
    Close(*handle);
    return false;
  }
  if (*result != HostError::kFileNotFound || !guess.ownName || creating) return false;
  *result = MissingFileError(guess.folder);
  return true;
}

HostError WindowsPlatform::Open(std::string_view dosName, Access access, FileHandle* handle) {
  if (TakeKept(dosName, handle)) return HostError::kNone;
  return OpenAnew(dosName, access, false, handle);
}

HostError WindowsPlatform::OpenShared(std::string_view dosName, FileHandle* handle) {
  if (TakeKept(dosName, handle)) return HostError::kNone;
  return OpenAnew(dosName, Access::kReadWrite, true, handle);
}

HostError WindowsPlatform::OpenAnew(std::string_view dosName, Access access, bool shared,
                                    FileHandle* handle) {
  // Most files are found at the path the view guesses; the file opened there
  // tells whether it is the one.
  if (const std::optional<DriveView::Guess> guess = view_.GuessPath(dosName)) {
    HostError result;
    if (OpenGuessed(*guess, access, false, handle, &result, shared)) return result;
  }
  DriveView::Resolved resolved;
  if (const HostError error = view_.Resolve(dosName, &resolved); error != HostError::kNone) {
    return error;
  }
  if (resolved.isFolder) return HostError::kAccessDenied;
  if (!resolved.exists) return MissingFileError(resolved.folder);
  return OpenResolved(resolved.path, access, false, handle, shared);
}

HostError WindowsPlatform::Create(std::string_view dosName, FileHandle* handle) {
  DropKeptNamed(dosName);
  // A new file of its own name is made where the view guesses it; a name
  // taken there is Resolve's to find.
  if (const std::optional<DriveView::Guess> guess = view_.GuessPath(dosName);
      guess && guess->ownName) {
    HostError result;
    if (OpenGuessed(*guess, Access::kReadWrite, true, handle, &result)) return result;
  }
  DriveView::Resolved resolved;
  if (const HostError error = view_.Resolve(dosName, &resolved); error != HostError::kNone) {
    return error;
  }
  if (resolved.isFolder) return HostError::kAccessDenied;
  if (!resolved.exists) {
    const HostError error = OpenResolved(resolved.path, Access::kReadWrite, true, handle);
    if (error == HostError::kNone) view_.Added(resolved.folder);
    return error;
  }
  if (const HostError error = OpenResolved(resolved.path, Access::kReadWrite, false, handle);
      error != HostError::kNone) {
    return error;
  }
  if (!::SetEndOfFile(SystemHandle(*handle))) {
    const HostError error = LastError();
    Close(*handle);
    return error;
  }
  return HostError::kNone;
}

HostError WindowsPlatform::Read(FileHandle handle, char* bytes, std::size_t count,
                                std::size_t* got) {
  DWORD read = 0;
  *got = 0;
  // A pipe's or a console's read may wait for as long as its writer likes.
  if (!kept_.empty() && ::GetFileType(SystemHandle(handle)) != FILE_TYPE_DISK) DropKept();
  if (!::ReadFile(SystemHandle(handle), bytes, Piece(count), &read, nullptr)) {
    const DWORD code = ::GetLastError();
    // A pipe whose writer is gone has ended.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return HostError::kNone;
    return HostErrorOfWindows(code);
  }
  *got = read;
  return HostError::kNone;
}

bool WindowsPlatform::MayReadOnAnyThread(FileHandle handle) {
  // A file of a disk; a pipe's or a console's reads may wait for ever, and
  // the break events must reach the thread that waits.
  return ::GetFileType(SystemHandle(handle)) == FILE_TYPE_DISK;
}

// A read at a place in the file by the native call beneath ReadFile, with no
// completion to report: ReadFile with a place (an OVERLAPPED) reports each
// read to the file's completion port, if it has one, and under Wine that
// report is a trip to the Wine server for every read, even with no port.
HostError WindowsPlatform::ReadAt(FileHandle handle, std::uint64_t offset, char* bytes,
                                  std::size_t count, std::size_t* got) {
  IO_STATUS_BLOCK status{};
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  *got = 0;
  const NTSTATUS result = NtReadFile(SystemHandle(handle), nullptr, nullptr, nullptr, &status,
                                     bytes, Piece(count), &at, nullptr);
  if (result == kEndOfFileStatus) return HostError::kNone;
  if (result < 0) return HostErrorOfWindows(RtlNtStatusToDosError(result));
  *got = status.Information;
  return HostError::kNone;
}

HostError WindowsPlatform::Write(FileHandle handle, const char* bytes, std::size_t count,
                                 std::size_t* written) {
  *written = 0;
  while (*written < count) {
    DWORD done = 0;
    if (!::WriteFile(SystemHandle(handle), bytes + *written, Piece(count - *written), &done,
                     nullptr)) {
      return LastError();
    }
    if (done == 0) return HostError::kDiskFull;
    *written += done;
  }
  return HostError::kNone;
}

HostError WindowsPlatform::Seek(FileHandle handle, std::int64_t offset, bool fromEnd,
                                std::uint64_t* position) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER now;
  if (!::SetFilePointerEx(SystemHandle(handle), distance, &now, fromEnd ? FILE_END : FILE_BEGIN)) {
    return LastError();
  }
  *position = static_cast<std::uint64_t>(now.QuadPart);
  return HostError::kNone;
}

HostError WindowsPlatform::CutAtPosition(FileHandle handle) {
  return ::SetEndOfFile(SystemHandle(handle)) ? HostError::kNone : LastError();
}

HostError WindowsPlatform::Close(FileHandle handle) {
  readWrite_.erase(handle);
  return ::CloseHandle(SystemHandle(handle)) ? HostError::kNone : LastError();
}

HostError WindowsPlatform::FactsOf(FileHandle handle, FileFacts* facts) {
  *facts = FactsOfHandle(SystemHandle(handle));
  return HostError::kNone;
}

HostError WindowsPlatform::ResolveExisting(std::string_view dosName,
                                           DriveView::Resolved* resolved) {
  if (const HostError error = view_.Resolve(dosName, resolved); error != HostError::kNone) {
    return error;
  }
  if (resolved->isFolder) return HostError::kAccessDenied;
  return resolved->exists ? HostError::kNone : HostError::kFileNotFound;
}

HostError WindowsPlatform::FactsAt(std::string_view dosName, FileFacts* facts) {
  DriveView::Resolved resolved;
  if (const HostError error = ResolveExisting(dosName, &resolved); error != HostError::kNone) {
    return error;
  }
  // Opening for the attributes alone disturbs no other program's use.
  const HANDLE file = ::CreateFileW(SystemPath(resolved.path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *facts = FactsOfHandle(file);
  ::CloseHandle(file);
  return HostError::kNone;
}

HostError WindowsPlatform::FlushToDisk(FileHandle handle) {
  return ::FlushFileBuffers(SystemHandle(handle)) ? HostError::kNone : LastError();
}

HostError WindowsPlatform::RenameReplacing(std::string_view oldDosName,
                                           std::string_view newDosName) {
  DropKeptNamed(oldDosName);
  DropKeptNamed(newDosName);
  DriveView::Resolved from;
  if (const HostError error = ResolveExisting(oldDosName, &from); error != HostError::kNone) {
    return error;
  }
  DriveView::Resolved to;
  if (const HostError error = view_.Resolve(newDosName, &to); error != HostError::kNone) {
    return error;
  }
  if (to.isFolder) return HostError::kAccessDenied;
  DropKeptAt(from.path);
  DropKeptAt(to.path);
  if (const DWORD code = MoveRetrying(SystemPath(from.path), SystemPath(to.path),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return HostErrorOfWindows(code);
  }
  view_.Added(from.folder);
  view_.Added(to.folder);
  return HostError::kNone;
}

HostError WindowsPlatform::Delete(std::string_view dosName) {
  DropKeptNamed(dosName);
  DriveView::Resolved resolved;
  if (const HostError error = ResolveExisting(dosName, &resolved); error != HostError::kNone) {
    return error;
  }
  DropKeptAt(resolved.path);
  if (!::DeleteFileW(SystemPath(resolved.path).c_str())) return LastError();
  view_.Added(resolved.folder);
  return HostError::kNone;
}

HostError WindowsPlatform::Wait(std::chrono::milliseconds time) {
  DropKept();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + time;
  for (;;) {
    if (ControlEvents::Pending()) return HostError::kInterrupted;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return HostError::kNone;
    if (const HANDLE wake = ControlEvents::WakeEvent()) {
      ::WaitForSingleObject(wake, static_cast<DWORD>(left.count()));
    } else {
      ::Sleep(static_cast<DWORD>(left.count()));
    }
  }
}

std::optional<std::string> WindowsPlatform::ShortPath(std::string_view name) {
  return view_.ShortPath(name);
}

bool WindowsPlatform::RenameLong(std::string_view oldName, std::string_view newName) {
  DropKept();
  return view_.RenameLong(oldName, newName);
}

bool WindowsPlatform::IsConsole(int standardHandle) { return console_.IsConsole(standardHandle); }

void WindowsPlatform::WriteOutput(std::string_view bytes) { console_.WriteOutput(bytes); }

int WindowsPlatform::TakeBreakEvent() {
  const int signal = ControlEvents::Take();
  if (signal != 0) brokeIn_ = true;
  return signal;
}

void WindowsPlatform::WaitForKey() {
  DropKept();
  waitedForKey_ = true;
  WaitForOneKey(console_);
}

Platform::FolderLock WindowsPlatform::LockWorkingFolder() {
  DropKept();
  switch (folderMutex_.Lock(SystemPath(workingFolder_))) {
    case FolderMutex::Result::kHeld:
      return FolderLock::kHeld;
    case FolderMutex::Result::kHeldByOther:
      return FolderLock::kHeldByOther;
    case FolderMutex::Result::kCannotLock:
      break;
  }
  return FolderLock::kCannotLock;
}

void WindowsPlatform::UnlockWorkingFolder() {
  DropKept();
  folderMutex_.Unlock();
}

void WindowsPlatform::PauseIfAlone() {
  if (waitedForKey_ || brokeIn_ || !AloneOnConsole(console_)) return;
  WriteOutput(kKeyPrompt);
  WaitForKey();
  WriteOutput("\r\n");
}

}  // namespace cartrix::host
