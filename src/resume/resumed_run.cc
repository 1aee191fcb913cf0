// The resumed run: its entry, its checkpoints and its commits.
#include "resume/resumed_run.h"

#include <algorithm>

#include "host/ending/failure.h"
#include "host/ending/run_ending.h"
#include "host/files/file_failures.h"
#include "host/files/file_name.h"
#include "resume/commit_record.h"
#include "resume/fingerprint.h"
#include "run/markers.h"
#include "zones/zone_commit.h"
#include "zones/zone_state.h"

namespace cartrix::resume {
namespace {

using host::HostError;
using host::LogTail;

// Reads count bytes of the log from offset (fewer where it ends).
std::string ReadLogBytes(host::Platform& platform, host::FileHandle log, std::uint64_t offset,
                         std::size_t count) {
  std::uint64_t at = 0;
  HostError error = platform.Seek(log, static_cast<std::int64_t>(offset), false, &at);
  std::string bytes(count, '\0');
  std::size_t have = 0;
  while (error == HostError::kNone && have < count) {
    std::size_t got = 0;
    error = platform.Read(log, bytes.data() + have, count - have, &got);
    if (got == 0) break;
    have += got;
  }
  if (error != HostError::kNone) host::Fail(host::FileFailure(host::FileCall::kRead, error));
  bytes.resize(have);
  return bytes;
}

}  // namespace

ResumedRun::ResumedRun(run::RunState& run, std::span<const LineHandler> handlers)
    : run_(run), handlers_(handlers) {}

ResumedRun::~ResumedRun() {
  if (run_.commitWatch == this) run_.commitWatch = nullptr;
}

void ResumedRun::Refuse(std::string_view line) {
  run_.host.console.PrintLine(line);
  throw host::NormalEnd{1};
}

bool ResumedRun::Start(Until until) {
  const bool following = until == Until::kStopped;
  host::Platform& platform = run_.host.platform;
  log_ = run_.host.files.HandleOf(run::kLogChannel);
  host::FileFacts log;
  if (const HostError error = platform.FactsOf(log_, &log); error != HostError::kNone) {
    host::Fail(host::FileFailure(host::FileCall::kRead, error));
  }
  if (!log.onDisk) Refuse(kNotAFile);
  stagingName_ = host::ShapeFileName(run::kStagingFileName, platform);
  host::CheckBreak(run_.host);
  ReadHead();

  if (index_) {
    entry_ = entries_[*index_];
    Verify(entry_.checkpoint);
    if (entry_.after) Verify(*entry_.after);
    if (entry_.commit && !entry_.commit->provisional) {
      // A commit that a stop or a failure cut short: its records go back out,
      // and the run files them again from the checkpoint before it.
      if (UndoCommit(run_.host, *entry_.commit) == Undo::kChanged) Refuse(kCommitChanged);
      entry_.commit.reset();
      Save();
    } else if (entry_.commit) {
      if (!following && !HasWorkFrom(*entry_.after)) return false;
      // Now that more is filed, the records of the last run's end go where
      // the lines after them say; a zone file changed since keeps them.
      if (UndoCommit(run_.host, *entry_.commit) == Undo::kChanged) {
        entry_.checkpoint = *entry_.after;
      }
      entry_.commit.reset();
      entry_.after.reset();
      Save();
    }
  } else {
    entry_ = Entry{};
    entry_.checkpoint.parsedZone = zones::kFirstZone;
    entry_.checkpoint.currentZone = zones::kFirstZone;
    entry_.checkpoint.tail = Fingerprint("");
  }
  if (!following && !HasWorkFrom(entry_.checkpoint)) return false;

  Restore(entry_.checkpoint);
  host::CheckBreak(run_.host);
  run_.host.files.OpenChannel(run::kStagingFileName, run::kStagingChannel,
                              host::ChannelMode::kWrite);
  run_.commitWatch = this;
  tail_ = std::make_unique<LogTail>(platform, log_, entry_.checkpoint.position);
  if (entry_.checkpoint.handler > 0) {
    // The line the last run stopped in: its first handlers ran already.
    host::CheckBreak(run_.host);
    if (tail_->Next(run_.line) == LogTail::Step::kLine) {
      run_.markers = run::FindMarkers(run_.line);
      RunHandlers(static_cast<std::size_t>(entry_.checkpoint.handler));
    }
  }
  return true;
}

void ResumedRun::ReadHead() {
  head_ = ReadLogBytes(run_.host.platform, log_, 0, LogTail::kKeptBefore);
  try {
    entries_ = ReadResumeFile(run_.host);
  } catch (const NotAResumeFile&) {
    Refuse(kUnreadableResumeFile);
  }
  // The entry whose head the log begins with; the longest when several do.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.headLength == 0 || entry.headLength > head_.size()) continue;
    if (Fingerprint(std::string_view(head_).substr(0, entry.headLength)) != entry.head) continue;
    if (!index_ || entries_[*index_].headLength < entry.headLength) index_ = i;
  }
}

std::uint64_t ResumedRun::TailPrintAt(std::uint64_t seen) {
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(seen, LogTail::kKeptBefore));
  return Fingerprint(ReadLogBytes(run_.host.platform, log_, seen - count, count));
}

void ResumedRun::Verify(const Checkpoint& point) {
  std::uint64_t size = 0;
  if (const HostError error = run_.host.platform.Seek(log_, 0, true, &size);
      error != HostError::kNone) {
    host::Fail(host::FileFailure(host::FileCall::kRead, error));
  }
  if (size < point.seen) Refuse(kLogShorter);
  if (TailPrintAt(point.seen) != point.tail) Refuse(kLogChanged);
}

