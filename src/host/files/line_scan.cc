// The buffer scans: 64 bytes a step with AVX-512 or AVX2 where the processor
// has them, 16 with SSE2 (every x86-64 processor has that), a byte a step
// elsewhere. A
// step of the line stop scan tests four things at once: a NUL or an
// end-of-file mark, a line feed not behind a carriage return, and the needle's
// first byte with one probe byte in its place; only the hits are looked at
// closely.
#include "host/files/line_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace cartrix::host {
namespace {

// Whether text, of which `available` bytes can be looked at, begins with
// prefix, or with as much of it as there is room for.
inline bool BeginsWith(const char* text, std::size_t available, std::string_view prefix) {
  const std::size_t count = available < prefix.size() ? available : prefix.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

inline bool NeedleAt(const char* bytes, std::size_t at, std::size_t end, const Needle& needle) {
  const std::size_t available = end - at;
  if (available < needle.start.size() || !BeginsWith(bytes + at, available, needle.start)) {
    return false;
  }
  const std::size_t after = at + needle.start.size();
  for (std::string_view tail : needle.tails) {
    if (BeginsWith(bytes + after, end - after, tail)) return true;
  }
  return false;
}

// Whether position at (> from) stops the scan.
inline bool StopsAt(const char* bytes, std::size_t at, std::size_t end, const Needle& needle) {
  const char byte = bytes[at];
  if (byte == '\0' || byte == kEndOfFileMark || (byte == '\n' && bytes[at - 1] != '\r')) {
    return true;
  }
  return NeedleAt(bytes, at, end, needle);
}

// A free table entry: no byte below 80h equals it, and the byte shuffle that
// looks the table up gives 0 for a byte from 80h up.
constexpr char kFreeEntry = '\x80';

// Adds a value to the probe; false when the probe cannot hold it.
bool AddValue(NeedleProbe& probe, char value) {
  if (static_cast<unsigned char>(value) >= 0x80) return false;
  char& entry = probe.table[value & 0x0F];
  if (entry == value) return true;
  if (entry != kFreeEntry || probe.count == NeedleProbe::kMostValues) return false;
  entry = value;
  probe.values[probe.count++] = value;
  for (std::size_t i = probe.count; i < NeedleProbe::kMostValues; ++i) {
    probe.values[i] = probe.values[0];
  }
  return true;
}

NeedleProbe EmptyProbe(std::size_t offset) {
  NeedleProbe probe;
  probe.offset = offset;
  for (char& entry : probe.table) entry = kFreeEntry;
  return probe;
}

// Lines that begin alike part late, so the deepest place that every tail
// reaches is tried first, then shallower ones, then the start's own bytes
// from its last. A blank is the commonest byte of text: a place where a tail
// holds one is taken only when no other place fits.
NeedleProbe ProbeOf(std::string_view start, std::span<const std::string_view> tails) {
  std::size_t reach = tails.empty() ? 0 : tails.front().size();
  for (std::string_view tail : tails) reach = tail.size() < reach ? tail.size() : reach;
  for (const bool blankToo : {false, true}) {
    for (std::size_t k = reach; k-- > 0;) {
      NeedleProbe probe = EmptyProbe(start.size() + k);
      bool fits = true;
      for (std::string_view tail : tails) {
        fits = fits && (blankToo || tail[k] != ' ') && AddValue(probe, tail[k]);
      }
      if (fits) return probe;
    }
  }
  for (std::size_t k = start.size(); k-- > 0;) {
    NeedleProbe probe = EmptyProbe(k);
    if (AddValue(probe, start[k])) return probe;
  }
  return NeedleProbe{};
}

// Whether a byte is common in the text around a needle: a blank or a small
// letter.
bool IsCommonText(char byte) { return byte == ' ' || (byte >= 'a' && byte <= 'z'); }

// The sieve's place: of the tails' places other than the probe's whose bytes
// all lie below 80h, the one whose set holds the fewest common bytes, and of
// those the deepest (lines that begin alike part late).
NeedleSieve SieveOf(std::string_view start, std::span<const std::string_view> tails,
                    const NeedleProbe& probe) {
  NeedleSieve sieve;
  std::memset(sieve.low, 0xFF, sizeof sieve.low);
  std::memset(sieve.high, 0xFF, sizeof sieve.high);
  std::size_t reach = tails.empty() ? 0 : tails.front().size();
  for (std::string_view tail : tails) reach = std::min(reach, tail.size());
  std::size_t best = reach;
  std::size_t fewest = SIZE_MAX;
  for (std::size_t k = reach; k-- > 0;) {
    if (start.size() + k == probe.offset) continue;
    bool fits = true;
    std::string common;
    for (std::string_view tail : tails) {
      fits = fits && static_cast<unsigned char>(tail[k]) < 0x80;
      if (IsCommonText(tail[k]) && common.find(tail[k]) == std::string::npos) common += tail[k];
    }
    if (fits && common.size() < fewest) {
      best = k;
      fewest = common.size();
    }
  }
  if (best == reach) {
    // In the first byte's place the table lets that byte pass.
    const auto value = static_cast<unsigned char>(start.front());
    sieve.values[value % sizeof sieve.values] = value;
    return sieve;
  }
  sieve.offset = start.size() + best;
  std::memset(sieve.low, 0, sizeof sieve.low);
  std::memset(sieve.high, 0, sizeof sieve.high);
  for (std::size_t entry = 0; entry < sizeof sieve.values; ++entry) {
    sieve.values[entry] = static_cast<unsigned char>((entry + 1) % sizeof sieve.values);
  }
  for (std::string_view tail : tails) {
    const auto value = static_cast<unsigned char>(tail[best]);
    const auto bit = static_cast<unsigned char>(1u << (value >> 4));
    sieve.low[value & 0x0F] |= bit;
    sieve.high[value >> 4] = bit;
    sieve.values[value] = value;
  }
  return sieve;
}

// The tails a probe found in its place of them, by the value found.
void ListTailsOf(NeedleProbe& probe, std::string_view start,
                 std::span<const std::string_view> tails) {
  if (tails.size() > NeedleProbe::kMostListedTails) return;
  probe.tailsListed = true;
  for (std::size_t i = 0; i < tails.size(); ++i) {
    const std::uint32_t bit = std::uint32_t{1} << i;
    if (probe.offset < start.size()) {
      for (std::uint32_t& entry : probe.tailsOf) entry |= bit;
    } else {
      probe.tailsOf[tails[i][probe.offset - start.size()] & 0x0F] |= bit;
    }
  }
}

// Whether the needle stands at a hit of a vector step (> from) whose byte is
// the start's first and whose probe byte, in reach, is one of the probe's
// values: only the tails that hold that value there are tried.
inline bool NeedleAtHit(const char* bytes, std::size_t at, std::size_t end, const Needle& needle) {
  const std::size_t available = end - at;
  if (available < needle.start.size() || !BeginsWith(bytes + at, available, needle.start)) {
    return false;
  }
  const std::size_t after = at + needle.start.size();
  const char probed = bytes[at + needle.probe.offset];
  for (std::uint32_t tails = needle.probe.tailsOf[probed & 0x0F]; tails != 0;
       tails &= tails - 1) {
    const std::string_view tail = needle.tails[static_cast<std::size_t>(std::countr_zero(tails))];
    if (BeginsWith(bytes + after, end - after, tail)) return true;
  }
  return false;
}

// Hands each hit of a step's mask, in order, to the close look; the position
// of the first that stops the scan, or end when none does. The probe byte of
// every hit lies before end. Called, not inlined: few steps have a hit, and
// inlined into a step loop the close look takes registers that the loop then
// lacks, so that it spills its pointers and vectors to the stack at every step.
[[gnu::noinline]] std::size_t FirstStop(std::uint64_t hits, std::size_t at, const char* bytes,
                                        std::size_t end, const Needle& needle) {
  while (hits != 0) {
    const std::size_t hit = at + static_cast<std::size_t>(std::countr_zero(hits));
    const char byte = bytes[hit];
    if (byte == '\0' || byte == kEndOfFileMark || (byte == '\n' && bytes[hit - 1] != '\r') ||
        (byte == needle.start.front() && (needle.probe.tailsListed
                                               ? NeedleAtHit(bytes, hit, end, needle)
                                               : NeedleAt(bytes, hit, end, needle)))) {
      return hit;
    }
    hits &= hits - 1;
  }
  return end;
}

#if defined(__SSE2__)
// The steps of 16 bytes from at on, while a whole step and the probe byte
// behind it lie before end; at >= 1. Gives the stop, or end with at moved
// past the steps taken.
std::size_t ScanSse2(const char* bytes, std::size_t& from, std::size_t end, const Needle& needle) {
  const NeedleProbe& probe = needle.probe;
  const std::size_t offset = probe.offset;
  const __m128i first = _mm_set1_epi8(needle.start.front());
  const __m128i value0 = _mm_set1_epi8(probe.values[0]);
  const __m128i value1 = _mm_set1_epi8(probe.values[1]);
  const __m128i value2 = _mm_set1_epi8(probe.values[2]);
  const __m128i nul = _mm_setzero_si128();
  const __m128i mark = _mm_set1_epi8(kEndOfFileMark);
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  std::size_t at = from;
  for (; end - at >= 16 + offset; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1));
    const __m128i ahead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + offset));
    const __m128i probed =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(ahead, value0), _mm_cmpeq_epi8(ahead, value1)),
                     _mm_cmpeq_epi8(ahead, value2));
    const __m128i needleHit = _mm_and_si128(_mm_cmpeq_epi8(here, first), probed);
    const __m128i bareLineFeed =
        _mm_andnot_si128(_mm_cmpeq_epi8(before, carriageReturn), _mm_cmpeq_epi8(here, lineFeed));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(here, nul), _mm_cmpeq_epi8(here, mark));
    const auto hits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(needleHit, bareLineFeed), ends)));
    if (hits != 0) {
      if (const std::size_t stop = FirstStop(hits, at, bytes, end, needle); stop != end) {
        from = at;
        return stop;
      }
    }
  }
  from = at;
  return end;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define CARTRIX_HAS_AVX2_SCAN 1
