// The long-name volume of the drive view over the Windows file calls: real
// paths become UTF-16 paths, entries are found and listed with FindFirstFileExW
// and moved with MoveFileExW, which never replaces an entry here. A move that
// another program refuses for a moment (it holds the file) is tried again for
// up to kMoveRetryMs.
#pragma once

#include <windows.h>

#include <string>

#include "host/names/volume.h"

namespace cartrix::host {

class WindowsVolume final : public Volume {
 public:
  std::optional<Entry> Lookup(const std::string& folder, std::string_view name) override;
  // By the name's attributes, which the system tells without opening the
  // folder.
  Probe ProbeName(const std::string& folder, std::string_view name) override;
  bool SameName(std::string_view a, std::string_view b) override;
  bool List(const std::string& folder, std::vector<std::string>* names) override;
  bool MoveNoReplace(const std::string& from, const std::string& to) override;
  std::optional<std::string> DriveFolder(char drive) override;
};

inline constexpr DWORD kMoveRetryMs = 1000;

// MoveFileExW with the flags, tried again while another program holds one of
// the files (access denied, a sharing or a lock violation), for up to
// kMoveRetryMs. Gives 0 on success, else the last error code.
DWORD MoveRetrying(const std::wstring& from, const std::wstring& to, DWORD flags);

// The real path of the process's working directory.
std::string WorkingFolder();

}  // namespace cartrix::host
