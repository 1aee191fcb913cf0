// The search for one byte in a run of bytes, the fastest each host's C
// library allows: the POSIX hosts' memchr runs in vector steps, the one of
// the C runtime that the Windows build links (msvcrt) goes a byte at a time
// under Wine, so the Windows host searches a word at a time.
#pragma once

#include <cstddef>

#if !defined(_WIN32)
#include <cstring>
#endif

namespace cartrix::host {

// The first of count bytes that equals value; nullptr when none does.
#if defined(_WIN32)
const char* FindByte(const char* bytes, std::size_t count, char value);
#else
inline const char* FindByte(const char* bytes, std::size_t count, char value) {
  return static_cast<const char*>(std::memchr(bytes, value, count));
}
#endif

}  // namespace cartrix::host