// NUL and the end-of-file mark as a shuffle table: 00h at 0, 1Ah at 0Ah.
alignas(16) constexpr char kEndsTable[16] = {'\0',       kFreeEntry, kFreeEntry,     kFreeEntry,
                                             kFreeEntry, kFreeEntry, kFreeEntry,     kFreeEntry,
                                             kFreeEntry, kFreeEntry, kEndOfFileMark, kFreeEntry,
                                             kFreeEntry, kFreeEntry, kFreeEntry,     kFreeEntry};

// The same test on 32 bytes a half step, two halves a step.
struct Avx2Probe {
  __m256i first, values, ends, lineFeed, carriageReturn, sieveLow, sieveHigh, lowHalf;
};

__attribute__((target("avx2"))) inline __m256i Table(const char* table) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

// The bytes of `bytes` that the shuffle table holds.
__attribute__((target("avx2"))) inline __m256i InTable(__m256i bytes, __m256i table) {
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

// The bytes of `bytes` that the sieve's tables hold.
__attribute__((target("avx2"))) inline __m256i Sieved(__m256i bytes, const Avx2Probe& v) {
  const __m256i low = _mm256_shuffle_epi8(v.sieveLow, _mm256_and_si256(bytes, v.lowHalf));
  const __m256i high = _mm256_shuffle_epi8(
      v.sieveHigh, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), v.lowHalf));
  return _mm256_and_si256(low, high);  // not zero where the byte is in the set
}

