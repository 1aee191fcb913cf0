// The feed's read steps: lines without the needle go by unread, the next one
// is read. A line that never ends (a run of NULs) does not keep the run from
// a break: the reading looks for one between blocks.
#include "host/files/line_feed.h"

#include "host/ending/run_ending.h"

namespace cartrix::host {

void LineFeed::BreakWatch::Look() { CheckBreak(host_); }

LineFeed::LineFeed(Host& host, int channel, const Needle& needle)
    : host_(host), channel_(channel), needle_(needle) {
  host.files.WatchBlocks(channel, &breakWatch_);
  if (host.files.MayReadOnAnyThread(channel)) host.files.StartReadAhead(channel, needle);
}

LineFeed::~LineFeed() { host_.files.WatchBlocks(channel_, nullptr); }

bool LineFeed::Next(std::string& line) { return host_.files.NextLineWith(channel_, needle_, line); }

}  // namespace cartrix::host
