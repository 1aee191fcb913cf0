// The one pass over a read buffer that lets whole runs of uninteresting log
// lines go by without being read one by one: it finds the first byte at which
// the plain reading of lines stops being plain, or at which a caller's needle
// stands.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace cartrix::host {

// What a caller looks for: a start of at least two bytes followed by one of
// a few tails. A tail that the end of the bytes cuts off counts as found.
struct Needle {
  std::string_view start;
  std::span<const std::string_view> tails;
};

// The first position in [from, end) of bytes that holds a NUL, a line feed
// that does not follow a carriage return (or that stands at from, the start of
// a line), or an occurrence of the needle; end when there is none.
std::size_t FindLineStop(const char* bytes, std::size_t from, std::size_t end,
                         const Needle& needle);

// The first position in [from, end) of bytes that holds a CR, an LF or a NUL;
// end when there is none.
std::size_t FindLineByte(const char* bytes, std::size_t from, std::size_t end);

}  // namespace cartrix::host
