// A run that files only what a log gained since the last such run in the
// maps folder, and that a stop at any moment leaves in order: it goes on
// from the checkpoint its log's entry in the resume file holds, first taking
// back a commit that a stop or a failure cut short, and writes a checkpoint
// after every commit and at its end. The follow mode drives the same run,
// looking at the log again after each wait.
//
//   ResumedRun resumed(run, handlers);
//   if (resumed.Start()) {         // the log is open on the log channel
//     resumed.FileLines();         // then, to follow: wait, Rearm, FileLines ...
//     resumed.Finish();
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/files/log_tail.h"
#include "resume/resume_file.h"
#include "run/commit_watch.h"
#include "run/run_state.h"

namespace cartrix::resume {

using LineHandler = void (*)(run::RunState&);

// The one-line reports that end such a run with status 1.
inline constexpr std::string_view kNotAFile =
    "ERROR! Only a log file can be resumed, not a pipe, a fifo or a terminal.";
inline constexpr std::string_view kLogShorter =
    "ERROR! The log is shorter than when it was filed last; nothing was filed.";
inline constexpr std::string_view kLogChanged =
    "ERROR! The log has changed since it was filed last; nothing was filed.";
inline constexpr std::string_view kCommitChanged =
    "ERROR! A zone file changed after a commit that was cut short; nothing was filed.";
inline constexpr std::string_view kUnreadableResumeFile =
    "ERROR! CARTRIX.DAT is not a resume file that this version can read.";

class ResumedRun final : public run::CommitWatch {
 public:
  // handlers: the line handlers in their order.
  ResumedRun(run::RunState& run, std::span<const LineHandler> handlers);
  ~ResumedRun();

  // With the log open on the log channel and the maps folder held: refuses a
  // log that is no file, finds the log's entry, ends the run with one line
  // (status 1) for a log that is shorter or changed, takes back a commit cut
  // short, and, when the log holds a whole line the last run did not file,
  // gets the run ready at its checkpoint (the staging file open) and gives
  // true. False: nothing to file, and nothing was changed. A follower, who
  // files what comes later too, has the run made ready in any case (the
  // records of the last run's end it takes back, see UndoCommit).
  enum class Until { kEnd, kStopped };
  bool Start(Until until = Until::kEnd);
  // Told of each line FileLines took, once its handlers ran.
  class LineWatch {
   public:
    // handled: the line went through the handlers (one without a marker
    // goes by). False stops FileLines after this line.
    virtual bool AfterLine(const run::RunState& run, bool handled) = 0;

   protected:
    ~LineWatch() = default;
  };
  // Files the whole lines there are; gives where the reading stopped: the
  // end of what is there (kWaiting) or the end-of-file mark (kEnded). A watch
  // that stops it makes it give kWaiting.
  host::LogTail::Step FileLines(LineWatch* watch = nullptr);
  // After a wait: the next FileLines reads what the log gained meanwhile.
  void Rearm();
  // Commits what is pending to the current zone, as the end of a plain run
  // does but making no empty zone file, and writes the checkpoint.
  void Finish();

  // The commit watch: records the commit before it begins, flushes the zone
  // file after it.
  bool BeforeCommit(run::RunState& run, const run::CommitPlan& plan) override;
  void AfterCommit(run::RunState& run, const run::CommitPlan& plan) override;

 private:
  [[noreturn]] void Refuse(std::string_view line);
  // The log's first bytes, and the entry they match.
  void ReadHead();
  // Checks that the log still holds what the checkpoint read.
  void Verify(const Checkpoint& point);
  std::uint64_t TailPrintAt(std::uint64_t seen);
  // Whether the log holds a whole line from point on.
  bool HasWorkFrom(const Checkpoint& point);
  void Restore(const Checkpoint& point);
  Checkpoint Capture(std::uint64_t position, int handler) const;
  // The log's entry written with these parts, the other entries as they are.
  void Save();
  void RunHandlers(std::size_t first);

  run::RunState& run_;
  std::span<const LineHandler> handlers_;
  host::FileHandle log_ = -1;
  std::string head_;  // up to 4 KiB of the log's start
  std::vector<Entry> entries_;
  std::optional<std::size_t> index_;  // the log's entry among them
  Entry entry_;
  std::unique_ptr<host::LogTail> tail_;
  std::string stagingName_;
  bool committed_ = false;
  std::optional<CommitRecord> record_;  // of the commit under way
};

}  // namespace cartrix::resume
