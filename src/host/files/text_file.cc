// Opening and closing channels: the number and name checks, the host's open
// and create sequence for each mode, the write position of an Append file,
// and closing one channel or all of them.
#include "host/files/text_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/ending/failure.h"
#include "host/files/file_failures.h"
#include "host/files/file_name.h"
#include "host/files/text_channel.h"

namespace cartrix::host {
namespace {

// An Append open looks for the end-of-file mark in this many last bytes.
constexpr std::uint64_t kAppendScan = kAppendLook - 1;

Access AccessOf(ChannelMode mode) {
  if (mode == ChannelMode::kRead) return Access::kReadOnly;
  if (mode == ChannelMode::kWrite) return Access::kWriteOnly;
  return Access::kReadWrite;
}

FileCall OpenCallOf(ChannelMode mode) {
  if (mode == ChannelMode::kRead) return FileCall::kOpenRead;
  if (mode == ChannelMode::kWrite) return FileCall::kOpenWrite;
  return FileCall::kOpenAppend;
}

}  // namespace

TextFiles::TextFiles(Platform& platform, std::size_t blockSize)
    : platform_(platform),
      blockSize_(std::max<std::size_t>(blockSize, 1)),
      // A line in the buffer takes at least its CR LF.
      mostBufferedLines_(std::min(blockSize_ / 2 + 1, kMostBufferedLines)) {}

TextFiles::~TextFiles() {
  for (const auto& channel : channels_) {
    if (channel) CloseHandle(*channel);
  }
  platform_.DropKept();
}

void TextFiles::KeepBetweenUses(int channel, bool shared) {
  if (channel < 1 || channel > kLastChannel) return;
  keptBetweenUses_.set(channel);
  sharedWhileKept_.set(channel, shared);
}

TextFiles::Channel& TextFiles::Require(int channel) const {
  if (channel < 1 || channel > kLastChannel || !channels_[channel]) Fail(kBadFileNameOrNumber);
  return *channels_[channel];
}

bool TextFiles::MayReadOnAnyThread(int channel) const {
  const Channel& open = Require(channel);
  return open.mode == ChannelMode::kRead && platform_.MayReadOnAnyThread(open.handle);
}

FileHandle TextFiles::HandleOf(int channel) const { return Require(channel).handle; }

std::string_view TextFiles::ChannelName(int channel) const {
  if (channel < 1 || channel > kLastChannel || !channels_[channel]) return {};
  return channels_[channel]->name;
}

void TextFiles::OpenChannel(std::string_view name, int channel, ChannelMode mode) {
  std::string shaped = ShapeFileName(name, platform_);
  if (channel < 1 || channel > kLastChannel) Fail(kBadFileNameOrNumber);
  if (channels_[channel]) Fail(kFileAlreadyOpen);
  if (mode != ChannelMode::kRead) {
    for (const auto& open : channels_) {
      if (open && open->name == shaped) Fail(kFileAlreadyOpen);
    }
  }
  const bool keep = keptBetweenUses_[channel] && platform_.KeepsHandles();
  const FileHandle handle = OpenHandle(
      shaped, mode, {keep && mode == ChannelMode::kWrite, keep && sharedWhileKept_[channel]});
  std::unique_ptr<Channel> made;
  try {
    made = std::make_unique<Channel>();
    // The list of line ends, then the buffer's bytes; the storage a closed
    // channel left is taken again.
    made->storage = spare_ ? std::move(spare_)
                           : std::make_unique_for_overwrite<std::uint32_t[]>(
                                 mostBufferedLines_ +
                                 (blockSize_ + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t));
  } catch (const std::bad_alloc&) {
    platform_.Close(handle);
    Fail(kOutOfMemory);
  }
  made->lineEnds = made->storage.get();
  made->buffer = reinterpret_cast<char*>(made->storage.get() + mostBufferedLines_);
  made->number = channel;
  made->mode = mode;
  made->handle = handle;
  made->name = std::move(shaped);
  made->cutPending = mode == ChannelMode::kWrite;
  if (mode == ChannelMode::kWrite && keep) {
    std::uint64_t position = 0;
    made->overwrites = platform_.Seek(handle, 0, true, &made->oldEnd) == HostError::kNone &&
                       platform_.Seek(handle, 0, false, &position) == HostError::kNone;
  }
  if (mode != ChannelMode::kRead) {
    bool lineOpen = false;
    if (mode == ChannelMode::kAppend) made->start = FindAppendPosition(handle, &lineOpen);
    made->flushed = made->start;
    made->lineOpen = lineOpen;
  }
  channels_[channel] = std::move(made);
}

FileHandle TextFiles::OpenHandle(const std::string& name, ChannelMode mode, OpenWay way) {
  const FileCall call = OpenCallOf(mode);
  const Access access = AccessOf(mode);
  FileHandle handle = -1;
  HostError error;
  while ((error = OpenFor(name, access, way, &handle)) == HostError::kInterrupted) {
    EndWaitByBreak();
  }
  if (error == HostError::kFileNotFound && mode != ChannelMode::kRead) {
    error = platform_.Create(name, &handle);
    if (error != HostError::kNone) Fail(FileFailure(call, error));
    error = platform_.Close(handle);
    if (error != HostError::kNone) Fail(FileFailure(FileCall::kClose, error));
    error = OpenFor(name, access, way, &handle);
  }
  if (error == HostError::kAccessDenied && mode == ChannelMode::kAppend) {
    // A file that may be written but not read cannot be appended to.
    error = platform_.Open(name, Access::kWriteOnly, &handle);
    if (error == HostError::kNone) {
      platform_.Close(handle);
      Fail(kPathFileAccessError);
    }
  }
  if (error != HostError::kNone) Fail(FileFailure(call, error));
  return handle;
}

// Widened, the file is opened for reading and writing first; a refusal of
// that (a file that may be written but not read, say) leaves the open with
// the mode's own access, so that what it gives is what that open gives. A
// missing file is missing whatever the access. Shared, the open for reading
// and writing is the host's shared one.
HostError TextFiles::OpenFor(const std::string& name, Access access, OpenWay way,
                             FileHandle* handle) {
  const auto openReadWrite = [&] {
    return way.shared ? platform_.OpenShared(name, handle)
                      : platform_.Open(name, Access::kReadWrite, handle);
  };
  if (access == Access::kReadWrite) return openReadWrite();
  if (way.widen) {
    const HostError error = openReadWrite();
    if (error == HostError::kNone || error == HostError::kFileNotFound ||
        error == HostError::kInterrupted) {
      return error;
    }
  }
  return platform_.Open(name, access, handle);
}

// Only the main flow opens channels and reads the handles whose reads may
// wait, so the event is taken here as at any step boundary. Where the host
// tells of no event after all, the call is made again.
void TextFiles::EndWaitByBreak() {
  if (const int signal = platform_.TakeBreakEvent(); signal != 0) throw BreakEnd{signal};
}

// Writing starts at the end of the file, or at the first end-of-file mark
// among its last 128 bytes, which the first written byte then overwrites.
// Nothing is cut off. Gives the write position, and whether the byte before
// it is a line's last byte other than LF (the line has no line end yet); the
// byte before the last 128 is read for that too. A refusal here closes the
// handle before raising.
std::uint64_t TextFiles::FindAppendPosition(FileHandle handle, bool* lineOpen) {
  const auto check = [&](HostError error) {
    if (error == HostError::kNone) return;
    platform_.Close(handle);
    Fail(FileFailure(FileCall::kRead, error));
  };
  *lineOpen = false;
  std::uint64_t size = 0;
  check(platform_.Seek(handle, 0, true, &size));
  if (size == 0) return 0;
  const std::uint64_t start = size > kAppendScan ? size - kAppendScan - 1 : 0;
  std::uint64_t position = 0;
  check(platform_.Seek(handle, static_cast<std::int64_t>(start), false, &position));
  char tail[kAppendScan + 1];
  std::size_t have = 0;
  const auto want = static_cast<std::size_t>(size - start);
  while (have < want) {
    std::size_t got = 0;
    check(platform_.Read(handle, tail + have, want - have, &got));
    if (got == 0) break;
    have += got;
  }
  const std::size_t at = AppendPointIn(std::string_view(tail, have), start == 0, lineOpen);
  position = start + at;
  if (at < have) {
    check(platform_.Seek(handle, static_cast<std::int64_t>(position), false, &position));
  }
  return position;
}

std::size_t AppendPointIn(std::string_view tail, bool wholeFile, bool* lineOpen) {
  const std::size_t scan = wholeFile ? 0 : 1;  // the byte before the last 128
  std::size_t at = tail.size();
  if (tail.size() > scan) {
    if (const void* mark = std::memchr(tail.data() + scan, kEndOfFileMark, tail.size() - scan)) {
      at = static_cast<std::size_t>(static_cast<const char*>(mark) - tail.data());
    }
  }
  *lineOpen = at > 0 && tail[at - 1] != '\n';
  return at;
}

void TextFiles::CloseChannel(int channel) {
  if (channel < 1 || channel > kLastChannel || !channels_[channel]) return;
  if (channels_[channel]->mode != ChannelMode::kRead) {
    WritePending(*channels_[channel]);
    CutOldContent(*channels_[channel]);
  }
  const std::unique_ptr<Channel> closing = std::move(channels_[channel]);
  const HostError error =
      CloseHandle(*closing, keptBetweenUses_[channel] && platform_.KeepsHandles());
  if (error != HostError::kNone) Fail(FileFailure(FileCall::kClose, error));
}

void TextFiles::CloseAll() {
  for (int channel = 1; channel <= kLastChannel; ++channel) CloseChannel(channel);
  platform_.DropKept();
}

HostError TextFiles::CloseHandle(Channel& channel, bool keep) {
  // The helpers may be reading the handle.
  channel.listed = nullptr;
  channel.ahead.reset();
  if (!spare_) spare_ = std::move(channel.storage);
  return keep ? platform_.Keep(channel.handle, channel.name) : platform_.Close(channel.handle);
}

void TextFiles::Drop(Channel& channel, int failure) {
  CloseHandle(channel);
  channels_[channel.number].reset();
  Fail(failure);
}

}  // namespace cartrix::host
