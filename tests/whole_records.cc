// Whether a file holds whole map records only (see whole_records.h).
#include "whole_records.h"

#include <cstddef>
#include <vector>

namespace cartrix::tests {
namespace {

// A record's number field: a blank or "-", then digits, or the exponent form
// d[.ddd]D+xx of very large magnitudes.
std::size_t NumberField(std::string_view bytes, std::size_t at) {
  // False past the end too, so the digit loops stop there by themselves.
  auto digit = [&](std::size_t i) {
    return i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9';
  };
  if (at >= bytes.size() || (bytes[at] != ' ' && bytes[at] != '-')) return 0;
  std::size_t i = at + 1;
  const std::size_t first = i;
  while (digit(i)) ++i;
  if (i == first) return 0;
  if (i < bytes.size() && (bytes[i] == '.' || bytes[i] == 'D')) {
    // The exponent form has one digit before the point: " 1.5D+10" gives length 8, " 12.5D+10"
    // gives 0.
    if (i != first + 1) return 0;
    if (bytes[i] == '.') {
      const std::size_t fraction = ++i;
      while (digit(i)) ++i;
      // A fraction needs a digit and then D, so a plain " 1.5" is refused.
      if (i == fraction || i >= bytes.size() || bytes[i] != 'D') return 0;
    }
    ++i;
    if (i >= bytes.size() || (bytes[i] != '+' && bytes[i] != '-')) return 0;
    const std::size_t exponent = ++i;
    while (digit(i)) ++i;
    if (i - exponent < 2 || i - exponent > 3) return 0;
  }
  return i - at;
}

// A colour field: a blank and 0 to 255.
std::size_t ColourField(std::string_view bytes, std::size_t at) {
  if (at >= bytes.size() || bytes[at] != ' ') return 0;
  std::size_t i = at + 1;
  int value = 0;
  // Takes at most three digits: " 128" gives 4 and " 256" gives 0. A fourth digit is left for the
  // caller's next literal to refuse.
  while (i < bytes.size() && i - at <= 3 && bytes[i] >= '0' && bytes[i] <= '9') {
    value = value * 10 + (bytes[i] - '0');
    ++i;
  }
  return (i == at + 1 || value > 255) ? 0 : i - at;
}

// Moves at only on a match. Needs at no greater than the size, as substr throws beyond it.
bool Literal(std::string_view bytes, std::size_t& at, std::string_view text) {
  if (bytes.substr(at, text.size()) != text) return false;
  at += text.size();
  return true;
}

bool Field(std::string_view bytes, std::size_t& at,
           std::size_t (*field)(std::string_view, std::size_t)) {
  const std::size_t length = field(bytes, at);
  at += length;
  return length > 0;
}

}  // namespace

// reachable[n] says that the first n bytes split into whole records. A label may hold CR LF after
// an LF, so a place record can have several possible ends, and all are followed. Ends lie after
// their start, so one forward pass settles each entry. Empty input is whole.
bool WholeRecords(std::string_view bytes) {
  std::vector<char> reachable(bytes.size() + 1, 0);
  reachable[0] = 1;
  for (std::size_t start = 0; start < bytes.size(); ++start) {
    if (!reachable[start]) continue;
    std::size_t at = start;
    if (Literal(bytes, at, "L ")) {
      bool ok = true;
      for (int i = 0; i < 6 && ok; ++i) {
        ok = Field(bytes, at, NumberField) && Literal(bytes, at, ", ");
      }
      for (int i = 0; i < 3 && ok; ++i) {
        ok = Field(bytes, at, ColourField) && Literal(bytes, at, i < 2 ? ", " : "\r\n");
      }
      if (ok) reachable[at] = 1;
      continue;
    }
    at = start;
    if (!Literal(bytes, at, "P ")) continue;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i)
      ok = Field(bytes, at, NumberField) && Literal(bytes, at, ", ");
    if (!ok) continue;
    if (!Literal(bytes, at, "80, 200, 80, 3, ") && !Literal(bytes, at, "128, 127, 129, 1, ")) {
      continue;
    }
    for (std::size_t i = at; i < bytes.size(); ++i) {
      // Marked before the test for a stop, so that an ordinary CR LF counts as an end. In the
      // label text "a\n\r\nb\r\n" the first CR follows an LF: its end is marked and the scan goes
      // on; the second marks the other end and stops it.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') reachable[i + 2] = 1;
      const bool crAfterLf = bytes[i] == '\r' && i > at && bytes[i - 1] == '\n';
      if (bytes[i] == '\0' || bytes[i] == '\x1A' || (bytes[i] == '\r' && !crAfterLf)) break;
    }
  }
  return reachable[bytes.size()] != 0;
}

}  // namespace cartrix::tests
