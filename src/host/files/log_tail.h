// Reading a log that may still be growing: the whole lines from a place in
// the file to the end of what is there, each with the place where it ends,
// by the same line rules as ReadLine. A line counts only once it is whole: a
// last line without CR waits, and so does one whose CR is the last byte there
// (an LF after it would belong to it). An end-of-file mark (1Ah) ends the log
// for good: the line before it is whole, and nothing after it is ever read.
// At the end of what is there the reader waits; Rearm makes it look at the
// file again, so a follower can poll without a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/platform.h"

namespace cartrix::host {

class LogTail {
 public:
  // What Next found.
  enum class Step {
    kLine,     // a whole line, given with its place
    kWaiting,  // no whole line in what is there yet
    kEnded,    // the end-of-file mark: the log ends for good
  };

  // Reads the open file from offset on, which must be the start of a line
  // (or the file's end-of-file mark). The handle stays the caller's.
  LogTail(Platform& platform, FileHandle handle, std::uint64_t offset);

  // Replaces line with the next whole line, as ReadLine gives it. A line that
  // holds, or a pending one that already holds, more than the longest line
  // ReadLine gives raises failure 5; a refused read its failure.
  Step Next(std::string& line);
  // After kWaiting, makes the next call read from the host again; at the end
  // of what is there Next reads nothing until then. Nothing after kEnded.
  void Rearm() { waiting_ = false; }

  // The place of the line Next gave last: its first byte and the place right
  // after its line end (the end-of-file mark for a line it ended).
  std::uint64_t lineStart() const { return lineStart_; }
  std::uint64_t lineEnd() const { return lineEnd_; }
  // Where the next line starts (at the mark once the log has ended).
  std::uint64_t resumePoint() const { return next_; }

  // The last bytes before the resume point, up to kKeptBefore of them (fewer
  // only where the file has fewer): kept for its fingerprint.
  std::string_view BytesBeforeResumePoint() const;
  static constexpr std::size_t kKeptBefore = 4096;

 private:
  // Reads more of the file behind what the buffer holds; false when the host
  // had no more. Keeps the bytes from kKeptBefore before the next line's
  // start, or, behind a pending line too long for that, those bytes aside.
  bool ReadMore();

  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kCapacity = 2 * kBlockSize + kKeptBefore;

  Platform& platform_;
  FileHandle handle_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t base_;      // the file place of buffer_[0]; at first the
                            // place kKeptBefore before the start
  std::size_t fill_ = 0;    // bytes held
  std::size_t scan_ = 0;    // the pending line is taken up to here
  std::uint64_t next_;      // the pending line's start
  bool positioned_ = false;  // the handle reads from behind the buffer
  // The pending line so far, and what its last bytes were.
  std::string pending_;
  bool afterLineFeed_ = false;
  bool anyByte_ = false;  // NULs included
  // The kKeptBefore bytes before next_, when the buffer no longer holds them.
  std::unique_ptr<char[]> before_;
  std::size_t beforeCount_ = 0;
  bool beforeAside_ = false;
  std::uint64_t lineStart_ = 0;
  std::uint64_t lineEnd_ = 0;
  bool waiting_ = false;  // the host had no more since the last Rearm
  bool ended_ = false;
};

}  // namespace cartrix::host
