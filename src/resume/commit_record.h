// The record of a commit that a later run may have to take back, made before
// the commit touches a file, and the taking back: only while the zone file is
// exactly as that commit left it (or as a commit cut short could have left
// it) is it cut back or removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "resume/resume_file.h"
#include "run/commit_watch.h"

namespace cartrix::resume {

// The whole bytes of a file a DOS name designates, from offset on; nothing
// when it does not exist.
std::optional<std::string> ReadFileBytes(host::Platform& platform, const std::string& dosName,
                                         std::uint64_t offset = 0);

// The DOS name of the zone file a commit record names; nothing when no file
// of that name exists (a long name without alias).
std::optional<std::string> ZoneFileDosName(host::Host& host, const CommitRecord& record);

// What the commit will do to the zone file and the staging file, read before
// it begins.
CommitRecord RecordCommit(host::Host& host, const run::CommitPlan& plan,
                          const host::FileFacts& staging, std::string_view stagingBytes);

// After the commit went through: what it left, for a provisional record.
void RecordResult(host::Host& host, CommitRecord& record);

// Makes sure the zone file has reached the disk.
void FlushZoneFile(host::Host& host, const CommitRecord& record);

enum class Undo {
  kNothingToDo,  // the commit changed nothing
  kUndone,       // the zone file is back as it was before the commit
  kChanged,      // the file is not as the commit left it: nothing was touched
};
// Takes the commit back. An intended record may stand for a commit cut short
// anywhere; a provisional one only for the result it recorded.
Undo UndoCommit(host::Host& host, const CommitRecord& record);

}  // namespace cartrix::resume
