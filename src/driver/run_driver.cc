// The life of one run.
#include "driver/run_driver.h"

#include <new>
#include <string>

#include "driver/usage_text.h"
#include "host/ending/run_ending.h"
#include "host/files/line_feed.h"
#include "host/files/working_folder.h"
#include "host/names/host_version.h"
#include "host/names/long_names.h"
#include "host/text.h"
#include "interpreter/drawing_commands.h"
#include "interpreter/location_report.h"
#include "run/run_state.h"
#include "zones/zone_commit.h"
#include "zones/zone_tracker.h"

namespace cartrix::driver {
namespace {

using host::ChannelMode;
using host::CheckBreak;
using run::FindMarkers;
using run::kLogChannel;
using run::kMarkerNeedle;
using run::kStagingChannel;
using run::kStagingFileName;
using run::RunState;

// The one line that --version prints.
constexpr std::string_view kVersionLine = "cartrix " CARTRIX_VERSION;

// Takes the source name and checks the host; false when the usage text or the
// version was shown instead.
bool StartUp(RunState& run) {
  host::Platform& platform = run.host.platform;
  // "--help" and "--version" count only exactly as typed, alone.
  const std::string typed(host::TrimBlanks(host::GetTypedCommandTail(platform)));
  run.sourceName = host::TrimBlanks(host::GetCommandTail(platform));
  run.draw.previous.reset();
  const host::HostVersion version = host::QueryHostVersion(platform);
  run.hostVersion = version.hostVersion;
  run.clipboardHost = version.clipboardHost;
  CheckBreak(run.host);
  if (typed == "--version") {
    run.host.console.PrintLine(kVersionLine);
    return false;
  }
  if (run.sourceName.empty() || run.sourceName == "/?" || typed == "--help") {
    for (std::string_view line : kUsageText) {
      CheckBreak(run.host);
      run.host.console.PrintLine(line);
    }
    if (typed == "--help") {
      CheckBreak(run.host);
      run.host.console.PrintLine(kHelpStatusLine);
    }
    return false;
  }
  if (run.hostVersion.value() >= 4) {
    std::string pathBuffer = host::NewPathBuffer();
    if (host::GetShortPath(platform, pathBuffer, run.sourceName + '\0').value() == 0) {
      run.sourceName = host::TrimNul(pathBuffer);
    }
  } else {
    run.host.console.PrintLine("ERROR! Cartrix cannot run without Windows 32-bit or better");
  }
  run.zone.parsedZone = zones::kFirstZone;
  run.zone.currentZone = zones::kFirstZone;
  CheckBreak(run.host);
  run.host.files.OpenChannel(run.sourceName, kLogChannel, ChannelMode::kRead);
  // From here until its last channel is closed, the run is the folder's only
  // one: nothing has been created or written there yet.
  host::HoldWorkingFolder(run.host);
  CheckBreak(run.host);
  run.host.files.OpenChannel(kStagingFileName, kStagingChannel, ChannelMode::kWrite);
  return true;
}

// The line handlers, in the order every line goes through them.
constexpr void (*kLineHandlers[])(RunState&) = {
    zones::HandleZone,        interpreter::HandleBegin,    interpreter::HandleEndAndZoneReset,
    interpreter::HandlePlace, interpreter::HandleLocation,
};

void ReadLoop(RunState& run) {
  host::LineFeed feed(run.host, kLogChannel, kMarkerNeedle);
  for (;;) {
    CheckBreak(run.host);
    if (!feed.Next(run.line)) break;
    run.markers = FindMarkers(run.line);
    for (void (*handle)(RunState&) : kLineHandlers) {
      CheckBreak(run.host);
      handle(run);
    }
  }
}

void CommitLastZone(RunState& run) {
  run.host.files.CloseAll();
  CheckBreak(run.host);
  zones::CommitZone(run, run.zone.currentZone);
  run.host.files.CloseAll();
}

}  // namespace

int RunCartrix(host::Platform& platform) {
  RunState run(platform);
  try {
    run.host.console.StartRun();
    if (StartUp(run)) {
      ReadLoop(run);
      CommitLastZone(run);
    }
    return host::EndRun(run.host, 0);
  } catch (const host::Failure& failure) {
    return host::ReportFatal(run.host, failure);
  } catch (const host::NormalEnd& end) {
    return host::EndRun(run.host, end.status);
  } catch (const host::BreakEnd& end) {
    return host::ReportBreak(run.host, end.signal);
  } catch (const std::bad_alloc&) {
    return host::ReportFatal(
        run.host, host::Failure{host::kOutOfMemory, host::SiteOf(std::source_location::current())});
  }
}

}  // namespace cartrix::driver
