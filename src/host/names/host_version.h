// The raw inputs of a run and the host check: the command tail, environment
// values, and the host version word built from the multiplex queries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/int16.h"
#include "host/platform.h"

namespace cartrix::host {

// The command tail as typed: leading blanks skipped, cut at the first NUL or
// CR. Trailing blanks stay.
std::string GetTypedCommandTail(Platform& platform);
// The same with a-z folded to A-Z.
std::string GetCommandTail(Platform& platform);

// The value of the first environment entry whose name is exactly name (letter
// case minded); empty when there is none. An empty name, or one holding a
// blank or "=", raises failure 5.
std::string GetEnvironmentValue(Platform& platform, std::string_view name);

// The AX word a host that offers long file names leaves for a multiplex
// query: a clipboard host (version 1.10) and enhanced-mode Windows 4.00; any
// other query comes back unanswered (unchanged).
std::uint16_t LongNameHostAnswer(std::uint16_t ax);

// -1 when no clipboard host answers, else the word it answered.
Int16 QueryClipboardHost(Platform& platform);
// -1 (no enhanced-mode Windows), 2 (Windows/386 2.x) or the version word.
Int16 QueryEnhancedMode(Platform& platform);

struct HostVersion {
  Int16 hostVersion;
  Int16 clipboardHost;
};
// 4 and -1 when OS is WINDOWS_NT in any letter case; otherwise the answers of
// the two multiplex queries.
HostVersion QueryHostVersion(Platform& platform);

}  // namespace cartrix::host
