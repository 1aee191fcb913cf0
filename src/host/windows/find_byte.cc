// The byte search of the Windows host, eight bytes a step.
#include "host/find_byte.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace cartrix::host {

// A byte equal to value is zero after the exclusive or; the lowest byte whose
// top bit the test sets is the first zero (a borrow reaches only the bytes
// above it). Windows runs little-endian only.
const char* FindByte(const char* bytes, std::size_t count, char value) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(value);
  for (; count >= 8; bytes += 8, count -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    word ^= pattern;
    const std::uint64_t zeros = (word - kOnes) & ~word & (kOnes << 7);
    if (zeros != 0) return bytes + std::countr_zero(zeros) / 8;
  }
  for (; count > 0; ++bytes, --count) {
    if (*bytes == value) return bytes;
  }
  return nullptr;
}

}  // namespace cartrix::host
