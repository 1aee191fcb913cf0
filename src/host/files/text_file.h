// Numbered channels over text files: opening by shaped 8.3 name in the modes
// Read, Write and Append, line reading with the run's line rules (CR ends a
// line, NUL is dropped, 1Ah ends the input), and template-filled line writing
// with CR LF line ends. Every failure is raised by number.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "host/files/line_scan.h"
#include "host/platform.h"

namespace cartrix::host {

struct StopLine;

enum class ChannelMode : int { kRead = 1, kWrite = 2, kAppend = 8 };

// Where an Append channel starts writing in a file that ends in the bytes
// tail: the whole file when wholeFile is set, else its last kAppendLook bytes.
// Gives the place in tail (its size when writing starts at the end), and
// whether the line before that place has no line end yet.
inline constexpr std::size_t kAppendLook = 129;
std::size_t AppendPointIn(std::string_view tail, bool wholeFile, bool* lineOpen);

class TextFiles {
 public:
  static constexpr int kLastChannel = 255;
  // Bytes a channel moves per host read or write. Any size gives the same
  // results; larger blocks mean fewer host calls.
  static constexpr std::size_t kBlockSize = 64 * 1024;
  // The longest line ReadLine returns; a longer one raises failure 5.
  static constexpr std::size_t kLongestLine = 32766;
  // The most lines a write buffer holds: one that ends this many goes to the
  // host before it is full. Records are longer than a block / this, so their
  // blocks stay full; the list of line ends stays small enough to come and
  // go with every open without the heap growing and shrinking.
  static constexpr std::size_t kMostBufferedLines = 2048;

  explicit TextFiles(Platform& platform, std::size_t blockSize = kBlockSize);
  // Closes the open handles without writing pending bytes; the run's end
  // calls CloseAll first.
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  void OpenChannel(std::string_view name, int channel, ChannelMode mode);
  // The channel number of a file that is closed and opened again soon by
  // the same name: on a host that keeps handles (see Platform::Keep) its
  // Write channels are opened for reading and writing where the file allows
  // it, and its file stays open from a close to the next open. What the
  // channels read and write stays the same. Shared, the file is opened so
  // that other programs may use it as if it were closed while it is kept
  // (Platform::OpenShared): for a file that is not open between its uses
  // otherwise. CloseAll lets such files go.
  void KeepBetweenUses(int channel, bool shared = false);
  // Writes the pending bytes of a Write or Append channel and closes it; a
  // number without open channel is ignored. A failure while closing has
  // already closed and dropped the channel when it is raised.
  void CloseChannel(int channel);
  // Closes every open channel in number order, as CloseChannel does, and
  // the file a channel kept between uses.
  void CloseAll();
  // True at end of input: no next byte, or the next byte is 1Ah.
  bool AtEndOfInput(int channel);
  // Replaces line with the next line of a Read channel; reuses its storage.
  void ReadLine(int channel, std::string& line);
  // Passes over whole lines that reading would give and that hold no
  // occurrence of the needle, as if they had been read; stops
  // at the start of the first line that may hold such an occurrence, or
  // sooner (at a line that wants the careful reading of ReadLine, or at the
  // last line of the buffered block). To be called at the start of a line.
  void SkipLinesWithout(int channel, const Needle& needle);
  // At the end of input false; otherwise skips as SkipLinesWithout does and,
  // unless that reached the end of input, reads the next line as ReadLine
  // does and gives true.
  bool NextLineWith(int channel, const Needle& needle, std::string& line);
  // Writes one line: the template with each "&" replaced by the next item,
  // then CR LF.
  void FillTemplate(int channel, std::string_view templ,
                    std::initializer_list<std::string_view> items);
  // The line of FillTemplate with the template "&" and one item, made in
  // place, for records written by the thousand: room for a line of at most
  // longest bytes in the buffer of a Write or Append channel, where the
  // caller writes its bytes and hands their end to EndLine, which adds CR LF;
  // nothing else may use the channel in between. Nothing (nullptr) when the
  // buffer lacks that room: FillTemplate then takes the line.
  char* LineRoom(int channel, std::size_t longest);
  void EndLine(int channel, char* end);
  // Hands the pending lines of a Write or Append channel to the host (and
  // cuts off a Write file's old content behind them), so that others read
  // whole lines; gives the bytes the channel has written since it was opened.
  std::uint64_t Flush(int channel);
  // Whether the Read channel may be read on another thread while this one
  // uses the other channels; reading it is then that thread's alone.
  bool MayReadOnAnyThread(int channel) const;
  // Has helper threads read the Read channel's next blocks ahead and list in
  // each where the line stop scan stops with the needle, which then spares
  // SkipLinesWithout with that needle its own scan. What is read stays the
  // same. False when the host does not allow it or it cannot be had; the
  // channel is then read as before. The needle must outlive the channel.
  bool StartReadAhead(int channel, const Needle& needle);
  // What the reading of a Read channel looks at before each block it takes,
  // and now and then while it waits for a block the helpers still read: Look
  // may throw to end the read there (a break). A line that never ends (a run
  // of NULs) is ended that way too. Nothing is looked at when no watch is set.
  class BlockWatch {
   public:
    virtual void Look() = 0;