__attribute__((target("avx2"))) inline std::uint32_t HitsAvx2(const char* bytes, std::size_t at,
                                                              std::size_t offset,
                                                              std::size_t sieveOffset,
                                                              const Avx2Probe& v) {
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at - 1));
  const __m256i ahead = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + offset));
  const __m256i later =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + sieveOffset));
  const __m256i needleHit = _mm256_andnot_si256(
      _mm256_cmpeq_epi8(Sieved(later, v), _mm256_setzero_si256()),
      _mm256_and_si256(_mm256_cmpeq_epi8(here, v.first), InTable(ahead, v.values)));
  const __m256i bareLineFeed = _mm256_andnot_si256(_mm256_cmpeq_epi8(before, v.carriageReturn),
                                                   _mm256_cmpeq_epi8(here, v.lineFeed));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_or_si256(_mm256_or_si256(needleHit, bareLineFeed), InTable(here, v.ends))));
}

__attribute__((target("avx2"))) std::size_t ScanAvx2(const char* bytes, std::size_t& from,
                                                     std::size_t end, const Needle& needle) {
  const NeedleProbe& probe = needle.probe;
  const NeedleSieve& sieve = needle.sieve;
  const Avx2Probe v{_mm256_set1_epi8(needle.start.front()),
                    Table(probe.table),
                    Table(kEndsTable),
                    _mm256_set1_epi8('\n'),
                    _mm256_set1_epi8('\r'),
                    Table(reinterpret_cast<const char*>(sieve.low)),
                    Table(reinterpret_cast<const char*>(sieve.high)),
                    _mm256_set1_epi8(0x0F)};
  const std::size_t offset = probe.offset;
  const std::size_t reach = std::max(offset, sieve.offset);
  std::size_t at = from;
  for (; end - at >= 64 + reach; at += 64) {
    const std::uint64_t hits =
        HitsAvx2(bytes, at, offset, sieve.offset, v) |
        (static_cast<std::uint64_t>(HitsAvx2(bytes, at + 32, offset, sieve.offset, v)) << 32);
    if (hits != 0) {
      if (const std::size_t stop = FirstStop(hits, at, bytes, end, needle); stop != end) {
        from = at;
        return stop;
      }
    }
  }
  from = at;
  return end;
}

