// The failure catalogue and the failure site code.
#include "host/ending/failure.h"

#include <array>
#include <utility>

namespace cartrix::host {

// Turns failure numbers into report texts and source positions into short addresses, and throws a
// number with its address as one Failure. Fail hands the position to SiteOf, which packs it into
// two 16-bit halves; FailureText only looks up and takes no part in the throw. No mutable state is
// shared, so calls may come in any order.
std::string_view FailureText(int number) {
  static constexpr std::array<std::pair<int, std::string_view>, 23> kCatalogue = {{
      {kIllegalFunctionCall, "Illegal function call"},
      {kOverflow, "Overflow"},
      {kOutOfMemory, "Out of memory"},
      {kTypeMismatch, "Type mismatch"},
      {kOutOfStringSpace, "Out of string space"},
      {kDeviceTimeout, "Device timeout"},
      {kDeviceFault, "Device fault"},
      {kOutOfPaper, "Out of paper"},
      {kBadFileNameOrNumber, "Bad file name or number"},
      {kFileNotFound, "File not found"},
      {kBadFileMode, "Bad file mode"},
      {kFileAlreadyOpen, "File already open"},
      {kDeviceIoError, "Device I/O error"},
      {kDiskFull, "Disk full"},
      {kInputPastEndOfFile, "Input past end of file"},
      {kBadFileName, "Bad file name"},
      {kTooManyFiles, "Too many files"},
      {kDeviceUnavailable, "Device unavailable"},
      {kPermissionDenied, "Permission denied"},
      {kDiskNotReady, "Disk not ready"},
      {kDiskMediaError, "Disk-media error"},
      {kPathFileAccessError, "Path/File access error"},
      {kPathNotFound, "Path not found"},
  }};
  // The views point at string literals, so the result outlives the call.
  for (const auto& [catalogued, text] : kCatalogue) {
    if (catalogued == number) return text;
  }
  return "Unprintable error";
}

FailureSite SiteOf(const std::source_location& where) {
  // The segment is a 16-bit FNV-1a code of the file's base name, so the
  // address does not depend on where the sources were built.
  std::string_view file = where.file_name();
  // Either separator counts: "host/a.cc" and "host\a.cc" both leave "a.cc".
  if (auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (unsigned char byte : file) {
    // The unsigned product wraps modulo 2^32, as FNV-1a expects.
    hash = (hash ^ byte) * 16777619u;
  }
  // XOR folds the halves: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C. The line keeps its low 16
  // bits.
  return FailureSite{static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF)),
                     static_cast<std::uint16_t>(where.line())};
}

void Fail(int number, const std::source_location& where) { throw Failure{number, SiteOf(where)}; }

}  // namespace cartrix::host
