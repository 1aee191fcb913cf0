// What a run that must survive a stop in the middle of a commit is told of
// each commit: how the commit will move the records, before it touches a
// file, and that it is done. A plain run has no watch.
#pragma once

#include <string>

namespace cartrix::run {

struct RunState;

struct CommitPlan {
  std::string zone;
  // The name the commit opens or makes: the short alias of an existing
  // long-named zone file, else the zone file's name.
  std::string name;
  // A new long-named zone file, made by renaming the staging file to name;
  // otherwise the staging file is appended to name.
  bool byRename = false;
};

class CommitWatch {
 public:
  // Before the commit: false lets the commit make no change at all (the
  // staging file holds nothing to move, say).
  virtual bool BeforeCommit(RunState& run, const CommitPlan& plan) = 0;
  // After a commit that went through.
  virtual void AfterCommit(RunState& run, const CommitPlan& plan) = 0;

 protected:
  ~CommitWatch() = default;
};

}  // namespace cartrix::run