// CR, LF and NUL as a shuffle table; the end-of-file mark shares its low four
// bits with LF and is tested apart.
alignas(16) constexpr char kLineBytesTable[16] = {
    '\0',       kFreeEntry, kFreeEntry, kFreeEntry, kFreeEntry, kFreeEntry, kFreeEntry, kFreeEntry,
    kFreeEntry, kFreeEntry, '\n',       kFreeEntry, kFreeEntry, '\r',       kFreeEntry, kFreeEntry};

// FindLineByte's steps of 32 bytes from at on, while a whole step lies before
// end. Gives the line byte, or end with at moved past the steps taken.
__attribute__((target("avx2"))) std::size_t FindLineByteAvx2(const char* bytes, std::size_t& at,
                                                             std::size_t end) {
  const __m256i lineBytes = Table(kLineBytesTable);
  const __m256i mark = _mm256_set1_epi8(kEndOfFileMark);
  for (; end - at >= 32; at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const auto hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(InTable(here, lineBytes), _mm256_cmpeq_epi8(here, mark))));
    if (hits != 0) return at + static_cast<std::size_t>(std::countr_zero(hits));
  }
  return end;
}

// The same test on 64 bytes at once, with the byte masks kept as bit masks.
__attribute__((target("avx512f,avx512bw"))) std::size_t ScanAvx512(const char* bytes,
                                                                   std::size_t& from,
                                                                   std::size_t end,
                                                                   const Needle& needle) {
  const NeedleProbe& probe = needle.probe;
  const __m512i first = _mm512_set1_epi8(needle.start.front());
  // The byte shuffle looks each 16-byte lane up in its own copy of a table.
  const NeedleSieve& sieve = needle.sieve;
  alignas(64) char tables[4][64];
  for (std::size_t lane = 0; lane < 64; lane += 16) {
    std::memcpy(tables[0] + lane, probe.table, 16);
    std::memcpy(tables[1] + lane, kEndsTable, 16);
    std::memcpy(tables[2] + lane, sieve.low, 16);
    std::memcpy(tables[3] + lane, sieve.high, 16);
  }
  const __m512i values = _mm512_load_si512(tables[0]);
  const __m512i ends = _mm512_load_si512(tables[1]);
  const __m512i sieveLow = _mm512_load_si512(tables[2]);
  const __m512i sieveHigh = _mm512_load_si512(tables[3]);
  const __m512i lowHalf = _mm512_set1_epi8(0x0F);
  const __m512i lineFeed = _mm512_set1_epi8('\n');
  const __m512i carriageReturn = _mm512_set1_epi8('\r');
  const std::size_t offset = probe.offset;
  const std::size_t reach = std::max(offset, sieve.offset);
  std::size_t at = from;
  for (; end - at >= 64 + reach; at += 64) {
    const __m512i here = _mm512_loadu_si512(bytes + at);
    const __m512i before = _mm512_loadu_si512(bytes + at - 1);
    const __m512i ahead = _mm512_loadu_si512(bytes + at + offset);
    const __m512i later = _mm512_loadu_si512(bytes + at + sieve.offset);
    const __mmask64 lineFeeds = _mm512_cmpeq_epi8_mask(here, lineFeed);
    const __mmask64 bareLineFeeds =
        lineFeeds & ~_mm512_mask_cmpeq_epi8_mask(lineFeeds, before, carriageReturn);
    const __mmask64 sieved = _mm512_mask_test_epi8_mask(
        _mm512_cmpeq_epi8_mask(here, first),
        _mm512_shuffle_epi8(sieveLow, _mm512_and_si512(later, lowHalf)),
        _mm512_shuffle_epi8(sieveHigh, _mm512_and_si512(_mm512_srli_epi16(later, 4), lowHalf)));
    const __mmask64 needleHits =
        _mm512_mask_cmpeq_epi8_mask(sieved, _mm512_shuffle_epi8(values, ahead), ahead);
    const __mmask64 endHits = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(ends, here), here);
    const std::uint64_t hits = needleHits | bareLineFeeds | endHits;
    if (hits != 0) {
      if (const std::size_t stop = FirstStop(hits, at, bytes, end, needle); stop != end) {
        from = at;
        return stop;
      }
    }
  }
  from = at;
  return end;
}

