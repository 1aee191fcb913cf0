// The buffer scan: 64 bytes a step with AVX2 where the processor has it, 16
// with SSE2 (every x86-64 processor has that), a byte a step elsewhere. A
// step tests three things at once: a NUL, a line feed not behind a carriage
// return, and the needle's first and last bytes in their places; only the
// hits are looked at closely.
#include "host/line_scan.h"

#include <bit>
#include <cstdint>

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
  if (byte == '\0' || (byte == '\n' && bytes[at - 1] != '\r')) return true;
  return NeedleAt(bytes, at, end, needle);
}

// The byte a step tests besides the needle's first: where it stands from the
// first, and the one or two values it may have (the second repeats the first
// when there is one). That is each tail's third byte, or the start's last byte
// when a tail is shorter or the tails' third bytes take more than two values.
struct Probe {
  std::size_t offset;
  char one;
  char other;
};

Probe ProbeOf(const Needle& needle) {
  constexpr std::size_t kTailByte = 2;
  const Probe plain{needle.start.size() - 1, needle.start.back(), needle.start.back()};
  if (needle.tails.empty()) return plain;
  Probe probe{needle.start.size() + kTailByte, 0, 0};
  std::size_t values = 0;
  for (std::string_view tail : needle.tails) {
    if (tail.size() <= kTailByte) return plain;
    const char byte = tail[kTailByte];
    if (values > 0 && (byte == probe.one || byte == probe.other)) continue;
    if (values == 2) return plain;
    (values++ == 0 ? probe.one : probe.other) = byte;
    if (values == 1) probe.other = byte;
  }
  return probe;
}

// Hands each hit of a step's mask, in order, to the close look; the position
// of the first that stops the scan, or end when none does.
inline std::size_t FirstStop(std::uint64_t hits, std::size_t at, const char* bytes, std::size_t end,
                             const Needle& needle) {
  while (hits != 0) {
    const std::size_t hit = at + static_cast<std::size_t>(std::countr_zero(hits));
    if (StopsAt(bytes, hit, end, needle)) return hit;
    hits &= hits - 1;
  }
  return end;
}

#if defined(__SSE2__)
// The steps of 16 bytes from at on, while a whole step and the needle's last
// byte behind it lie before end; at >= 1. Gives the stop, or end with at
// moved past the steps taken.
std::size_t ScanSse2(const char* bytes, std::size_t& from, std::size_t end, const Needle& needle,
                     const Probe& probe) {
  const std::size_t offset = probe.offset;
  const __m128i first = _mm_set1_epi8(needle.start.front());
  const __m128i one = _mm_set1_epi8(probe.one);
  const __m128i other = _mm_set1_epi8(probe.other);
  const __m128i nul = _mm_setzero_si128();
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  std::size_t at = from;
  for (; end - at >= 16 + offset; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1));
    const __m128i ahead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + offset));
    const __m128i probed = _mm_or_si128(_mm_cmpeq_epi8(ahead, one), _mm_cmpeq_epi8(ahead, other));
    const __m128i needleHit = _mm_and_si128(_mm_cmpeq_epi8(here, first), probed);
    const __m128i bareLineFeed =
        _mm_andnot_si128(_mm_cmpeq_epi8(before, carriageReturn), _mm_cmpeq_epi8(here, lineFeed));
    const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(needleHit, bareLineFeed), _mm_cmpeq_epi8(here, nul))));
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
// The same test on 32 bytes a half step, two halves a step.
struct Avx2Probe {
  __m256i first, one, other, nul, lineFeed, carriageReturn;
};

__attribute__((target("avx2"))) inline std::uint32_t HitsAvx2(const char* bytes, std::size_t at,
                                                              std::size_t offset,
                                                              const Avx2Probe& v) {
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at - 1));
  const __m256i ahead = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + offset));
  const __m256i probed =
      _mm256_or_si256(_mm256_cmpeq_epi8(ahead, v.one), _mm256_cmpeq_epi8(ahead, v.other));
  const __m256i needleHit = _mm256_and_si256(_mm256_cmpeq_epi8(here, v.first), probed);
  const __m256i bareLineFeed = _mm256_andnot_si256(_mm256_cmpeq_epi8(before, v.carriageReturn),
                                                   _mm256_cmpeq_epi8(here, v.lineFeed));
  const __m256i nul = _mm256_cmpeq_epi8(here, v.nul);
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(needleHit, bareLineFeed), nul)));
}

__attribute__((target("avx2"))) std::size_t ScanAvx2(const char* bytes, std::size_t& from,
                                                     std::size_t end, const Needle& needle,
                                                     const Probe& probe) {
  const Avx2Probe v{_mm256_set1_epi8(needle.start.front()),
                    _mm256_set1_epi8(probe.one),
                    _mm256_set1_epi8(probe.other),
                    _mm256_setzero_si256(),
                    _mm256_set1_epi8('\n'),
                    _mm256_set1_epi8('\r')};
  const std::size_t offset = probe.offset;
  std::size_t at = from;
  for (; end - at >= 64 + offset; at += 64) {
    const std::uint64_t hits =
        HitsAvx2(bytes, at, offset, v) |
        (static_cast<std::uint64_t>(HitsAvx2(bytes, at + 32, offset, v)) << 32);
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

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

std::size_t FindLineByte(const char* bytes, std::size_t from, std::size_t end) {
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  for (; end - at >= 16; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(here, carriageReturn), _mm_cmpeq_epi8(here, lineFeed)),
        _mm_cmpeq_epi8(here, nul))));
    if (hits != 0) return at + static_cast<std::size_t>(std::countr_zero(hits));
  }
#endif
  for (; at < end; ++at) {
    const char byte = bytes[at];
    if (byte == '\r' || byte == '\n' || byte == '\0') return at;
  }
  return end;
}

std::size_t FindLineStop(const char* bytes, std::size_t from, std::size_t end,
                         const Needle& needle) {
  if (from >= end) return end;
  // At the start of a line even a line feed is no line end's partner.
  if (bytes[from] == '\0' || bytes[from] == '\n' || NeedleAt(bytes, from, end, needle)) {
    return from;
  }
  std::size_t at = from + 1;
#if defined(__SSE2__)
  const Probe probe = ProbeOf(needle);
#if defined(CARTRIX_HAS_AVX2_SCAN)
  if (HasAvx2()) {
    if (const std::size_t stop = ScanAvx2(bytes, at, end, needle, probe); stop != end) return stop;
  }
#endif
  if (const std::size_t stop = ScanSse2(bytes, at, end, needle, probe); stop != end) return stop;
#endif
  for (; at < end; ++at) {
    if (StopsAt(bytes, at, end, needle)) return at;
  }
  return end;
}

}  // namespace cartrix::host
