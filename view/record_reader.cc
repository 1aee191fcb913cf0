// Reading plans and the line splitting between two offsets.
#include "record_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cartrix::view {

namespace {

// Decides which bytes of a growing file a reader still needs and splits them into lines.
// PlanReading finds the last line end below the limit, hashes the head and compares both with the
// reader's old position, so that it either continues there or restarts. ForEachLineBetween then
// takes the range from plan.from to plan.next.end, and ReadUnendedLine the rest up to plan.limit.
// The functions keep no state between calls; a reader carries its position on by keeping
// plan.next.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads exactly size bytes at offset, or fails.
bool ReadExactly(const SharedFile& file, std::uint64_t offset, char* buffer, std::size_t size) {
  while (size > 0) {
    const long long got = file.ReadAt(offset, buffer, size);
    // Zero means that the file ends before the wanted bytes, for example after it was cut, and
    // counts as failure like a read error.
    if (got <= 0) return false;
    offset += static_cast<std::uint64_t>(got);
    buffer += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// FNV-1a over the first length bytes, as hexadecimal text.
bool HeadHash(const SharedFile& file, std::uint64_t length, std::string& head) {
  char bytes[kHeadBytes];
  const auto size = static_cast<std::size_t>(std::min(length, kHeadBytes));
  if (!ReadExactly(file, 0, bytes, size)) return false;
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  head.assign(16, '0');
  // Digits are filled in from the right, the lowest four bits first, so a small hash keeps its
  // leading zeros and the text is 16 long.
  for (int i = 15; i >= 0; --i, hash >>= 4) head[static_cast<std::size_t>(i)] = kHex[hash & 15];
  return true;
}

// The offset just after the last LF before limit, or 0 when there is none.
bool LastLineEnd(const SharedFile& file, std::uint64_t limit, std::uint64_t& end) {
  char block[kBlock];
  std::uint64_t stop = limit;
  while (stop > 0) {
    // Blocks are taken from the back, so a long file costs little when its last line is short.
    // With limit 150000 the starts are 84464, 18928 and 0.
    const std::uint64_t start = stop > kBlock ? stop - kBlock : 0;
    const auto size = static_cast<std::size_t>(stop - start);
    if (!ReadExactly(file, start, block, size)) return false;
    for (std::size_t i = size; i > 0; --i) {
      if (block[i - 1] == '\n') {
        end = start + i;
        return true;
      }
    }
    stop = start;
  }
  end = 0;
  return true;
}

// Whether the byte before offset is a line end (or offset is the start).
bool AtLineStart(const SharedFile& file, std::uint64_t offset) {
  if (offset == 0) return true;
  char byte = 0;
  return ReadExactly(file, offset - 1, &byte, 1) && byte == '\n';
}

}  // namespace

bool PlanReading(const SharedFile& file, std::uint64_t limit, const ReadPosition& known,
                 ReadPlan& plan) {
  plan = ReadPlan();
  plan.limit = std::min(limit, file.Size());
  plan.next.identity = file.Identity();
  if (!LastLineEnd(file, plan.limit, plan.next.end)) return false;
  if (!HeadHash(file, plan.next.end, plan.next.head)) return false;
  // Continuing needs the same file, no fewer whole lines than before and a position at a line
  // start. If one of these fails, the plan keeps its defaults: restart, from byte 0.
  if (!known.identity.empty() && known.identity == plan.next.identity &&
      known.end <= plan.next.end && AtLineStart(file, known.end)) {
    std::string head;
    // The hash is taken over the old length, not the new one: a file grown from 100 to 200 bytes
    // has a new next.head, yet its first 100 bytes must still give known.head.
    if (!HeadHash(file, known.end, head)) return false;
    if (head == known.head) {
      plan.restart = false;
      plan.from = known.end;
    }
  }
  return true;
}

bool ForEachLineBetween(const SharedFile& file, std::uint64_t from, std::uint64_t end,
                        const std::function<void(std::string_view line)>& onLine) {
  std::vector<char> buffer(kBlock);
  std::size_t held = 0;  // bytes of a line begun in an earlier block
  bool skipping = false;  // in a line longer than kLongestLine
  std::uint64_t at = from;
  bool first = from == 0;
  while (at < end) {
    // The held bytes stay in front and a full block must fit behind them, so the buffer grows with
    // a long line.
    if (buffer.size() - held < kBlock) buffer.resize(held + kBlock);
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, end - at));
    if (!ReadExactly(file, at, buffer.data() + held, want)) return false;
    at += want;
    const char* const start = buffer.data();
    const char* const stop = start + held + want;
    const char* line = start;
    if (first && std::string_view(start, static_cast<std::size_t>(stop - start))
                     .starts_with(kByteOrderMark)) {
      line += kByteOrderMark.size();
    }
    first = false;
    for (;;) {
      const auto* feed =
          static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(stop - line)));
      if (feed == nullptr) break;
      // The line feed that ends a passed-over line only ends the skipping; its last piece is not
      // handed on.
      if (!skipping) {
        const char* lineEnd = feed;
        if (lineEnd > line && lineEnd[-1] == '\r') --lineEnd;
        // The view points into the buffer, which the next block overwrites, so onLine must copy
        // what it wants to keep.
        onLine(std::string_view(line, static_cast<std::size_t>(lineEnd - line)));
      }
      skipping = false;
      line = feed + 1;
    }
    held = static_cast<std::size_t>(stop - line);
    if (held > kLongestLine) {
      skipping = true;
      held = 0;
    } else if (line != start) {
      // The begun line moves to the front so that the next block joins on to it. Source and target
      // may overlap, which memcpy does not allow.
      std::memmove(buffer.data(), line, held);
    }
  }
  return true;
}

bool ReadUnendedLine(const SharedFile& file, std::uint64_t end, std::uint64_t limit,
                     std::string& line) {
  line.clear();
  if (limit <= end || limit - end > kLongestLine) return true;
  line.resize(static_cast<std::size_t>(limit - end));
  if (!ReadExactly(file, end, line.data(), line.size())) return false;
  if (end == 0 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
  // The CR may be the first half of a CR LF whose LF is not written yet.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace cartrix::view
