// Reading from a Read channel: blocks from the host, the end of input at the
// end of the file or at an end-of-file mark, and the line rules of ReadLine.
//
// The buffer is searched for the few bytes that matter (CR, LF, NUL) in one
// vector scan, and the ordinary bytes between them are copied as one run, so
// a line costs a search and one copy rather than a test per byte. A block is
// cut short at its first end-of-file mark: the bytes up to the mark are the
// last the channel ever gives.
#include <cstring>
#include <new>

#include "host/failure.h"
#include "host/file_failures.h"
#include "host/line_scan.h"
#include "host/text_channel.h"
#include "host/text_file.h"

namespace cartrix::host {
namespace {

constexpr char kEndOfFileMark = '\x1A';

// Adds bytes to the line, which may not grow beyond the longest line.
void Take(std::string& line, const char* bytes, std::size_t count) {
  if (line.size() + count > TextFiles::kLongestLine) Fail(kIllegalFunctionCall);
  try {
    line.append(bytes, count);
  } catch (const std::bad_alloc&) {
    Fail(kOutOfStringSpace);
  }
}

// Where byte stands in buffer between from and fill; fill when it does not.
std::size_t Search(const char* buffer, std::size_t from, std::size_t fill, char byte) {
  const void* at = std::memchr(buffer + from, byte, fill - from);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer) : fill;
}

}  // namespace

bool TextFiles::HasNextByte(Channel& channel) {
  if (channel.position < channel.fill) return true;
  if (channel.lastBlock) return false;
  std::size_t got = 0;
  const HostError error = platform_.Read(channel.handle, channel.buffer.get(), blockSize_, &got);
  if (error != HostError::kNone) Fail(FileFailure(FileCall::kRead, error));
  const std::size_t mark = Search(channel.buffer.get(), 0, got, kEndOfFileMark);
  channel.lastBlock = mark < got || got == 0;
  channel.fill = mark;
  channel.position = 0;
  return mark != 0;
}

bool TextFiles::AtEndOfInput(int channel) {
  Channel& open = Require(channel);
  if (open.mode != ChannelMode::kRead) Fail(kBadFileMode);
  return !HasNextByte(open);
}

// CR ends the line and takes an LF right behind it along. LF belongs to the
// line, and so does a CR right behind an LF. NUL is dropped. The end of input
// ends the last line.
void TextFiles::ReadLine(int channel, std::string& line) {
  Channel& open = Require(channel);
  if (open.mode != ChannelMode::kRead || !HasNextByte(open)) Fail(kInputPastEndOfFile);
  line.clear();
  bool afterLineFeed = false;
  while (HasNextByte(open)) {
    const std::size_t stop = FindLineByte(open.buffer.get(), open.position, open.fill);
    if (stop > open.position) {
      Take(line, open.buffer.get() + open.position, stop - open.position);
      open.position = stop;
      afterLineFeed = false;
      continue;
    }
    const char byte = open.buffer[open.position++];
    if (byte == '\n') {
      Take(line, &byte, 1);
      afterLineFeed = true;
    } else if (byte == '\0') {
      afterLineFeed = false;
    } else if (afterLineFeed) {
      Take(line, &byte, 1);
      afterLineFeed = false;
    } else {
      if (HasNextByte(open) && open.buffer[open.position] == '\n') ++open.position;
      return;
    }
  }
}

// Between position and the stop of FindLineStop there is no NUL and every LF
// follows a CR, so every CR there ends a line and takes the LF behind it
// along. The lines before the stop's line go by; so does the check for lines
// that are too long, where the stretch is long enough to hold one.
void TextFiles::SkipLinesWithout(int channel, const Needle& needle) {
  Channel& open = Require(channel);
  if (open.mode != ChannelMode::kRead || !HasNextByte(open)) return;
  const char* bytes = open.buffer.get();
  const std::size_t from = open.position;
  const std::size_t stop = FindLineStop(bytes, from, open.fill, needle);
  // A CR in the block's last byte may have its LF in the next block: that
  // line is left to ReadLine.
  const std::size_t searched = stop < open.fill ? stop : open.fill - 1;
  std::size_t lineStart = from;
  // No line end before the stop: the stop lies in the first line.
  std::size_t skipped = std::memchr(bytes + from, '\r', searched - from) ? searched - from : 0;
  while (skipped > 0) {
    std::size_t at = from + skipped;
    while (at > from && bytes[at - 1] != '\r') --at;
    if (at == from) break;
    --at;  // the CR
    // A line too long for ReadLine needs a stretch of 32,767 bytes without CR;
    // every such stretch covers one of these pieces whole.
    constexpr std::size_t kPiece = kLongestLine / 2;
    bool mayHoldLongLine = false;
    for (std::size_t piece = from; piece + kPiece <= at && !mayHoldLongLine; piece += kPiece) {
      mayHoldLongLine = std::memchr(bytes + piece, '\r', kPiece) == nullptr;
    }
    if (!mayHoldLongLine) {
      lineStart = at + 1;
      if (bytes[lineStart] == '\n') ++lineStart;
      break;
    }
    skipped = at - from;  // skip less, up to an earlier line end
  }
  open.position = lineStart;
}

}  // namespace cartrix::host
