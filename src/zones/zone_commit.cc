// The zone file commit by append or by rename.
#include "zones/zone_commit.h"

#include <string>

#include "host/ending/failure.h"
#include "host/ending/run_ending.h"
#include "host/names/long_names.h"
#include "zones/zone_file_name.h"

namespace cartrix::zones {
namespace {

using run::kStagingChannel;
using run::kStagingFileName;
using run::kZoneChannel;

// Copies the staging file record by record and leaves it in place; HandleZone then reopens it for
// writing, which starts it afresh.
void AppendStagingFile(run::RunState& run, std::string_view name) {
  host::TextFiles& files = run.host.files;
  host::CheckBreak(run.host);
  files.OpenChannel(name, kZoneChannel, host::ChannelMode::kAppend);
  host::CheckBreak(run.host);
  // This is the channel HandleZone writes records through, so it must be closed before the commit,
  // and closed again below before HandleZone can reopen it.
  files.OpenChannel(kStagingFileName, kStagingChannel, host::ChannelMode::kRead);
  std::string record;
  while (!files.AtEndOfInput(kStagingChannel)) {
    host::CheckBreak(run.host);
    files.ReadLine(kStagingChannel, record);
    files.FillTemplate(kZoneChannel, "&", {record});
  }
  files.CloseChannel(kStagingChannel);
  files.CloseChannel(kZoneChannel);
}

}  // namespace

run::CommitPlan PlanCommit(run::RunState& run, std::string_view zone) {
  // The zone name comes from the log: its file name is checked and made
  // portable before anything touches the file system.
  run::CommitPlan plan{std::string(zone), ZoneFileName(zone), false};
  // The zone's own length counts here, without ".txt": "Qeynos" has 6 characters, skips the lookup
  // and is appended to "Qeynos.txt".
  if (zone.size() > 8) {
    const std::string longName = plan.name;
    std::string pathBuffer = host::NewPathBuffer();
    if (host::GetShortPath(run.host.platform, pathBuffer, plan.name + '\0').value() == 0) {
      plan.name = host::TrimNul(pathBuffer);
    }
    // A lookup that returns nonzero leaves the name as it was, which selects the rename; a
    // differing alias selects the append.
    plan.byRename = plan.name == longName;
  }
  return plan;
}

void CommitZone(run::RunState& run, std::string_view zone) {
  const run::CommitPlan plan = PlanCommit(run, zone);
  // When the watch answers false, no record is moved and AfterCommit is not called, yet HandleZone
  // carries on as after a finished commit.
  if (run.commitWatch != nullptr && !run.commitWatch->BeforeCommit(run, plan)) return;
  if (plan.byRename) {
    host::CheckBreak(run.host);
    if (host::LFNRen(run.host.platform, kStagingFileName, plan.name).value() != 0) {
      run.host.console.PrintLine("ERROR! LFNRen Function did not complete successfully.");
      throw host::NormalEnd{1};
    }
  } else {
    AppendStagingFile(run, plan.name);
  }
  // A refused rename throws past this call.
  if (run.commitWatch != nullptr) run.commitWatch->AfterCommit(run, plan);
}

}  // namespace cartrix::zones
