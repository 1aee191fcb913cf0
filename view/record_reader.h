// Incremental reading of map files that grow: a reader that has a file's
// records up to a line end at byte N reads only what came after it, and reads
// the file again from its start when it was rewritten (another file, or other
// bytes at its head).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "mapfile/map_record.h"
#include "shared_file.h"

namespace cartrix::view {

// Where a reader stands in a file: after the line end at byte end of the
// file with that identity, whose first bytes (up to kHeadBytes of them, and
// never past end) have the hash head.
struct ReadPosition {
  std::string identity;
  std::uint64_t end = 0;
  std::string head;
  bool operator==(const ReadPosition&) const = default;
};

inline constexpr std::uint64_t kHeadBytes = 4096;

// What the next reading covers.
struct ReadPlan {
  bool restart = true;     // from the file's start, the reader's records dropped
  std::uint64_t from = 0;  // the first byte read
  ReadPosition next;       // where the reader stands after it: the last line end
                           // at or before the limit
  std::uint64_t limit = 0; // bytes after next.end up to limit are an unended line
};

// Plans the reading of file's first limit bytes (all of it when limit is
// above its size) for a reader at known; known.identity empty means a
// reader that has nothing yet. False when the file cannot be read.
bool PlanReading(const SharedFile& file, std::uint64_t limit, const ReadPosition& known,
                 ReadPlan& plan);

// Calls onLine for each line between from and end (both at line starts, as a
// plan gives them), without its line end (LF, or CR LF). A UTF-8 byte order
// mark at the file's start is no part of the first line. Lines longer than
// kLongestLine are passed over. False when the file cannot be read.
inline constexpr std::size_t kLongestLine = 1 << 20;
bool ForEachLineBetween(const SharedFile& file, std::uint64_t from, std::uint64_t end,
                        const std::function<void(std::string_view line)>& onLine);

// The unended line between end and limit, without a CR at its end; empty when
// there is none or it is longer than kLongestLine. False when the file cannot
// be read.
bool ReadUnendedLine(const SharedFile& file, std::uint64_t end, std::uint64_t limit,
                     std::string& line);

}  // namespace cartrix::view
