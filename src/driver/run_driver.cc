// The life of one run.
#include "driver/run_driver.h"

#include <new>
#include <string>

#include "driver/command_line.h"
#include "driver/usage_text.h"
#include "follow/follow_run.h"
#include "host/ending/run_ending.h"
#include "host/files/line_feed.h"
#include "host/files/working_folder.h"
#include "host/names/host_version.h"
#include "host/names/long_names.h"
#include "host/text.h"
#include "interpreter/drawing_commands.h"
#include "interpreter/location_report.h"
#include "resume/resumed_run.h"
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

// Takes the command tail and checks the host; gives what the tail asks for.
// For a plain run, --new and --follow the log is open and the folder held;
// the usage text, the help or the version have been shown for the others.
RunMode StartUp(RunState& run) {
  host::Platform& platform = run.host.platform;
  const CommandLine command =
      ParseCommandLine(host::GetTypedCommandTail(platform), host::GetCommandTail(platform));
  const RunMode mode = command.mode;
  run.sourceName = command.logName;
  run.draw.previous.reset();
  const host::HostVersion version = host::QueryHostVersion(platform);
  run.hostVersion = version.hostVersion;
  run.clipboardHost = version.clipboardHost;
  CheckBreak(run.host);
  if (mode == RunMode::kVersion) {
    run.host.console.PrintLine(kVersionLine);
    return mode;
  }
  if (mode == RunMode::kUsage || mode == RunMode::kHelp) {
    for (std::string_view line : kUsageText) {
      CheckBreak(run.host);
      run.host.console.PrintLine(line);
    }
    if (mode == RunMode::kHelp) {
      for (std::string_view line : kOptionLines) {
        CheckBreak(run.host);
        run.host.console.PrintLine(line);
      }
      CheckBreak(run.host);
      run.host.console.PrintLine(kHelpStatusLine);
    }
    return mode;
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
  if (mode == RunMode::kPlain) {
    CheckBreak(run.host);
    run.host.files.OpenChannel(kStagingFileName, kStagingChannel, ChannelMode::kWrite);
  }
  return mode;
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

// The log's name as typed after the option (the folded tail has the same
// length): the live status shows it.
std::string TypedLogName(RunState& run) {
  const std::string tail = host::GetTypedCommandTail(run.host.platform);
  const std::string_view typed = host::TrimBlanks(tail);
  return std::string(host::TrimBlanks(typed.substr(std::string_view("--follow").size())));
}

// --new: only the whole lines the log gained since the last such run.
void FileWhatIsNew(RunState& run) {
  resume::ResumedRun resumed(run, kLineHandlers);
  if (resumed.Start()) {
    resumed.FileLines();
    resumed.Finish();
  }
  run.host.files.CloseAll();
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
    const RunMode mode = StartUp(run);
    if (mode == RunMode::kPlain) {
      ReadLoop(run);
      CommitLastZone(run);
    } else if (mode == RunMode::kNew) {
      FileWhatIsNew(run);
    } else if (mode == RunMode::kFollow) {
      return host::EndRun(run.host, follow::FollowLog(run, kLineHandlers, TypedLogName(run)));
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
