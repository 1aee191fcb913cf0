// The follow run: the resumed run behind the follow loop.
#include "follow/follow_run.h"

#include "follow/follow_loop.h"

namespace cartrix::follow {
namespace {

// The resumed run's reading as the follow loop takes it: each filed line
// that reports a location goes into the trail.
class ResumedInput final : public FollowedInput, public resume::ResumedRun::LineWatch {
 public:
  explicit ResumedInput(resume::ResumedRun& resumed) : resumed_(resumed) {}

  std::size_t HandleWholeLines(LocationTrail& trail) override {
    trail_ = &trail;
    lines_ = 0;
    ended_ = resumed_.FileLines(this) == host::LogTail::Step::kEnded;
    return lines_;
  }

  void Rearm() override {
    if (!ended_) resumed_.Rearm();
  }

  bool AfterLine(const run::RunState& run, bool handled) override {
    ++lines_;
    if (handled && run.markers.location.found()) trail_->Record(run.line, run.draw.current);
    return run.host.heldBreak == 0;
  }

 private:
  resume::ResumedRun& resumed_;
  bool ended_ = false;
  LocationTrail* trail_ = nullptr;
  std::size_t lines_ = 0;
};

}  // namespace

int FollowLog(run::RunState& run, std::span<const resume::LineHandler> handlers,
              std::string_view logName) {
  resume::ResumedRun resumed(run, handlers);
  // Breaks are held from here on: one that comes while the run gets ready,
  // or while the end files the pending records, changes nothing.
  FollowLoop loop(run, logName);
  FollowEnd end = FollowEnd::kStopped;
  try {
    // A follower's run is made ready even when the log has nothing new yet.
    resumed.Start(resume::ResumedRun::Until::kStopped);
    ResumedInput input(resumed);
    end = loop.Follow(input);
    resumed.Finish();
    run.host.files.CloseAll();
    loop.LastUpdate();
  } catch (...) {
    loop.LeaveLastUpdate();
    throw;
  }
  switch (end) {
    case FollowEnd::kStopped:
      run.host.console.PrintLine(kStoppedLine);
      return 0;
    case FollowEnd::kGone:
      run.host.console.PrintLine(kGoneLine);
      return 0;
    case FollowEnd::kShrunk:
      break;
  }
  run.host.console.PrintLine(kShrunkLine);
  return 1;
}

}  // namespace cartrix::follow
