// The raw inputs of a run and the host check built on the multiplex queries.
#include "host/names/host_version.h"

#include <cstdint>

#include "host/ending/failure.h"
#include "host/text.h"

namespace cartrix::host {
namespace {

// A host word read as the signed 16-bit integer the run keeps.
Int16 Signed(std::uint16_t word) { return Int16(static_cast<std::int16_t>(word)); }

}  // namespace

// Other words come back unchanged, which QueryClipboardHost reads as no answer; read by the
// queries below, the two fixed answers give 2561 and 4.
std::uint16_t LongNameHostAnswer(std::uint16_t ax) {
  switch (ax) {
    case 0x1700:
      return 0x0A01;
    case 0x1600:
      return 0x0004;
    default:
      return ax;
  }
}

// Drops leading spaces only (a tab stays) and ends before the first NUL or carriage return;
// trailing spaces and letter case are kept.
std::string GetTypedCommandTail(Platform& platform) {
  const std::string tail = platform.CommandTail();
  std::size_t at = 0;
  while (at < tail.size() && tail[at] == ' ') ++at;
  std::string text;
  for (; at < tail.size() && tail[at] != '\0' && tail[at] != '\r'; ++at) text += tail[at];
  return text;
}

std::string GetCommandTail(Platform& platform) { return UpperCase(GetTypedCommandTail(platform)); }

// The name must match in its exact letter case, and the first match wins. A missing variable and
// one set to nothing both give an empty string.
std::string GetEnvironmentValue(Platform& platform, std::string_view name) {
  if (name.empty() || name.find_first_of(" =") != std::string_view::npos) {
    Fail(kIllegalFunctionCall);
  }
  for (const std::string& entry : platform.EnvironmentEntries()) {
    if (entry.empty()) break;  // an empty entry closes the list
    const std::string_view view(entry);
    // The size test keeps the index below in range; the "=" test keeps PATH from matching
    // "PATHEXT=x".
    if (view.size() > name.size() && view.substr(0, name.size()) == name &&
        view[name.size()] == '=') {
      return std::string(view.substr(name.size() + 1));
    }
  }
  return {};
}

Int16 QueryClipboardHost(Platform& platform) {
  const std::uint16_t ax = platform.Multiplex(0x1700);
  if (ax == 0x1700) return Int16(-1);
  return Signed(ax);
}

Int16 QueryEnhancedMode(Platform& platform) {
  const std::uint16_t ax = platform.Multiplex(0x1600);
  const std::uint8_t al = static_cast<std::uint8_t>(ax & 0xFF);
  // Only the low byte picks the case, but other answers keep the whole word: 0x0004 gives 4,
  // 0x0A03 gives 2563.
  if (al == 0x00 || al == 0x80) return Int16(-1);
  if (al == 0x01 || al == 0xFF) return Int16(2);
  return Signed(ax);
}

HostVersion QueryHostVersion(Platform& platform) {
  // Decided before any multiplex call, so neither query runs here.
  if (UpperCase(GetEnvironmentValue(platform, "OS")) == "WINDOWS_NT") {
    return HostVersion{Int16(4), Int16(-1)};
  }
  const Int16 clipboardHost = QueryClipboardHost(platform);
  if (clipboardHost == Int16(-1)) return HostVersion{Int16(-1), clipboardHost};
  return HostVersion{QueryEnhancedMode(platform), clipboardHost};
}

}  // namespace cartrix::host
