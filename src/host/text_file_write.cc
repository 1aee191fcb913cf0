// Writing to a Write or Append channel: template-filled lines go straight
// into the channel's buffer and full blocks go to the host. A Write file's
// blocks overwrite its old content, and whatever old content lies behind
// them is cut off when the channel closes (emptying the file first and
// writing it anew makes some file systems flush it to disk at the close). A
// write the host refuses or takes only in part closes and drops the channel,
// losing its pending bytes.
#include <algorithm>
#include <cstring>

#include "host/failure.h"
#include "host/file_failures.h"
#include "host/text_channel.h"
#include "host/text_file.h"

namespace cartrix::host {

void TextFiles::Put(Channel& channel, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t count = std::min(bytes.size(), blockSize_ - channel.fill);
    std::memcpy(channel.buffer.get() + channel.fill, bytes.data(), count);
    channel.fill += count;
    bytes.remove_prefix(count);
    if (channel.fill == blockSize_) WritePending(channel);
  }
}

void TextFiles::WritePending(Channel& channel) {
  if (channel.fill == 0) return;
  std::size_t written = 0;
  const HostError error =
      platform_.Write(channel.handle, channel.buffer.get(), channel.fill, &written);
  if (error != HostError::kNone) Drop(channel, FileFailure(FileCall::kWrite, error));
  if (written < channel.fill) Drop(channel, kDiskFull);
  channel.fill = 0;
}

void TextFiles::CutOldContent(Channel& channel) {
  if (!channel.cutPending) return;
  channel.cutPending = false;
  const HostError error = platform_.CutAtPosition(channel.handle);
  if (error != HostError::kNone) Drop(channel, FileFailure(FileCall::kWrite, error));
}

namespace {

// Each "&" of the template is a place for the next item. The text before a
// place is written, then the item; after the last place the template's rest.
// An item that finds no place left starts the template again on the same
// line; when the items run out, the line ends at the next place. Then CR LF.
template <typename EmitByte, typename EmitText>
void FillLine(std::string_view templ, std::initializer_list<std::string_view> items,
              EmitByte emitByte, EmitText emitText) {
  std::size_t at = 0;  // where the template's next piece begins
  // Writes the template from at up to the next place or its end; true when a
  // place ended the piece.
  const auto piece = [&] {
    while (at < templ.size()) {
      const char byte = templ[at++];
      if (byte == '&') return true;
      emitByte(byte);
    }
    return false;
  };
  bool place = piece();
  for (auto item = items.begin(); item != items.end(); ++item) {
    if (!place && item != items.begin()) {
      at = 0;
      place = piece();
    }
    emitText(*item);
    place = piece();
  }
  emitByte('\r');
  emitByte('\n');
}

}  // namespace

void TextFiles::FillTemplate(int channel, std::string_view templ,
                             std::initializer_list<std::string_view> items) {
  Channel& open = Require(channel);
  if (open.mode == ChannelMode::kRead) Fail(kBadFileMode);
  // The longest the line can be: the template once for each item and once
  // more, every item, and the line end.
  std::size_t longest = templ.size() * (items.size() + 1) + 2;
  for (std::string_view item : items) longest += item.size();
  if (longest <= blockSize_ - open.fill) {
    // The usual record: straight into the buffer, a short copy per piece.
    char* out = open.buffer.get() + open.fill;
    FillLine(
        templ, items, [&out](char byte) { *out++ = byte; },
        [&out](std::string_view bytes) {
          for (char byte : bytes) *out++ = byte;
        });
    open.fill = static_cast<std::size_t>(out - open.buffer.get());
    if (open.fill == blockSize_) WritePending(open);
    return;
  }
  FillLine(
      templ, items, [this, &open](char byte) { Put(open, std::string_view(&byte, 1)); },
      [this, &open](std::string_view bytes) { Put(open, bytes); });
}

}  // namespace cartrix::host
