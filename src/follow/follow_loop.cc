// The follow loop: batches, updates, waits and looks.
#include "follow/follow_loop.h"

#include <new>

#include "host/ending/run_ending.h"
#include "host/text.h"

namespace cartrix::follow {

FollowLoop::FollowLoop(run::RunState& run, std::string_view logName)
    : run_(run),
      logName_(logName),
      watch_(run.host.platform, run.host.files.ChannelName(run::kLogChannel),
             run.host.files.HandleOf(run::kLogChannel)),
      status_(run.host),
      stagingName_(host::UpperCase(run::kStagingFileName)) {
  // From here a break is kept in heldBreak, which Follow tests, so pending records can still be
  // filed after a stop.
  run.host.holdBreaks = true;
}

FollowEnd FollowLoop::Follow(FollowedInput& input) {
  host::Host& host = run_.host;
  for (;;) {
    // After lines, and at the first look, which shows where the run stands.
    if (input.HandleWholeLines(trail_) > 0 || sequence_ == 0) {
      // The flush runs before Update is entered, so the status never counts staging bytes that
      // were not yet handed over.
      Update(true, host.files.Flush(run::kStagingChannel));
    }
    if (host.heldBreak != 0) return FollowEnd::kStopped;
    if (host.platform.Wait(kLookInterval) == host::HostError::kInterrupted) {
      host::CheckBreak(host);
    }
    // Tested again because the break may have ended the wait; an interrupted wait without a held
    // break goes on to the look.
    if (host.heldBreak != 0) return FollowEnd::kStopped;
    switch (watch_.Look()) {
      case LogWatch::Change::kGone:
        return FollowEnd::kGone;
      case LogWatch::Change::kShrunk:
        return FollowEnd::kShrunk;
      case LogWatch::Change::kNone:
        break;
    }
    // Growth does not end the loop: the next pass reads the new lines.
    input.Rearm();
  }
}

void FollowLoop::LastUpdate() { Update(false, 0); }

void FollowLoop::LeaveLastUpdate() {
  if (sequence_ == 0) return;
  try {
    // The closure owns its copies, since this loop is destroyed by the unwinding before the run's
    // ending calls it.
    run_.host.lastWrite = [status = status_, text = StatusText(false, 0)]() mutable {
      status.TryReplace(text);
    };
  } catch (const std::bad_alloc&) {
    // Without memory for it, the last status stays as it is.
  }
}

void FollowLoop::Update(bool following, std::uint64_t stagingBytes) {
  status_.Replace(StatusText(following, stagingBytes));
}

std::string FollowLoop::StatusText(bool following, std::uint64_t stagingBytes) {
  const std::string& zone = run_.zone.currentZone;
  // The zero test matters when the first zone is empty: it equals the initial shownZone_, and no
  // file name would be made.
  if (sequence_ == 0 || zone != shownZone_) {
    shownZone_ = zone;
    shownFile_ = ZoneFileShownName(zone);
  }
  LiveStatus status;
  // The first status gets 1, so 0 keeps meaning that none was made.
  status.sequence = ++sequence_;
  status.following = following;
  status.log = logName_;
  status.zone = zone;
  status.zoneFile = shownFile_;
  status.staging = stagingName_;
  status.stagingBytes = stagingBytes;
  status.drawing = run_.draw.mode;
  status.colour = run_.draw.colour;
  status.trail = &trail_;
  return LiveStatusText(status);
}

}  // namespace cartrix::follow
