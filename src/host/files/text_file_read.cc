// Reading from a Read channel: blocks from the host, the end of input at the
// end of the file or at an end-of-file mark, and the line rules of ReadLine.
//
// The buffer is searched for the few bytes that matter (CR, LF, NUL, 1Ah) in
// one vector scan, and the ordinary bytes between them are copied as one run,
// so a line costs a search and one copy rather than a test per byte. A block
// is not searched for its end-of-file mark when it comes in: the scans stop
// at a mark, and the reader, on reaching one, cuts the block there and ends
// the input, as if the block had ended at the mark.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "host/ending/failure.h"
#include "host/files/file_failures.h"
#include "host/files/line_scan.h"
#include "host/files/text_channel.h"
#include "host/files/text_file.h"

namespace cartrix::host {
namespace {

// Asks the processor to fetch the cache line of an address (which need not
// lie in the block: the hint never faults).
inline void Prefetch(const char* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  static_cast<void>(address);
#endif
}

// How long the reader waits for a block the helpers still read before it
// looks at the watch again.
constexpr std::chrono::milliseconds kBlockPatience{20};
// A read-ahead block holds this many of the channel's own blocks: the fewer
// blocks change hands, the less the helpers and the reader wake each other.
constexpr std::size_t kAheadBlocks = 8;

// Adds bytes to the line, which may not grow beyond the longest line.
void Take(std::string& line, const char* bytes, std::size_t count) {
  if (line.size() + count > TextFiles::kLongestLine) Fail(kIllegalFunctionCall);
  try {
    line.append(bytes, count);
  } catch (const std::bad_alloc&) {
    Fail(kOutOfStringSpace);
  }
}

}  // namespace

bool TextFiles::HasNextByte(Channel& channel) {
  if (channel.position == channel.fill) [[unlikely]] {
    if (channel.lastBlock || !TakeBlock(channel)) return false;
  }
  if (channel.bytes[channel.position] != kEndOfFileMark) return true;
  // The bytes before the mark were the last; nothing after it is ever read.
  channel.fill = channel.position;
  channel.lastBlock = true;
  return false;
}

bool TextFiles::TakeBlock(Channel& channel) {
  if (channel.watch != nullptr) channel.watch->Look();
  channel.position = 0;
  channel.fill = 0;
  channel.listed = nullptr;
  channel.nextStop = 0;
  if (channel.ahead && channel.ahead->Ended()) channel.ahead.reset();
  HostError error = HostError::kNone;
  if (channel.ahead) {
    const ReadAhead::Block* next;
    while ((next = channel.ahead->Next(kBlockPatience)) == nullptr) {
      if (channel.watch != nullptr) channel.watch->Look();
    }
    error = next->error;
    if (error == HostError::kNone && next->fill > 0) {
      channel.bytes = next->bytes;
      channel.listed = next;
      channel.fill = next->fill;
      channel.offset += next->fill;
      return true;
    }
    // The helpers met the end of the file; it may have grown since.
    if (error == HostError::kNone) channel.ahead.reset();
  }
  std::size_t got = 0;
  char* const buffer = channel.buffer;
  if (error == HostError::kNone) {
    while ((error = channel.readsAt ? platform_.ReadAt(channel.handle, channel.offset, buffer,
                                                       blockSize_, &got)
                                    : platform_.Read(channel.handle, buffer, blockSize_, &got)) ==
           HostError::kInterrupted) {
      EndWaitByBreak();
    }
  }
  // One place fails a refused read, a helper's or this thread's, so that the
  // report is the same whichever thread read.
  if (error != HostError::kNone) Fail(FileFailure(FileCall::kRead, error));
  channel.bytes = buffer;
  channel.fill = got;
  channel.offset += got;
  if (got == 0) channel.lastBlock = true;
  return got != 0;
}

bool TextFiles::StartReadAhead(int channel, const Needle& needle) {
  Channel& open = Require(channel);
  if (open.mode != ChannelMode::kRead || open.ahead || open.lastBlock ||
      !platform_.MayReadOnAnyThread(open.handle)) {
    return false;
  }
  open.ahead = ReadAhead::Start(platform_, open.handle, open.offset, blockSize_ * kAheadBlocks,
                                needle, ReadAhead::SuggestedHelpers());
  open.readsAt = open.ahead != nullptr;
  return open.readsAt;
}

void TextFiles::WatchBlocks(int channel, BlockWatch* watch) {
  // Also from a destructor, after the channel may have gone.
  if (channel >= 1 && channel <= kLastChannel && channels_[channel]) {
    channels_[channel]->watch = watch;
  }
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
  ReadLineOf(open, line);
}

bool TextFiles::NextLineWith(int channel, const Needle& needle, std::string& line) {
  Channel& open = Require(channel);
  if (open.mode != ChannelMode::kRead) Fail(kBadFileMode);
  if (!HasNextByte(open)) return false;
  SkipLinesOf(open, needle);
  if (!HasNextByte(open)) return false;
  ReadLineOf(open, line);
  return true;
}

void TextFiles::ReadLineOf(Channel& open, std::string& line) {
  // Most lines are ordinary bytes up to a CR in the same block. Where the
  // line is one that skipping stopped at, the helper that read the block has
  // found its first line byte already.
  const char* bytes = open.bytes;
  const StopLine* listed = ListedLine(open);
  const std::size_t stop = listed != nullptr && listed->start == open.position
                               ? std::min<std::size_t>(listed->lineByte, open.fill)
                               : FindLineByte(bytes, open.position, open.fill);
  if (stop < open.fill && bytes[stop] == '\r') [[likely]] {
    line.clear();
    Take(line, bytes + open.position, stop - open.position);
    open.position = stop + 1;
    if (open.position < open.fill ? bytes[open.position] == '\n'
                                  : HasNextByte(open) && open.bytes[open.position] == '\n') {
      ++open.position;
    }
    return;
  }
  line.clear();
  bool afterLineFeed = false;
  while (HasNextByte(open)) {
    const std::size_t next = FindLineByte(open.bytes, open.position, open.fill);
    if (next > open.position) {
      Take(line, open.bytes + open.position, next - open.position);
      open.position = next;
      afterLineFeed = false;
      continue;
    }
    const char byte = open.bytes[open.position++];
    if (byte == '\n') {
      Take(line, &byte, 1);
      afterLineFeed = true;
    } else if (byte == '\0') {
      afterLineFeed = false;
    } else if (afterLineFeed) {
      Take(line, &byte, 1);
      afterLineFeed = false;
    } else {
      if (HasNextByte(open) && open.bytes[open.position] == '\n') ++open.position;
      return;
    }
  }
}

// Between position and the stop of FindLineStop there is no NUL and no
// end-of-file mark, and every LF follows a CR, so every CR there ends a line
// and takes the LF behind it along. The lines before the stop's line go by;
// so does the check for lines that are too long, where the stretch is long
// enough to hold one.
void TextFiles::SkipLinesWithout(int channel, const Needle& needle) {
  Channel& open = Require(channel);
  if (open.mode != ChannelMode::kRead || !HasNextByte(open)) return;
  SkipLinesOf(open, needle);
}

void TextFiles::SkipLinesOf(Channel& open, const Needle& needle) {
  const char* bytes = open.bytes;
  const std::size_t from = open.position;
  const bool listed = open.listed != nullptr && open.ahead->Lists(needle);
  const std::size_t stop =
      listed ? ListedStop(open, needle) : FindLineStop(bytes, from, open.fill, needle);
  // A CR in the block's last byte may have its LF in the next block: that
  // line is left to ReadLine.
  const std::size_t searched = stop < open.fill ? stop : open.fill - 1;
  // The line end before the stop's line; none: the stop lies in the first line.
  // For a listed stop the helper found the last CR between the stop before
  // and this one; the position lies behind the stop before, so that CR is the
  // last one from the position too when it stands there, and there is none
  // from the position when it does not.
  std::size_t at;
  if (const StopLine* line = listed ? ListedLine(open) : nullptr; line != nullptr) {
    at = searched;
    if (line->start != StopLine::kNoStart) {
      const std::size_t end = bytes[line->start - 1] == '\n' ? line->start - 2 : line->start - 1;
      if (end >= from) at = end;
    }
  } else {
    at = FindLastCarriageReturn(bytes, from, searched);
  }
  for (std::size_t end = searched; at != end;
       end = at, at = FindLastCarriageReturn(bytes, from, end)) {
    // A line too long for ReadLine needs a stretch of 32,767 bytes without CR;
    // every such stretch covers one of these pieces whole.
    constexpr std::size_t kPiece = kLongestLine / 2;
    bool mayHoldLongLine = false;
    for (std::size_t piece = from; piece + kPiece <= at && !mayHoldLongLine; piece += kPiece) {
      mayHoldLongLine = std::memchr(bytes + piece, '\r', kPiece) == nullptr;
    }
    if (!mayHoldLongLine) {
      open.position = bytes[at + 1] == '\n' ? at + 2 : at + 1;
      return;
    }
    // Skip less, up to an earlier line end.
  }
}

// The listed stops are FindLineStop's answers over the whole block, so the
// first one at or behind position is its answer from position too. (The scan
// from position would also stop at a line feed there that follows a CR, which
// the list leaves out; but reading takes such a line feed along with its CR,
// so none stands at the start of a line.)
std::size_t TextFiles::ListedStop(Channel& channel, const Needle& needle) {
  const ReadAhead::Block& block = *channel.listed;
  const std::size_t from = channel.position;
  while (channel.nextStop < block.stopCount && block.stops[channel.nextStop] < from) {
    ++channel.nextStop;
  }
  if (channel.nextStop < block.stopCount) {
    // The helper that read the block holds its bytes in its own cache: the
    // line after this one is asked for now, so that it is here when its turn
    // comes, with the line end before it.
    if (channel.nextStop + 1 < block.stopCount) {
      const std::size_t next = block.stops[channel.nextStop + 1];
      const char* const ahead = channel.bytes + next;
      Prefetch(ahead - std::min<std::size_t>(next, 64));
      Prefetch(ahead);
      Prefetch(ahead + std::min<std::size_t>(channel.fill - next, 64));
    }
    return block.stops[channel.nextStop];
  }
  if (block.listedTo >= channel.fill) return channel.fill;
  return FindLineStop(channel.bytes, std::max(from, block.listedTo), channel.fill, needle);
}

const StopLine* TextFiles::ListedLine(const Channel& channel) {
  const ReadAhead::Block* block = channel.listed;
  if (block == nullptr || channel.nextStop >= block->stopCount ||
      block->stops[channel.nextStop] < channel.position) {
    return nullptr;
  }
  return &block->lines[channel.nextStop];
}

}  // namespace cartrix::host
