// The lines of a Read channel that may hold a needle, in order: the reading
// and skipping that a read loop does. When the host lets the file be read
// from other threads, the file is read ahead and scanned by helpers (see
// ReadAhead), and the lines are skipped by their lists; the lines that are
// read, and the work on them, stay on the caller's thread, so that a line
// changes threads only as the block that holds it.
#pragma once

#include "host/files/line_scan.h"
#include "host/host.h"

namespace cartrix::host {

class LineFeed {
 public:
  // Feeds the lines of the open Read channel; the channel is the feed's
  // alone until the feed goes.
  LineFeed(Host& host, int channel, const Needle& needle);
  ~LineFeed();
  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;

  // Replaces line with the next line that skipping leaves to be read, as
  // ReadLine gives it; false at the end of input. What the reading raised is
  // raised here, after the lines before it. Looks for a break between
  // blocks and while it waits for one.
  bool Next(std::string& line);

 private:
  class BreakWatch final : public TextFiles::BlockWatch {
   public:
    explicit BreakWatch(Host& host) : host_(host) {}
    void Look() override;

   private:
    Host& host_;
  };

  Host& host_;
  const int channel_;
  const Needle& needle_;
  BreakWatch breakWatch_{host_};
};

}  // namespace cartrix::host
