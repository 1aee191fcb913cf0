// Failures by number: their catalogue texts, the place that raised them, and
// the ways a run ends before its last line. A raised failure travels up to the
// driver, which alone catches it and ends the run with its report.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace cartrix::host {

enum FailureNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The catalogue text of a failure number; "Unprintable error" for a number
// the catalogue does not hold.
std::string_view FailureText(int number);

// Where a failure was raised: a code for the source file and its line, so the
// same fault always reports the same address.
struct FailureSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};
FailureSite SiteOf(const std::source_location& where);

// A raised failure. Thrown only by Fail and caught only by the driver.
struct Failure {
  int number;
  FailureSite site;
};

[[noreturn]] void Fail(int number,
                       const std::source_location& where = std::source_location::current());

// The normal end requested in the middle of a run (the refused rename of a
// zone commit ends the run this way, with its own exit status).
struct NormalEnd {
  int status;
};

// A break key (a stop signal) seen at a step boundary.
struct BreakEnd {
  int signal;
};

}  // namespace cartrix::host