// A table of 16 bytes in each 16-byte lane, as the byte shuffle looks it up.
__attribute__((target("avx512f"))) inline __m512i Lanes(const char* table) {
  return _mm512_maskz_broadcast_i32x4(0xFFFF,
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

// The same test with the processor's byte permute of 128 entries: the sieve's
// set is looked up in one table of 128 bytes, and the tests are combined in
// vector registers, each zero where it holds, and turned into a bit mask once
// a step. A compare into a mask register is the dearest operation of the form
// above: its six a step held a buffer with no needle in it to about 30 GB/s
// on one core of the processor this was measured on, where this form passes
// 45 to 50 GB/s.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t ScanAvx512Vbmi(
    const char* bytes, std::size_t& from, std::size_t end, const Needle& needle) {
  const NeedleProbe& probe = needle.probe;
  const NeedleSieve& sieve = needle.sieve;
  const __m512i first = _mm512_set1_epi8(needle.start.front());
  const __m512i values = Lanes(probe.table);
  const __m512i ends = Lanes(kEndsTable);
  const __m512i sieveLow = _mm512_load_si512(sieve.values);
  const __m512i sieveHigh = _mm512_load_si512(sieve.values + 64);
  const __m512i lineFeed = _mm512_set1_epi8('\n');
  const __m512i carriageReturn = _mm512_set1_epi8('\r');
  const __m512i one = _mm512_set1_epi8(1);
  const std::size_t offset = probe.offset;
  const std::size_t reach = std::max(offset, sieve.offset);
  std::size_t at = from;
  for (; end - at >= 64 + reach; at += 64) {
    const __m512i here = _mm512_loadu_si512(bytes + at);
    const __m512i before = _mm512_loadu_si512(bytes + at - 1);
    __m512i ahead = _mm512_loadu_si512(bytes + at + offset);
    __m512i later = _mm512_loadu_si512(bytes + at + sieve.offset);
    // Each loaded once: left alone, the compiler loads them again for each
    // of their two uses, and the step then waits for its loads.
    asm("" : "+v"(ahead), "+v"(later));
    const __m512i needleMiss = _mm512_ternarylogic_epi64(
        _mm512_xor_si512(here, first), _mm512_xor_si512(_mm512_shuffle_epi8(values, ahead), ahead),
        _mm512_xor_si512(_mm512_permutex2var_epi8(sieveLow, later, sieveHigh), later),
        0xFE);  // a | b | c
    const __m512i endMiss = _mm512_xor_si512(_mm512_shuffle_epi8(ends, here), here);
    // 0 behind a CR, 1 elsewhere; then zero at a line feed that is not.
    const __m512i notBehindCr = _mm512_min_epu8(_mm512_xor_si512(before, carriageReturn), one);
    const __m512i bareMiss = _mm512_ternarylogic_epi64(_mm512_xor_si512(here, lineFeed),
                                                       notBehindCr, one, 0xF6);  // a | (b ^ c)
    const __m512i miss = _mm512_min_epu8(_mm512_min_epu8(needleMiss, endMiss), bareMiss);
    const std::uint64_t hits = _mm512_testn_epi8_mask(miss, miss);
    if (hits != 0) {
      if (const std::size_t stop = FirstStop(hits, at, bytes, end, needle); stop != end) {
        from = at;
        return stop;
      }
    }
  }
  from = at;
  return end;
}
#endif

ScanWidth ProcessorScanWidth() {
#if defined(CARTRIX_HAS_AVX2_SCAN)
  // Also asked before the program's own start, to set the width below.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
    return __builtin_cpu_supports("avx512vbmi") ? ScanWidth::kAvx512Vbmi : ScanWidth::kAvx512;
  }
  if (__builtin_cpu_supports("avx2")) return ScanWidth::kAvx2;
#endif
#if defined(__SSE2__)
  return ScanWidth::kSse2;
#else
  return ScanWidth::kBytes;
#endif
}

