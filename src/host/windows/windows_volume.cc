// Entries, listings, renames and drives through the Windows file calls.
#include "host/windows/windows_volume.h"

#include <windows.h>

#include "host/windows/wide.h"

namespace cartrix::host {
namespace {

// Answers questions about entries, folders and drives by turning byte strings into UTF-16 paths,
// calling Windows and turning the names it gives back into bytes. Lookup, ProbeName and List share
// Child to form the path, while the moves go through one retry loop. Nothing is kept between
// calls, so they may come in any order.
std::wstring Child(const std::string& folder, std::string_view name) {
  std::string path = folder;
  path += '\\';
  path += name;
  return SystemPath(path);
}

// Matches "." and ".." but not "..." or ".x"; a later character is read only once the earlier ones
// match, so a short name is never read past its end.
bool IsDots(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

}  // namespace

std::optional<Volume::Entry> WindowsVolume::Lookup(const std::string& folder,
                                                   std::string_view name) {
  // The search call would take * or ? as a pattern and could answer with some other entry.
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  WIN32_FIND_DATAW found;
  // A search, unlike an attribute query, gives the name as the disk spells it: asking for
  // "README.TXT" may yield "ReadMe.txt".
  const HANDLE search = ::FindFirstFileExW(Child(folder, name).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(search);
  return Entry{BytesOf(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

Volume::Probe WindowsVolume::ProbeName(const std::string& folder, std::string_view name) {
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return Probe::kUnknown;
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!::GetFileAttributesExW(Child(folder, name).c_str(), GetFileExInfoStandard, &attributes)) {
    // Only this error shows that the name is absent from its folder; a missing folder or a refused
    // access leaves the answer open.
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Probe::kNone : Probe::kUnknown;
  }
  if ((attributes.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return Probe::kUnknown;
  return (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Probe::kFolder
                                                                       : Probe::kFile;
}

bool WindowsVolume::SameName(std::string_view a, std::string_view b) {
  const std::wstring first = SystemPath(a);
  const std::wstring second = SystemPath(b);
  // Ordinal and case-blind, so the user's locale plays no part. A failed comparison gives 0, which
  // counts as different.
  return ::CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

bool WindowsVolume::List(const std::string& folder, std::vector<std::string>* names) {
  WIN32_FIND_DATAW found;
  const HANDLE search =
      ::FindFirstFileExW(Child(folder, "*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A folder without a single match, such as the root of an empty drive, is a successful empty
  // listing.
  if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (!IsDots(found.cFileName)) names->push_back(BytesOf(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return true;
}

DWORD MoveRetrying(const std::wstring& from, const std::wstring& to, DWORD flags) {
  const ULONGLONG giveUp = ::GetTickCount64() + kMoveRetryMs;
  for (;;) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
    const DWORD code = ::GetLastError();
    const bool held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
                      code == ERROR_LOCK_VIOLATION;
    // Tested after an attempt, so at least one is made; any other error returns without waiting.
    if (!held || ::GetTickCount64() >= giveUp) return code;
    ::Sleep(20);
  }
}

bool WindowsVolume::MoveNoReplace(const std::string& from, const std::string& to) {
  // Without a replace flag, an existing target makes the move fail at once.
  return MoveRetrying(SystemPath(from), SystemPath(to), 0) == 0;
}

std::optional<std::string> WindowsVolume::DriveFolder(char drive) {
  const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', 0};
  // Checked first because GetFullPathNameW does not test whether the drive exists.
  if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  // "D:" alone names the drive's current folder, which the process keeps
  // for each drive.
  const wchar_t current[] = {static_cast<wchar_t>(drive), L':', 0};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(current, static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0) return std::nullopt;
    // Success gives the length without the terminator; a short buffer gives the size needed with
    // it. For 300 characters, the first call returns 301, the second 300, which is below 301.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  return BytesOf(path);
}

std::string WorkingFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  return BytesOf(path);
}

}  // namespace cartrix::host