   protected:
    ~BlockWatch() = default;
  };
  // Sets the watch of a Read channel (nullptr: none); it must outlive its use.
  void WatchBlocks(int channel, BlockWatch* watch);
  // The shaped name an open channel holds (empty when the number is free).
  std::string_view ChannelName(int channel) const;
  // The host handle of an open Read channel, for a reader that takes the
  // file's bytes itself (a growing log's, see log_tail.h); the channel's own
  // reading is then not used. Failure 52 when the number has no channel.
  FileHandle HandleOf(int channel) const;

 private:
  struct Channel;

  // The open channel of a number; failure 52 when there is none.
  Channel& Require(int channel) const;
  // How a channel's file is opened: with the mode's own access, for reading
  // and writing too where the file allows it (a Write channel that is kept),
  // and so that others may use it while it is kept.
  struct OpenWay {
    bool widen = false;
    bool shared = false;
  };
  // Opens the host file for a mode, creating it when the mode allows.
  FileHandle OpenHandle(const std::string& name, ChannelMode mode, OpenWay way);
  HostError OpenFor(const std::string& name, Access access, OpenWay way, FileHandle* handle);
  // Moves an Append handle to where writing starts and gives that place
  // (see text_file.cc).
  std::uint64_t FindAppendPosition(FileHandle handle, bool* lineOpen);
  // Reading: whether a next byte exists, taking the next block when the
  // channel's bytes are used up.
  bool HasNextByte(Channel& channel);
  // Makes the next block of the file the channel's bytes; false when the host
  // has no more.
  bool TakeBlock(Channel& channel);
  // ReadLine and SkipLinesWithout at a position before the end of input.
  void ReadLineOf(Channel& channel, std::string& line);
  void SkipLinesOf(Channel& channel, const Needle& needle);
  // FindLineStop from the channel's position, by the read-ahead's list.
  static std::size_t ListedStop(Channel& channel, const Needle& needle);
  // The line the read-ahead found for the stop ListedStop gave last, while
  // the position has not passed that stop; nothing otherwise.
  static const StopLine* ListedLine(const Channel& channel);
  // Writing: adds one whole line to the buffer, writing the buffer's lines
  // first when it does not fit, and on its own when it is longer than the
  // buffer; writes the pending lines; hands whole lines to the host, cutting
  // off a Write file's old content first; cuts off that content when nothing
  // did yet.
  void Put(Channel& channel, std::string_view line);
  void WritePending(Channel& channel);
  void WriteOut(Channel& channel, std::string_view lines);
  void CutOldContent(Channel& channel, std::size_t coming = 0);
  // After a write the host refused or took only `taken` bytes of: cuts the
  // file back to the end of the last line the host took whole, then drops
  // the channel and raises the failure.
  [[noreturn]] void DropTorn(Channel& channel, std::size_t taken, int failure);
  // Stops the channel's read-ahead and closes its handle (hands it to the
  // host to keep, where set); keeps its storage for the next channel when
  // none is kept yet.
  HostError CloseHandle(Channel& channel, bool keep = false);
  // A host wait ended by a break event: the run ends with the break.
  void EndWaitByBreak();
  // Closes and forgets the channel, then raises the failure.
  [[noreturn]] void Drop(Channel& channel, int failure);

  Platform& platform_;
  std::size_t blockSize_;
  std::size_t mostBufferedLines_;
  // A closed channel's storage (line ends and buffer), taken by the next open
  // instead of a new one: opening a zone file for every commit then costs no
  // allocation, and the heap does not grow and shrink with it.
  std::unique_ptr<std::uint32_t[]> spare_;
  std::array<std::unique_ptr<Channel>, kLastChannel + 1> channels_;  // index 1..255
  std::bitset<kLastChannel + 1> keptBetweenUses_;
  std::bitset<kLastChannel + 1> sharedWhileKept_;
};

}  // namespace cartrix::host
