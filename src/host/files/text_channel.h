// What an open channel of TextFiles holds: its mode, handle and shaped name,
// and one buffer that serves as the read buffer of a Read channel and as the
// write buffer of a Write or Append channel. A Read channel that is read
// ahead takes its blocks from the read-ahead's slots instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/files/read_ahead.h"
#include "host/files/text_file.h"

namespace cartrix::host {

struct TextFiles::Channel {
  int number;
  ChannelMode mode;
  FileHandle handle;
  std::string name;
  // One allocation: the list of line ends of Write and Append (see below),
  // then the buffer's bytes.
  std::unique_ptr<std::uint32_t[]> storage;
  char* buffer = nullptr;
  // Read: the bytes in the buffer, cut at an end-of-file mark once the reader
  // has reached it. Write and Append: the pending bytes.
  std::size_t fill = 0;
  // Read: the next byte to take.
  std::size_t position = 0;
  // Read: the buffer holds the last bytes the file gives (the host had no
  // more, or the reader reached an end-of-file mark and cut the block there),
  // so no host read follows. At end of input once position reaches fill.
  bool lastBlock = false;
  // Write: the file's old content is still to be cut off, which the first
  // write to the host or the close does.
  bool cutPending = false;
  // Write, kept between uses: the first write goes over the old content,
  // which ended at oldEnd, and the cut is made only where that write would
  // leave old bytes behind it (a cut is a trip to the server on some hosts).
  // The file then holds the old content or the start of the new one
  // whenever it is looked at, as with a cut at the first write.
  bool overwrites = false;
  std::uint64_t oldEnd = 0;

  // Write and Append: where in the file the channel began writing, and where
  // the buffer's first byte goes. The buffer holds whole lines only, so the
  // host takes whole lines: everything before that place ends a line. A write
  // that fails cuts the file back to the last whole line, so a torn line
  // never stays behind.
  std::uint64_t start = 0;
  std::uint64_t flushed = 0;
  // Write and Append: where each line in the buffer ends, in order; room for
  // the most lines a buffer holds.
  std::uint32_t* lineEnds = nullptr;
  std::size_t lineCount = 0;
  // Append: the file's last line has no line end yet; the first line written
  // gives it CR LF first, so that the two do not run together.
  bool lineOpen = false;

  // Read: the bytes being read, the buffer's or a read-ahead block's.
  const char* bytes = nullptr;
  // Read: where in the file the next host read starts.
  std::uint64_t offset = 0;
  // Read: the helpers that read the file ahead; nothing once they have given
  // their last block. From the start of a read-ahead on, the channel reads
  // with ReadAt.
  std::unique_ptr<ReadAhead> ahead;
  bool readsAt = false;
  // Read: the read-ahead block being read (nothing when the bytes are the
  // buffer's), and its first listed stop that may lie at or behind position.
  const ReadAhead::Block* listed = nullptr;
  std::size_t nextStop = 0;
  // Read: looked at before each block is taken.
  BlockWatch* watch = nullptr;
};

}  // namespace cartrix::host
