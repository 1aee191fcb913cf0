// Long-name services over the host: short path into the path buffer, the
// trimming of a filled buffer, and the rename to a long name.
#include "host/names/long_names.h"

#include "host/ending/failure.h"
#include "host/text.h"

namespace cartrix::host {
namespace {

// The host reads a name up to its first NUL.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

Int16 GetShortPath(Platform& platform, std::string& pathBuffer, std::string_view source) {
  const std::optional<std::string> path = platform.ShortPath(UpToNul(source));
  if (!path) return Int16(-1);
  // A path longer than the buffer lengthens it, so that any path fits with
  // its closing NUL.
  if (pathBuffer.size() < path->size() + 1) pathBuffer.resize(path->size() + 1, '\0');
  pathBuffer.replace(0, path->size(), *path);
  pathBuffer[path->size()] = '\0';
  return Int16(0);
}

std::string TrimNul(std::string_view text) {
  while (!text.empty() && text.front() == '\0') text.remove_prefix(1);
  if (text.empty()) Fail(kIllegalFunctionCall);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return std::string(TrimBlanks(text));
}

Int16 LFNRen(Platform& platform, std::string_view oldName, std::string_view newName) {
  // Each name is handed over as if NUL-terminated: the host sees it up to its
  // first NUL.
  return platform.RenameLong(UpToNul(oldName), UpToNul(newName)) ? Int16(0) : Int16(-1);
}

}  // namespace cartrix::host
