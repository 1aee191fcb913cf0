// The growing log's line reading. The pending line is taken from the buffer
// into its own text as far as the buffer goes, so that a block may be read
// behind it without keeping it; a CR is taken only once the byte after it is
// there.
#include "host/files/log_tail.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/ending/failure.h"
#include "host/ending/run_ending.h"
#include "host/files/file_failures.h"
#include "host/files/line_scan.h"
#include "host/files/text_file.h"

namespace cartrix::host {

LogTail::LogTail(Platform& platform, FileHandle handle, std::uint64_t offset)
    : platform_(platform),
      handle_(handle),
      buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)),
      base_(offset - std::min<std::uint64_t>(offset, kKeptBefore)),
      next_(offset),
      before_(std::make_unique_for_overwrite<char[]>(kKeptBefore)) {
  pending_.reserve(TextFiles::kLongestLine);
}

LogTail::Step LogTail::Next(std::string& line) {
  if (ended_) return Step::kEnded;
  // The bytes before the start are read first, for the fingerprint.
  while (fill_ < next_ - base_ && base_ + scan_ < next_) {
    if (waiting_ || !ReadMore()) {
      waiting_ = true;
      return Step::kWaiting;
    }
  }
  if (base_ + scan_ < next_) scan_ = static_cast<std::size_t>(next_ - base_);
  const char* bytes = buffer_.get();
  for (;;) {
    std::size_t p = scan_;
    while (p < fill_) {
      const std::size_t stop = FindLineByte(bytes, p, fill_);
      if (stop > p) {
        if (pending_.size() + (stop - p) > TextFiles::kLongestLine) Fail(kIllegalFunctionCall);
        pending_.append(bytes + p, stop - p);
        afterLineFeed_ = false;
        anyByte_ = true;
        p = stop;
        if (p == fill_) break;
      }
      const char byte = bytes[p];
      std::uint64_t end;
      if (byte == kEndOfFileMark) {
        ended_ = true;
        if (!anyByte_) {
          scan_ = p;
          return Step::kEnded;
        }
        end = base_ + p;  // the line before the mark is whole; the mark stays
      } else if (byte == '\r' && !afterLineFeed_) {
        if (p + 1 == fill_) break;  // the byte after the CR is not known yet
        end = base_ + p + (bytes[p + 1] == '\n' ? 2 : 1);
      } else {
        // An LF, a CR right after one, or a NUL (dropped).
        if (byte != '\0') {
          if (pending_.size() + 1 > TextFiles::kLongestLine) Fail(kIllegalFunctionCall);
          pending_.push_back(byte);
        }
        afterLineFeed_ = byte == '\n';
        anyByte_ = true;
        ++p;
        continue;
      }
      line.swap(pending_);
      pending_.clear();
      afterLineFeed_ = false;
      anyByte_ = false;
      beforeAside_ = false;
      lineStart_ = next_;
      lineEnd_ = end;
      next_ = end;
      scan_ = static_cast<std::size_t>(end - base_);
      return Step::kLine;
    }
    scan_ = p;
    if (waiting_ || !ReadMore()) {
      waiting_ = true;
      return Step::kWaiting;
    }
  }
}

bool LogTail::ReadMore() {
  // What to keep: from kKeptBefore before the pending line's start, unless
  // the line has grown too long for that; then from where its taking stands,
  // with the bytes before its start kept aside.
  const std::uint64_t scanned = base_ + scan_;
  std::uint64_t keep = next_ > kKeptBefore ? next_ - kKeptBefore : 0;
  keep = std::max(keep, base_);
  if (scanned - keep > kBlockSize) {
    if (!beforeAside_) {
      const std::string_view kept = BytesBeforeResumePoint();
      std::memcpy(before_.get(), kept.data(), kept.size());
      beforeCount_ = kept.size();
      beforeAside_ = true;
    }
    keep = scanned;
  }
  const auto from = static_cast<std::size_t>(keep - base_);
  std::memmove(buffer_.get(), buffer_.get() + from, fill_ - from);
  fill_ -= from;
  scan_ -= from;
  base_ = keep;
  if (!positioned_) {
    std::uint64_t at = 0;
    const HostError error =
        platform_.Seek(handle_, static_cast<std::int64_t>(base_ + fill_), false, &at);
    if (error != HostError::kNone) Fail(FileFailure(FileCall::kRead, error));
    positioned_ = true;
  }
  std::size_t got = 0;
  HostError error;
  while ((error = platform_.Read(handle_, buffer_.get() + fill_, kCapacity - fill_, &got)) ==
         HostError::kInterrupted) {
    if (const int signal = platform_.TakeBreakEvent(); signal != 0) throw BreakEnd{signal};
  }
  if (error != HostError::kNone) Fail(FileFailure(FileCall::kRead, error));
  fill_ += got;
  return got != 0;
}

std::string_view LogTail::BytesBeforeResumePoint() const {
  if (beforeAside_) return {before_.get(), beforeCount_};
  const auto end = static_cast<std::size_t>(next_ - base_);
  const std::size_t count = std::min<std::size_t>(end, kKeptBefore);
  return {buffer_.get() + end - count, count};
}

}  // namespace cartrix::host
