// Following a log that grows: the lines that are there go through the run's
// handlers in batches, after each batch the staging file is handed to the
// host and the live status replaced; at the end of what is there the loop
// waits a quarter of a second and looks again, until a stop comes in (a
// break, held while following), the log is gone or replaced, or it shrinks.
// However following ends, a failure too, the last status says so.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "follow/live_status.h"
#include "follow/location_trail.h"
#include "follow/log_watch.h"
#include "follow/status_file.h"
#include "run/run_state.h"

namespace cartrix::follow {

// The time between two looks at a log that did not grow.
inline constexpr std::chrono::milliseconds kLookInterval{250};

// What the loop asks of the reading of the log.
class FollowedInput {
 public:
  // Reads the whole lines the log holds now and hands each to the line
  // handlers, recording each location in the trail; stops after the line
  // at which a break came in (run.host.heldBreak). Gives how many lines it
  // took.
  virtual std::size_t HandleWholeLines(LocationTrail& trail) = 0;
  // Lets the next reading look past the end it met, for bytes the log got
  // since; nothing once the log has ended for good at a 1Ah byte.
  virtual void Rearm() = 0;

 protected:
  ~FollowedInput() = default;
};

enum class FollowEnd {
  kStopped,  // a break came in
  kGone,     // the log was deleted or replaced
  kShrunk,   // the log got shorter than it was
};

class FollowLoop {
 public:
  // run: its log open on the log channel (and, once the loop follows, its
  // staging file on the staging channel); logName: the log's name as given.
  // Breaks are held from here on.
  FollowLoop(run::RunState& run, std::string_view logName);

  // Follows until one of the ends.
  FollowEnd Follow(FollowedInput& input);

  // The last update of the live status, once the end's commit is done:
  // "following" false, nothing left in the staging file.
  void LastUpdate();
  // When a failure ends following: the run's ending puts the last update in
  // place once it has closed every channel, as far as the host lets it, so
  // that no status is left saying the run still follows. Nothing when this
  // run has shown no status yet.
  void LeaveLastUpdate();

 private:
  void Update(bool following, std::uint64_t stagingBytes);
  std::string StatusText(bool following, std::uint64_t stagingBytes);

  run::RunState& run_;
  std::string logName_;
  LogWatch watch_;
  StatusFile status_;
  std::string stagingName_;
  LocationTrail trail_;
  std::uint64_t sequence_ = 0;
  // The zone the shown file name was made for, and that name.
  std::string shownZone_;
  std::string shownFile_;
};

}  // namespace cartrix::follow
