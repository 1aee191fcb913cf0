// Everything one run knows, alive from start-up to the end of the run. The
// driver owns it and hands it to each line handler.
#pragma once

#include <string>

#include "host/host.h"
#include "host/int16.h"
#include "interpreter/draw_state.h"
#include "interpreter/map_records.h"
#include "run/markers.h"
#include "zones/zone_state.h"

namespace cartrix::run {

class CommitWatch;

// The channels of a run.
inline constexpr int kLogChannel = 1;
inline constexpr int kStagingChannel = 2;
inline constexpr int kZoneChannel = 4;

// The staging file, in the current directory.
inline constexpr std::string_view kStagingFileName = "cartrixq.tmp";

struct RunState {
  // The staging file is closed and opened again at every commit, and a zone
  // file is opened again at every commit into its zone: the host may keep
  // them open in between. A zone file is not open between commits
  // otherwise, so other programs may go on using it while it is kept.
  explicit RunState(host::Platform& platform) : host(platform) {
    host.files.KeepBetweenUses(kStagingChannel);
    host.files.KeepBetweenUses(kZoneChannel, true);
  }

  host::Host host;
  std::string sourceName;
  host::Int16 hostVersion;
  host::Int16 clipboardHost;
  std::string line;  // the log line being handled
  MarkerPositions markers;
  interpreter::DrawState draw;
  interpreter::SegmentTexts segmentTexts;  // what the last segment record wrote
  zones::ZoneState zone;
  // A record went to the staging file since the last zone change.
  bool pendingSegments = false;
  // Told of every commit, when the run has one (run/commit_watch.h).
  CommitWatch* commitWatch = nullptr;
};

}  // namespace cartrix::run
