// The zone handler, first of the line handlers.
#include "zones/zone_tracker.h"

#include "host/ending/run_ending.h"
#include "host/text.h"
#include "zones/zone_commit.h"

namespace cartrix::zones {

void HandleZone(run::RunState& run) {
  const run::Marker& zone = run.markers.zone;
  if (!zone.found()) return;
  const host::Int16 start = zone.fieldStart;
  // The name runs up to the sentence's closing character; blanks around it,
  // as in "You have entered  The Estate of Unrest.", are not part of it.
  run.zone.parsedZone =
      host::TrimBlanks(host::Mid(run.line, start, host::Length(run.line) - start));
  if (run.zone.parsedZone == run.zone.currentZone) return;
  if (run.pendingSegments) {
    host::CheckBreak(run.host);
    run.host.files.CloseChannel(run::kStagingChannel);
    CommitZone(run, run.zone.currentZone);
    host::CheckBreak(run.host);
    run.host.files.OpenChannel(run::kStagingFileName, run::kStagingChannel,
                               host::ChannelMode::kWrite);
  }
  run.pendingSegments = false;
  run.zone.currentZone = run.zone.parsedZone;
}

}  // namespace cartrix::zones
