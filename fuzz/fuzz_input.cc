// The seed blocks at the head of a fuzz input.
#include "fuzz_input.h"

#include <algorithm>
#include <cctype>

namespace cartrix::fuzz {
namespace {

// Peels seed blocks off the front of the input one at a time, keeps the bytes of those with an
// accepted name, and leaves the rest as the log.
constexpr std::string_view kBlockStart = "@@ ";
constexpr std::string_view kBlockEnd = "@@\n";
constexpr std::size_t kLongestName = 100;

bool TakenName(std::string_view name) {
  if (name.empty() || name.size() > kLongestName || name == "." || name == "..") return false;
  const bool printable = std::all_of(name.begin(), name.end(), [](char c) {
    return c >= 0x20 && c <= 0x7E && c != '/' && c != '\\';
  });
  if (!printable) return false;
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper != "CARTRIXQ.TMP";
}

}  // namespace

FuzzInput SplitInput(std::string_view input) {
  FuzzInput split;
  while (input.starts_with(kBlockStart)) {
    const std::size_t nameEnd = input.find('\n');
    if (nameEnd == std::string_view::npos) break;
    // Searching from after the name's line feed lets a name end in "@@" without closing its own
    // block.
    const std::size_t bytesEnd = input.find(kBlockEnd, nameEnd + 1);
    if (bytesEnd == std::string_view::npos) break;
    const std::string_view name = input.substr(kBlockStart.size(), nameEnd - kBlockStart.size());
    if (TakenName(name)) {
      std::string bytes(input.substr(nameEnd + 1, bytesEnd - nameEnd - 1));
      std::erase(bytes, '\x1A');
      split.seeded[std::string(name)] = std::move(bytes);
    }
    input.remove_prefix(bytesEnd + kBlockEnd.size());
  }
  // The log is a view into the caller's bytes, not a copy, so the input must outlive the returned
  // FuzzInput.
  split.log = input;
  return split;
}

}  // namespace cartrix::fuzz
