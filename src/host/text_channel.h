// What an open channel of TextFiles holds: its mode, handle and shaped name,
// and one buffer that serves as the read buffer of a Read channel and as the
// write buffer of a Write or Append channel.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host/text_file.h"

namespace cartrix::host {

struct TextFiles::Channel {
  int number;
  ChannelMode mode;
  FileHandle handle;
  std::string name;
  std::unique_ptr<char[]> buffer;
  // Read: the bytes in the buffer, cut at an end-of-file mark once the reader
  // has reached it. Write and Append: the pending bytes.
  std::size_t fill = 0;
  // Read: the next byte to take.
  std::size_t position = 0;
  // Read: the buffer holds the last bytes the file gives (the host had no
  // more, or the reader reached an end-of-file mark and cut the block there),
  // so no host read follows. At end of input once position reaches fill.
  bool lastBlock = false;
  // Write: the file's old content behind the written bytes is still to be
  // cut off, which closing the channel does.
  bool cutPending = false;
};

}  // namespace cartrix::host
