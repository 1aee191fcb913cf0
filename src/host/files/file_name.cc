// File name shaping into absolute upper-case 8.3 form.
#include "host/files/file_name.h"

#include <vector>

#include "host/ending/failure.h"
#include "host/text.h"

namespace cartrix::host {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Bytes no short name may hold.
bool IsRejected(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '*':
    case '?':
      return true;
    default:
      return false;
  }
}


}  // namespace

bool ShapeComponent(std::string_view component, std::string& out) {
  out.clear();
  for (unsigned char c : component) {
    if (IsRejected(c)) return false;
  }
  if (component == "." || component == "..") {
    out = component;
    return true;
  }
  if (!component.empty() && component.front() == '.') return false;
  std::size_t baseLength = 0;
  std::size_t extensionLength = 0;
  std::size_t extensionLimit = 0;  // 0 while in the base
  for (char c : component) {
    c = UpperByte(c);
    if (c == '.') {
      if (extensionLimit != 0) return false;  // a second point
      out += '.';
      extensionLimit = 3;
      continue;
    }
    if (extensionLimit == 0) {
      if (baseLength < 8) {
        out += c;
        ++baseLength;
        continue;
      }
      // The 9th base character starts the extension behind an added point.
      out += '.';
      extensionLimit = 4;
    }
    if (extensionLength < extensionLimit) out += c;
    ++extensionLength;
  }
  return true;
}

bool IsShortName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = UpperByte(c);
  std::string shaped;
  return upper != "." && upper != ".." && !upper.empty() && ShapeComponent(upper, shaped) &&
         shaped == upper;
}

std::string ShapeFileName(std::string_view name, Platform& platform) {
  if (name.empty()) Fail(kBadFileNameOrNumber);
  char drive;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    drive = UpperByte(name[0]);
    rest.remove_prefix(2);
  } else {
    drive = platform.CurrentDrive();
  }
  std::string path;
  if (rest.empty() || !IsSeparator(rest.front())) {
    const std::optional<std::string> directory = platform.CurrentDirectory(drive);
    if (!directory) Fail(kDeviceUnavailable);
    path = "\\" + *directory;
    if (!directory->empty()) path += '\\';
  }
  path += rest;

  // path begins with a separator: the root. Components follow, each ended by
  // a separator that stays in the name or by the end of the name.
  std::string shaped(1, drive);
  shaped += ':';
  shaped += path.front();
  std::vector<std::size_t> componentStarts;  // where each kept component begins
  std::string component;
  std::size_t at = 1;
  while (at <= path.size()) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (!ShapeComponent(std::string_view(path).substr(at, end - at), component)) {
      Fail(kBadFileName);
    }
    const bool hasSeparator = end < path.size();
    if (component == ".") {
      // dropped together with its separator
    } else if (component == "..") {
      if (componentStarts.empty()) Fail(kBadFileName);
      shaped.resize(componentStarts.back());
      componentStarts.pop_back();
    } else {
      componentStarts.push_back(shaped.size());
      shaped += component;
      if (hasSeparator) shaped += path[end];
    }
    at = end + 1;
  }
  if (shaped.size() > platform.MaxPathLength()) Fail(kBadFileName);
  return shaped;
}

}  // namespace cartrix::host
