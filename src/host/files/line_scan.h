// The one pass over a read buffer that lets whole runs of uninteresting log
// lines go by without being read one by one: it finds the first byte at which
// the plain reading of lines stops being plain, or at which a caller's needle
// stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cartrix::host {

// The byte that ends a text file's input: what stands behind it is never read.
inline constexpr char kEndOfFileMark = '\x1A';

// The byte the vector scan tests besides the needle's first to pass over
// places where the needle cannot stand: the byte `offset` places after the
// first must be one of `count` values. The values are below 80h and differ in
// their low four bits, so they are also kept as a table indexed by those bits,
// 80h in the free entries. A count of 0: no byte of the needle fits, and the
// scan goes byte by byte.
struct NeedleProbe {
  static constexpr std::size_t kMostValues = 3;

  std::size_t offset = 0;
  std::size_t count = 0;
  char values[kMostValues] = {};  // the ones past count repeat the first
  alignas(16) char table[16] = {};
  // By the low four bits of a value, the tails (bit i for tail i) that can
  // stand where the probe found that value: for a probe byte in the tails,
  // those that hold the value in its place; every tail for one in the start.
  // Listed only for needles of up to 32 tails.
  static constexpr std::size_t kMostListedTails = 32;
  bool tailsListed = false;
  std::uint32_t tailsOf[16] = {};
};

// A second test of the wide vector steps beside the probe, at a place of the
// tails where the probe's neighbours in the text differ from the needle: the
// byte `offset` places after the first must be one of a set of values below
// 80h. The set is kept as two tables, looked up by the low and by the high
// four bits of a byte: the low entry holds a bit for each high half the set
// pairs with it, the high entry that half's own bit, so a byte is in the set
// when the two entries share a bit. Every byte passes where no place serves
// (offset 0). The set is also kept as a table of the 128 values below 80h, for
// the steps that look a byte up in one: an entry holds its own value where the
// set has it, another value where not; where no place serves, the needle's
// first byte is the one that passes, in the first byte's place.
struct NeedleSieve {
  std::size_t offset = 0;
  alignas(16) unsigned char low[16] = {};
  alignas(16) unsigned char high[16] = {};
  alignas(64) unsigned char values[128] = {};
};

// What a caller looks for: a start of at least two bytes followed by one of
// a few tails. A tail that the end of the bytes cuts off counts as found. The
// start and the tails are the caller's and must outlive the needle.
struct Needle {
  Needle(std::string_view start, std::span<const std::string_view> tails);

  std::string_view start;
  std::span<const std::string_view> tails;
  NeedleProbe probe;  // chosen once, here, for every scan with this needle
  NeedleSieve sieve;  // likewise
};

// The widest vector steps the scans take: the widest the processor has, or
// less once LimitScanWidth says so (tests and benchmarks try each that way).
enum class ScanWidth { kBytes, kSse2, kAvx2, kAvx512, kAvx512Vbmi };
ScanWidth WidestScanWidth();  // the widest this processor has
void LimitScanWidth(ScanWidth widest);

// The first position in [from, end) of bytes that holds a NUL, an end-of-file
// mark (1Ah), a line feed that does not follow a carriage return (or that
// stands at from, the start of a line), or an occurrence of the needle; end
// when there is none.
std::size_t FindLineStop(const char* bytes, std::size_t from, std::size_t end,
                         const Needle& needle);

// The first position in [from, end) of bytes that holds a CR, an LF, a NUL or
// an end-of-file mark (1Ah); end when there is none.
std::size_t FindLineByte(const char* bytes, std::size_t from, std::size_t end);

// The last position in [from, end) of bytes that holds a CR; end when there is
// none.
std::size_t FindLastCarriageReturn(const char* bytes, std::size_t from, std::size_t end);

}  // namespace cartrix::host