ScanWidth scanWidth = ProcessorScanWidth();

std::size_t FindLineByteBytewise(const char* bytes, std::size_t at, std::size_t end) {
  for (; at < end; ++at) {
    const char byte = bytes[at];
    if (byte == '\r' || byte == '\n' || byte == '\0' || byte == kEndOfFileMark) return at;
  }
  return end;
}

[[maybe_unused]] bool Allows(ScanWidth width) { return scanWidth >= width; }

}  // namespace

ScanWidth WidestScanWidth() { return ProcessorScanWidth(); }

void LimitScanWidth(ScanWidth widest) { scanWidth = std::min(widest, ProcessorScanWidth()); }

Needle::Needle(std::string_view start, std::span<const std::string_view> tails)
    : start(start), tails(tails), probe(ProbeOf(start, tails)), sieve(SieveOf(start, tails, probe)) {
  ListTailsOf(probe, start, tails);
}

std::size_t FindLineByte(const char* bytes, std::size_t from, std::size_t end) {
  std::size_t at = from;
#if defined(CARTRIX_HAS_AVX2_SCAN)
  if (Allows(ScanWidth::kAvx2)) {
    if (const std::size_t stop = FindLineByteAvx2(bytes, at, end); stop != end) return stop;
  }
#endif
#if defined(__SSE2__)
  if (!Allows(ScanWidth::kSse2)) return FindLineByteBytewise(bytes, at, end);
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i mark = _mm_set1_epi8(kEndOfFileMark);
  for (; end - at >= 16; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(here, carriageReturn), _mm_cmpeq_epi8(here, lineFeed)),
        _mm_or_si128(_mm_cmpeq_epi8(here, nul), _mm_cmpeq_epi8(here, mark)))));
    if (hits != 0) return at + static_cast<std::size_t>(std::countr_zero(hits));
  }
#endif
  return FindLineByteBytewise(bytes, at, end);
}

std::size_t FindLastCarriageReturn(const char* bytes, std::size_t from, std::size_t end) {
  std::size_t at = end;
#if defined(__SSE2__)
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const auto hitsAt = [&](std::size_t step) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + step));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, carriageReturn)));
  };
  // The last CR of a step's hits, which lie in its low 16 bits.
  const auto last = [](std::size_t step, std::uint32_t hits) {
    return step + 31 - static_cast<std::size_t>(std::countl_zero(hits));
  };
  if (end - from >= 16 && Allows(ScanWidth::kSse2)) {
    for (; at - from >= 16; at -= 16) {
      if (const std::uint32_t hits = hitsAt(at - 16); hits != 0) return last(at - 16, hits);
    }
    // The bytes left at from: a step from there, which overlaps bytes already
    // seen to hold no CR.
    const std::uint32_t hits = hitsAt(from);
    return hits != 0 ? last(from, hits) : end;
  }
#endif
  while (at > from) {
    if (bytes[--at] == '\r') return at;
  }
  return end;
}

std::size_t FindLineStop(const char* bytes, std::size_t from, std::size_t end,
                         const Needle& needle) {
  if (from >= end) return end;
  // At the start of a line even a line feed is no line end's partner.
  const char first = bytes[from];
  if (first == '\0' || first == kEndOfFileMark || first == '\n' ||
      (first == needle.start.front() && NeedleAt(bytes, from, end, needle))) {
    return from;
  }
  std::size_t at = from + 1;
#if defined(__SSE2__)
  if (needle.probe.count > 0 && Allows(ScanWidth::kSse2)) {
#if defined(CARTRIX_HAS_AVX2_SCAN)
    if (Allows(ScanWidth::kAvx512Vbmi)) {
      if (const std::size_t stop = ScanAvx512Vbmi(bytes, at, end, needle); stop != end) {
        return stop;
      }
    } else if (Allows(ScanWidth::kAvx512)) {
      if (const std::size_t stop = ScanAvx512(bytes, at, end, needle); stop != end) return stop;
    } else if (Allows(ScanWidth::kAvx2)) {
      if (const std::size_t stop = ScanAvx2(bytes, at, end, needle); stop != end) return stop;
    }
#endif
    if (const std::size_t stop = ScanSse2(bytes, at, end, needle); stop != end) return stop;
  }
#endif
  for (; at < end; ++at) {
    if (StopsAt(bytes, at, end, needle)) return at;
  }
  return end;
}

}  // namespace cartrix::host
