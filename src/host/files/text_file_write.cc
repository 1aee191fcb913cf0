// Writing to a Write or Append channel: template-filled lines go straight
// into the channel's buffer, and the host is handed whole lines only: the
// buffer goes out when the next line does not fit (or when it holds its most
// lines), and a line longer than the buffer goes out in one write of its own.
// So a run that ends at any moment, by a kill or a crash, leaves whole lines
// in its files. A Write file's old content is cut off right before the first
// write reaches the host, or at the close when nothing was written, so its
// old lines never follow new ones. A write the host refuses or takes only in
// part cuts the file back to the end of the last line the host took whole,
// then closes and drops the channel, losing its pending bytes. An Append file
// whose last line lacks its line end gets CR LF before the first new line.
#include <algorithm>
#include <cstring>
#include <memory>

#include "host/ending/failure.h"
#include "host/files/file_failures.h"
#include "host/files/text_channel.h"
#include "host/files/text_file.h"

namespace cartrix::host {

void TextFiles::Put(Channel& channel, std::string_view line) {
  if (line.size() > blockSize_ - channel.fill) {
    WritePending(channel);
    if (line.size() > blockSize_) {
      WriteOut(channel, line);
      return;
    }
  }
  std::memcpy(channel.buffer + channel.fill, line.data(), line.size());
  channel.fill += line.size();
  channel.lineEnds[channel.lineCount++] = static_cast<std::uint32_t>(channel.fill);
  if (channel.fill == blockSize_ || channel.lineCount == mostBufferedLines_) {
    WritePending(channel);
  }
}

void TextFiles::WritePending(Channel& channel) {
  if (channel.fill == 0) return;
  WriteOut(channel, std::string_view(channel.buffer, channel.fill));
  channel.lineCount = 0;
  channel.fill = 0;
}

void TextFiles::WriteOut(Channel& channel, std::string_view lines) {
  if (channel.cutPending) [[unlikely]] {
    CutOldContent(channel, lines.size());
  }
  std::size_t written = 0;
  const HostError error = platform_.Write(channel.handle, lines.data(), lines.size(), &written);
  if (error != HostError::kNone) {
    DropTorn(channel, written, FileFailure(FileCall::kWrite, error));
  }
  if (written < lines.size()) DropTorn(channel, written, kDiskFull);
  channel.flushed += lines.size();
}

void TextFiles::DropTorn(Channel& channel, std::size_t taken, int failure) {
  // The lines of the buffer the host took whole stay; before them, the
  // lines written before. A line written on its own is listed nowhere: it
  // goes whole or not at all.
  std::uint64_t keep = channel.flushed;
  for (std::size_t i = channel.lineCount; i > 0; --i) {
    if (channel.lineEnds[i - 1] <= taken) {
      keep = channel.flushed + channel.lineEnds[i - 1];
      break;
    }
  }
  // What lies behind is a piece of a line, or old content that the write
  // was to go over: cut it off. When the host took nothing since the channel
  // began, the file stays as it was. A refusal of the cut leaves the file as
  // the failed write left it; the write's failure is the one reported.
  if (std::max(channel.flushed + taken, channel.oldEnd) > keep) {
    std::uint64_t position = 0;
    if (platform_.Seek(channel.handle, static_cast<std::int64_t>(keep), false, &position) ==
        HostError::kNone) {
      platform_.CutAtPosition(channel.handle);
    }
  }
  Drop(channel, failure);
}

// A Write channel has not moved its file position yet: the cut is at 0.
// One that writes over the old content cuts only what the coming bytes
// would leave of it.
void TextFiles::CutOldContent(Channel& channel, std::size_t coming) {
  if (!channel.cutPending) return;
  channel.cutPending = false;
  if (channel.overwrites && coming >= channel.oldEnd) return;
  channel.oldEnd = 0;
  const HostError error = platform_.CutAtPosition(channel.handle);
  if (error != HostError::kNone) Drop(channel, FileFailure(FileCall::kWrite, error));
}

namespace {

// Lines up to this long are made on the stack when they are made on their own.
constexpr std::size_t kShortLine = 512;

// Copies a short text with a few fixed-size moves that stay inside both the
// source and the copy, which is cheaper than a loop or a call for the number
// texts and labels of records; longer texts go by memcpy.
// Moves the first and the last count bytes of size (count <= size <= 2 x
// count): the two moves cover all of them.
template <std::size_t count>
void CopyEnds(char* out, const char* from, std::size_t size) {
  char head[count];
  char tail[count];
  std::memcpy(head, from, count);
  std::memcpy(tail, from + size - count, count);
  std::memcpy(out, head, count);
  std::memcpy(out + size - count, tail, count);
}

char* CopyText(char* out, std::string_view text) {
  const char* const from = text.data();
  const std::size_t size = text.size();
  if (size >= 8) {
    if (size <= 16) {
      CopyEnds<8>(out, from, size);
    } else if (size <= 32) {
      CopyEnds<16>(out, from, size);
    } else if (size <= 64) {
      CopyEnds<32>(out, from, size);
    } else {
      std::memcpy(out, from, size);
    }
  } else if (size >= 4) {
    CopyEnds<4>(out, from, size);
  } else if (size > 0) {
    const char first = from[0];
    const char middle = from[size / 2];
    const char last = from[size - 1];
    out[0] = first;
    out[size / 2] = middle;
    out[size - 1] = last;
  }
  return out + size;
}

// Each "&" of the template is a place for the next item. The text before a
// place is written, then the item; after the last place the template's rest.
// An item that finds no place left starts the template again on the same
// line; when the items run out, the line ends at the next place. Then CR LF.
// The line goes to out, which has room for it; gives the end of the line.
char* FillLine(char* out, std::string_view templ, std::initializer_list<std::string_view> items) {
  const char* const begin = templ.data();
  const char* const end = begin + templ.size();
  const char* at = begin;  // where the template's next piece begins
  // Writes the template from at up to the next place or its end; true when a
  // place ended the piece.
  const auto piece = [&] {
    for (; at != end; ++at) {
      if (*at == '&') {
        ++at;
        return true;
      }
      *out++ = *at;
    }
    return false;
  };
  bool place = piece();
  for (auto item = items.begin(); item != items.end(); ++item) {
    if (!place && item != items.begin()) {
      at = begin;
      place = piece();
    }
    out = CopyText(out, *item);
    place = piece();
  }
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

}  // namespace

char* TextFiles::LineRoom(int channel, std::size_t longest) {
  Channel& open = Require(channel);
  if (open.mode == ChannelMode::kRead) Fail(kBadFileMode);
  if (open.lineOpen) [[unlikely]] {
    open.lineOpen = false;
    Put(open, "\r\n");
  }
  // The room FillTemplate asks for such a line: the template twice, the item
  // and the line end.
  if (longest + 4 > blockSize_ - open.fill) [[unlikely]] return nullptr;
  return open.buffer + open.fill;
}

void TextFiles::EndLine(int channel, char* end) {
  Channel& open = Require(channel);
  *end++ = '\r';
  *end++ = '\n';
  open.fill = static_cast<std::size_t>(end - open.buffer);
  open.lineEnds[open.lineCount++] = static_cast<std::uint32_t>(open.fill);
  if (open.fill == blockSize_ || open.lineCount == mostBufferedLines_) WritePending(open);
}

void TextFiles::FillTemplate(int channel, std::string_view templ,
                             std::initializer_list<std::string_view> items) {
  // A line that is one item as it stands, as a copied record is, needs no
  // walk of its template.
  if (templ == "&" && items.size() == 1) {
    const std::string_view line = *items.begin();
    if (char* const out = LineRoom(channel, line.size())) {
      EndLine(channel, CopyText(out, line));
      return;
    }
  }
  Channel& open = Require(channel);
  if (open.mode == ChannelMode::kRead) Fail(kBadFileMode);
  if (open.lineOpen) [[unlikely]] {
    open.lineOpen = false;
    Put(open, "\r\n");
  }
  // The longest the line can be: the template once for each item and once
  // more, every item, and the line end.
  std::size_t longest = templ.size() * (items.size() + 1) + 2;
  for (std::string_view item : items) longest += item.size();
  if (longest > blockSize_ - open.fill) [[unlikely]] {
    // The buffer's lines go out first; a line that may be longer than a
    // whole buffer is made on its own and goes out in one write.
    WritePending(open);
    if (longest > blockSize_) {
      char shortLine[kShortLine];
      std::unique_ptr<char[]> longLine;
      char* line = shortLine;
      if (longest > sizeof shortLine) {
        longLine.reset(new char[longest]);
        line = longLine.get();
      }
      Put(open,
          std::string_view(line, static_cast<std::size_t>(FillLine(line, templ, items) - line)));
      return;
    }
  }
  // The usual record: straight into the buffer.
  char* const start = open.buffer + open.fill;
  open.fill += static_cast<std::size_t>(FillLine(start, templ, items) - start);
  open.lineEnds[open.lineCount++] = static_cast<std::uint32_t>(open.fill);
  if (open.fill == blockSize_ || open.lineCount == mostBufferedLines_) WritePending(open);
}

std::uint64_t TextFiles::Flush(int channel) {
  Channel& open = Require(channel);
  if (open.mode == ChannelMode::kRead) Fail(kBadFileMode);
  WritePending(open);
  CutOldContent(open);
  return open.flushed - open.start;
}

}  // namespace cartrix::host
