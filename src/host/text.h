// Text helpers with the position rules of the run: positions count from 1, a
// search that finds nothing gives 0, and a negative count or a position
// before the first character raises failure 5, "Illegal function call".
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "host/int16.h"

namespace cartrix::host {

// Length of a text as a 16-bit count.
Int16 Length(std::string_view text);

// count characters from position start (fewer when the text ends first; none
// when start lies beyond its end). start < 1 or count < 0 raise failure 5,
// reported at the caller's place. Inline: the report handlers cut a few
// fields out of every line they take.
inline std::string_view Mid(std::string_view text, Int16 start, Int16 count,
                            const std::source_location& where = std::source_location::current()) {
  if (start.value() < 1 || count.value() < 0) Fail(kIllegalFunctionCall, where);
  const std::size_t from = static_cast<std::size_t>(start.value() - 1);
  if (from >= text.size()) return {};
  const std::size_t rest = text.size() - from;
  const std::size_t wanted = static_cast<std::size_t>(count.value());
  return std::string_view(text.data() + from, wanted < rest ? wanted : rest);
}

// The characters from position start to the end.
inline std::string_view MidToEnd(
    std::string_view text, Int16 start,
    const std::source_location& where = std::source_location::current()) {
  if (start.value() < 1) Fail(kIllegalFunctionCall, where);
  const std::size_t from = static_cast<std::size_t>(start.value() - 1);
  if (from >= text.size()) return {};
  return std::string_view(text.data() + from, text.size() - from);
}

// First position, searching from position start, of pattern in text; 0 when
// absent. start < 1 raises failure 5.
Int16 Find(Int16 start, std::string_view text, std::string_view pattern,
           const std::source_location& where = std::source_location::current());

// a-z turned into A-Z; every other byte unchanged.
constexpr char UpperByte(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string UpperCase(std::string_view text);

// Leading and trailing blanks (code 32 only) removed.
std::string_view TrimBlanks(std::string_view text);

}  // namespace cartrix::host
