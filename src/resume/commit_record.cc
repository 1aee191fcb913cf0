// Recording and taking back commits.
#include "resume/commit_record.h"

#include "host/ending/failure.h"
#include "host/files/file_failures.h"
#include "host/files/file_name.h"
#include "host/files/text_file.h"
#include "host/names/long_names.h"
#include "resume/fingerprint.h"
#include "run/run_state.h"

namespace cartrix::resume {
namespace {

using host::HostError;

// The failure depends on both the error and the kind of call, so callers pass the kind it should
// count as, not the operation that ran: a failed delete or flush counts as a write.
void Check(HostError error, host::FileCall call) {
  if (error != HostError::kNone) host::Fail(host::FileFailure(call, error));
}

// Cuts the file back to size and flushes it.
void CutBack(host::Platform& platform, const std::string& dosName, std::uint64_t size) {
  host::FileHandle handle;
  Check(platform.Open(dosName, host::Access::kWriteOnly, &handle), host::FileCall::kOpenAppend);
  std::uint64_t at = 0;
  // Each step runs only if the one before succeeded: after a failed seek the cut would fall
  // wherever the handle stood. The handle is closed in every case, and the first error is the one
  // reported.
  HostError error = platform.Seek(handle, static_cast<std::int64_t>(size), false, &at);
  if (error == HostError::kNone) error = platform.CutAtPosition(handle);
  if (error == HostError::kNone) error = platform.FlushToDisk(handle);
  const HostError closed = platform.Close(handle);
  Check(error != HostError::kNone ? error : closed, host::FileCall::kWrite);
}

void Remove(host::Platform& platform, const std::string& dosName) {
  Check(platform.Delete(dosName), host::FileCall::kWrite);
}

}  // namespace

// Reads from offset to the end of the file. A missing file gives nullopt, which callers can tell
// from an empty one; other errors fail.
std::optional<std::string> ReadFileBytes(host::Platform& platform, const std::string& dosName,
                                         std::uint64_t offset) {
  host::FileHandle handle;
  const HostError error = platform.Open(dosName, host::Access::kReadOnly, &handle);
  if (error == HostError::kFileNotFound) return std::nullopt;
  Check(error, host::FileCall::kOpenRead);
  std::string bytes;
  std::uint64_t at = 0;
  HostError read = platform.Seek(handle, static_cast<std::int64_t>(offset), false, &at);
  char block[16 * 1024];
  while (read == HostError::kNone) {
    std::size_t got = 0;
    read = platform.Read(handle, block, sizeof block, &got);
    // A read that gives no bytes ends the loop, whether at the end of the file or on an error; the
    // check after the close tells the two apart.
    if (got == 0) break;
    bytes.append(block, got);
  }
  platform.Close(handle);
  Check(read, host::FileCall::kRead);
  return bytes;
}

// An append's record holds a name already shaped for DOS calls, while a rename's holds the plan's
// name, whose short path must be looked up each time. Gives nullopt when that lookup fails, which
// UndoCommit takes as no file there.
std::optional<std::string> ZoneFileDosName(host::Host& host, const CommitRecord& record) {
  if (!record.byRename) return record.name;
  std::string pathBuffer = host::NewPathBuffer();
  if (host::GetShortPath(host.platform, pathBuffer, record.name + '\0').value() != 0) {
    return std::nullopt;
  }
  return host::TrimNul(pathBuffer);
}

// Must run before the commit touches the zone file, since it notes the size and the tail that
// UndoCommit goes back to. A rename returns early and never sets existed, so its undo deletes the
// file instead of cutting it.
CommitRecord RecordCommit(host::Host& host, const run::CommitPlan& plan,
                          const host::FileFacts& staging, std::string_view stagingBytes) {
  CommitRecord record;
  record.byRename = plan.byRename;
  record.staging = staging;
  record.stagingPrint = Fingerprint(stagingBytes);
  if (plan.byRename) {
    record.name = plan.name;
    return record;
  }
  record.name = host::ShapeFileName(plan.name, host.platform);
  host::FileFacts before;
  const HostError error = host.platform.FactsAt(record.name, &before);
  if (error == HostError::kFileNotFound) return record;
  Check(error, host::FileCall::kOpenAppend);
  record.existed = true;
  record.before = before;
  // Where the append will start, as the Append open finds it.
  const std::uint64_t start = before.size > host::kAppendLook ? before.size - host::kAppendLook : 0;
  const std::optional<std::string> tail = ReadFileBytes(host.platform, record.name, start);
  // Bytes past the size noted in before are dropped, so the tail and the facts describe the same
  // file.
  const std::string last = tail.value_or(std::string()).substr(0, before.size - start);
  const std::size_t at = host::AppendPointIn(last, start == 0, &record.lineOpen);
  // Cutting back to the old size restores the file only if the append starts exactly at its old
  // end. With 1000 bytes and an append point at 999, the last old byte would be overwritten and
  // the cut could not bring it back. A tail that came up short also rules the undo out.
  record.undoable = at == last.size() && last.size() == before.size - start;
  return record;
}

// Runs after the commit. Only the bytes past the old size are fingerprinted, or the whole file
// where none existed before.
void RecordResult(host::Host& host, CommitRecord& record) {
  const std::optional<std::string> name = ZoneFileDosName(host, record);
  if (!name) return;
  Check(host.platform.FactsAt(*name, &record.after), host::FileCall::kOpenRead);
  const std::uint64_t from = record.existed ? record.before.size : 0;
  record.afterPrint = Fingerprint(ReadFileBytes(host.platform, *name, from).value_or(""));
}

void FlushZoneFile(host::Host& host, const CommitRecord& record) {
  const std::optional<std::string> name = ZoneFileDosName(host, record);
  if (!name) return;
  host::FileHandle handle;
  Check(host.platform.Open(*name, host::Access::kWriteOnly, &handle), host::FileCall::kOpenAppend);
  const HostError error = host.platform.FlushToDisk(handle);
  const HostError closed = host.platform.Close(handle);
  Check(error != HostError::kNone ? error : closed, host::FileCall::kWrite);
}

// Changes the file only once what is there matches the record; on a mismatch it returns kChanged
// and leaves everything as it is.
Undo UndoCommit(host::Host& host, const CommitRecord& record) {
  host::Platform& platform = host.platform;
  const std::optional<std::string> name = ZoneFileDosName(host, record);
  host::FileFacts now;
  HostError error = name ? platform.FactsAt(*name, &now) : HostError::kFileNotFound;
  if (error != HostError::kNone && error != HostError::kFileNotFound) {
    Check(error, host::FileCall::kOpenRead);
  }
  const bool exists = error == HostError::kNone;
  const std::uint64_t base = record.existed ? record.before.size : 0;

  // A provisional record is checked against the result RecordResult noted; the other two branches
  // need only what RecordCommit noted.
  if (record.provisional) {
    if (!exists || !now.SameFile(record.after) || now.size != record.after.size) {
      return Undo::kChanged;
    }
    if (Fingerprint(ReadFileBytes(platform, *name, base).value_or("")) != record.afterPrint) {
      return Undo::kChanged;
    }
  } else if (record.byRename) {
    // The staging file under the zone file's name, as the rename left it.
    if (!exists || !now.SameFile(record.staging)) return Undo::kNothingToDo;
    if (now.size != record.staging.size) return Undo::kChanged;
  } else {
    if (!record.existed && !exists) return Undo::kNothingToDo;
    if (record.existed && (!exists || !now.SameFile(record.before) || now.size < base)) {
      return Undo::kChanged;
    }
    // Nothing was appended yet, so there is nothing to cut.
    if (now.size == base) return Undo::kNothingToDo;
    if (!record.undoable) return Undo::kChanged;
    // What was appended must be the start of what the commit copied: the
    // staging file, still as it was.
    const std::string staging = host::ShapeFileName(run::kStagingFileName, platform);
    host::FileFacts stagingNow;
    if (platform.FactsAt(staging, &stagingNow) != HostError::kNone ||
        !stagingNow.SameFile(record.staging) || stagingNow.size != record.staging.size) {
      return Undo::kChanged;
    }
    const std::string copied = ReadFileBytes(platform, staging).value_or("");
    if (Fingerprint(copied) != record.stagingPrint) return Undo::kChanged;
    // A partly written append passes too. With an old size of 1000, an open last line and staging
    // bytes "L 1", the expected text is 7 bytes; a file of 1004 bytes holding the first 4 of them
    // is cut back to 1000.
    const std::string expected = (record.lineOpen ? "\r\n" : "") + copied + "\r\n";
    const std::string appended = ReadFileBytes(platform, *name, base).value_or("");
    if (appended.size() > expected.size() || expected.compare(0, appended.size(), appended) != 0) {
      return Undo::kChanged;
    }
  }
  if (record.existed) {
    CutBack(platform, *name, base);
  } else {
    Remove(platform, *name);
  }
  return Undo::kUndone;
}

}  // namespace cartrix::resume
