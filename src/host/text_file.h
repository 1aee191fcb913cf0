// Numbered channels over text files: opening by shaped 8.3 name in the modes
// Read, Write and Append, line reading with the run's line rules (CR ends a
// line, NUL is dropped, 1Ah ends the input), and template-filled line writing
// with CR LF line ends. Every failure is raised by number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "host/platform.h"

namespace cartrix::host {

enum class ChannelMode : int { kRead = 1, kWrite = 2, kAppend = 8 };

class TextFiles {
 public:
  explicit TextFiles(Platform& platform);
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  void OpenChannel(std::string_view name, int channel, ChannelMode mode);
  // Writes the pending bytes of a Write or Append channel and closes it; a
  // number without open channel is ignored. A failure while closing has
  // already closed and dropped the channel when it is raised.
  void CloseChannel(int channel);
  // Closes every open channel in number order, as CloseChannel does.
  void CloseAll();
  // True at end of input: no next byte, or the next byte is 1Ah.
  bool AtEndOfInput(int channel);
  // Replaces line with the next line of a Read channel; reuses its storage.
  void ReadLine(int channel, std::string& line);
  // Writes one line: the template with each "&" replaced by the next item,
  // then CR LF.
  void FillTemplate(int channel, std::string_view templ,
                    std::initializer_list<std::string_view> items);
  // The shaped name an open channel holds (empty when the number is free).
  std::string_view ChannelName(int channel) const;

 private:
  struct Channel;
  Channel* Open(int channel) const;
  Platform& platform_;
  std::unique_ptr<std::unique_ptr<Channel>[]> channels_;  // index 1..255
};

}  // namespace cartrix::host
