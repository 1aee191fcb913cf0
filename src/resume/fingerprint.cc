// FNV-1a over the bytes.
#include "resume/fingerprint.h"

namespace cartrix::resume {

// Xors each byte in as an unsigned value before multiplying modulo 2^64; empty input returns the
// starting value.
std::uint64_t Fingerprint(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

}  // namespace cartrix::resume