bool ResumedRun::HasWorkFrom(const Checkpoint& point) {
  if (point.handler > 0) return true;
  LogTail probe(run_.host.platform, log_, point.position);
  std::string line;
  return probe.Next(line) == LogTail::Step::kLine;
}

void ResumedRun::Restore(const Checkpoint& point) {
  run_.zone.parsedZone = point.parsedZone;
  run_.zone.currentZone = point.currentZone;
  run_.pendingSegments = point.pendingSegments;
  run_.draw = point.draw;
}

Checkpoint ResumedRun::Capture(std::uint64_t position, int handler) const {
  Checkpoint point;
  if (static_cast<std::size_t>(handler) >= handlers_.size()) {
    position = tail_->resumePoint();
    handler = 0;
  }
  point.position = position;
  point.handler = handler;
  point.seen = tail_->resumePoint();
  point.tail = Fingerprint(tail_->BytesBeforeResumePoint());
  point.parsedZone = run_.zone.parsedZone;
  point.currentZone = run_.zone.currentZone;
  point.pendingSegments = run_.pendingSegments;
  point.draw = run_.draw;
  return point;
}

void ResumedRun::Save() {
  // The head covers only bytes this run has read (a commit record may come
  // before the first checkpoint past the log's start).
  std::uint64_t seen = entry_.checkpoint.seen;
  if (entry_.after) seen = std::max(seen, entry_.after->seen);
  if (tail_) seen = std::max(seen, tail_->resumePoint());
  if (seen == 0) return;  // nothing read yet: no entry
  entry_.headLength = std::min<std::uint64_t>(seen, head_.size());
  entry_.head = Fingerprint(std::string_view(head_).substr(0, entry_.headLength));
  if (index_) {
    entries_[*index_] = entry_;
  } else {
    index_ = entries_.size();
    entries_.push_back(entry_);
  }
  WriteResumeFile(run_.host, entries_);
}

void ResumedRun::RunHandlers(std::size_t first) {
  for (std::size_t i = first; i < handlers_.size(); ++i) {
    host::CheckBreak(run_.host);
    handlers_[i](run_);
    if (committed_) {
      committed_ = false;
      entry_.checkpoint = Capture(tail_->lineStart(), static_cast<int>(i + 1));
      entry_.commit.reset();
      Save();
    }
  }
}

LogTail::Step ResumedRun::FileLines(LineWatch* watch) {
  for (;;) {
    host::CheckBreak(run_.host);
    const LogTail::Step step = tail_->Next(run_.line);
    if (step != LogTail::Step::kLine) return step;
    // Every marker begins with the needle's start: a line without it leaves
    // every handler as it is.
    const bool marked = run_.line.find(run::kMarkerNeedle.start) != std::string::npos;
    if (marked) {
      run_.markers = run::FindMarkers(run_.line);
      RunHandlers(0);
    }
    if (watch != nullptr && !watch->AfterLine(run_, marked)) return LogTail::Step::kWaiting;
  }
}

void ResumedRun::Rearm() { tail_->Rearm(); }

void ResumedRun::Finish() {
  host::TextFiles& files = run_.host.files;
  files.CloseAll();
  host::CheckBreak(run_.host);
  const Checkpoint end = Capture(tail_->resumePoint(), 0);
  const std::string staging = ReadFileBytes(run_.host.platform, stagingName_).value_or("");
  entry_.commit.reset();
  entry_.after.reset();
  if (!staging.empty()) {
    zones::CommitZone(run_, run_.zone.currentZone);
    files.CloseAll();
  } else {
    // Nothing to move, and no empty zone file is made; but a zone name that
    // the commit refuses fails the run as the commit would.
    const run::CommitPlan plan = zones::PlanCommit(run_, run_.zone.currentZone);
    if (!plan.byRename) host::ShapeFileName(plan.name, run_.host.platform);
  }
  if (committed_) {
    committed_ = false;
    // The records' zone is sure only when segments are pending, and their
    // bytes only when a later commit would append them the same way.
    const bool sure = run_.pendingSegments && !record_->byRename && !staging.ends_with("\n\r\n");
    if (sure) {
      entry_.checkpoint = end;
      entry_.commit.reset();
    } else {
      record_->provisional = true;
      RecordResult(run_.host, *record_);
      entry_.commit = *record_;
      entry_.after = end;
    }
  } else {
    entry_.checkpoint = end;
  }
  run_.commitWatch = nullptr;
  Save();
}

bool ResumedRun::BeforeCommit(run::RunState& run, const run::CommitPlan& plan) {
  host::FileFacts staging;
  if (const HostError error = run.host.platform.FactsAt(stagingName_, &staging);
      error != HostError::kNone) {
    host::Fail(host::FileFailure(host::FileCall::kOpenRead, error));
  }
  if (staging.size == 0) return false;
  const std::string bytes = ReadFileBytes(run.host.platform, stagingName_).value_or("");
  record_ = RecordCommit(run.host, plan, staging, bytes);
  entry_.commit = *record_;
  Save();
  return true;
}

void ResumedRun::AfterCommit(run::RunState& run, const run::CommitPlan& /*plan*/) {
  FlushZoneFile(run.host, *record_);
  committed_ = true;
}

}  // namespace cartrix::resume
