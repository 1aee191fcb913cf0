// Text helpers with the run's position rules.
#include "host/text.h"

namespace cartrix::host {

// Turns byte offsets from 0 into the run's 16-bit positions from 1 and back. Results go through
// Int16, so a length of 32,768 raises overflow instead of wrapping.
Int16 Length(std::string_view text) { return Int16(static_cast<long long>(text.size())); }

Int16 Find(Int16 start, std::string_view text, std::string_view pattern,
           const std::source_location& where) {
  if (start.value() < 1) Fail(kIllegalFunctionCall, where);
  const std::size_t from = static_cast<std::size_t>(start.value() - 1);
  // A start right behind the last character still reaches the search; only one further out ends
  // here.
  if (from > text.size()) return Int16(0);
  const std::size_t at = text.find(pattern, from);
  if (at == std::string_view::npos) return Int16(0);
  return Int16(static_cast<long long>(at + 1));
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& byte : upper) byte = UpperByte(byte);
  return upper;
}

// The result points into the caller's characters and is valid only as long as they are.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace cartrix::host
