// Shared files on Windows: opened with read, write and delete sharing, the
// reparse point itself rather than what it points at, then checked to be a
// plain disk file.
#include <windows.h>

#include "shared_file.h"

namespace cartrix::view {

namespace {

// Reads a disk file through a handle that the object owns and closes when destroyed. Open checks
// the opened handle rather than the path, and the identity comes from the same information as that
// check. Size is asked anew at each call, while the identity stays as it was at opening.
class WindowsFile final : public SharedFile {
 public:
  WindowsFile(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info)
      : handle_(handle),
        identity_(std::to_string(info.dwVolumeSerialNumber) + "-" +
                  std::to_string((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                                 info.nFileIndexLow)) {}
  ~WindowsFile() override { CloseHandle(handle_); }

  const std::string& Identity() const override { return identity_; }

  std::uint64_t Size() const override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  long long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
    OVERLAPPED at{};
    // The 64-bit offset is split in two: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // ReadFile counts in 32 bits, so one call takes at most 1 GiB; a caller that wants more has to
    // loop.
    const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!ReadFile(handle_, buffer, want, &got, &at)) {
      // With an offset given, reading at the end fails with this error, which becomes the 0 that
      // ReadAt promises there.
      return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return got;
  }

 private:
  HANDLE handle_;
  std::string identity_;
};

}  // namespace

std::unique_ptr<SharedFile> SharedFile::Open(const std::filesystem::path& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // CreateFileW reports failure with this value, not with null.
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool plain = GetFileType(handle) == FILE_TYPE_DISK &&
                     GetFileInformationByHandle(handle, &info) &&
                     (info.dwFileAttributes &
                      (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  if (!plain) {
    CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<WindowsFile>(handle, info);
}

}  // namespace cartrix::view
