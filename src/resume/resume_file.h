// The resume file of a maps folder: for each log that a run filed only what
// it gained, where in the log the next run goes on, with every value the line
// handlers read there, and the commit that may stand half-done. A log's entry
// is found by its content: the fingerprint of its first bytes. The file is a
// text of short lines; names and other texts of the log are written with
// every byte outside "!".."~" and "%" as %XX, numbers in hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/platform.h"
#include "interpreter/draw_state.h"

namespace cartrix::resume {

// The file, and the name a new one is written under before it takes the
// old one's place. Neither can be a zone file's or the staging file's name.
inline constexpr std::string_view kResumeFileName = "CARTRIX.DAT";
inline constexpr std::string_view kResumeNewName = "CARTRIXR.TMP";

// A place in the log where the run stood with nothing pending: the staging
// file held nothing that the next run needs.
struct Checkpoint {
  std::uint64_t position = 0;  // the start of the line the run goes on with
  int handler = 0;             // the first of that line's handlers still to run
  // The bytes of the log up to here were read: position, or the end of the
  // line when handlers of it ran. tail: the fingerprint of up to 4 KiB
  // before seen.
  std::uint64_t seen = 0;
  std::uint64_t tail = 0;
  std::string parsedZone;
  std::string currentZone;
  bool pendingSegments = false;
  interpreter::DrawState draw;
};

// A commit as the run recorded it before the commit touched a file, with
// what undoes it: the zone file appended to (its identity, size and last
// line before) or made by renaming the staging file; the staging file's
// facts and fingerprint. A provisional commit went through at the end of a
// run, but the next run takes it back when it files more, since where those
// records belong is known only later; its result is recorded too.
struct CommitRecord {
  bool provisional = false;
  bool byRename = false;
  std::string name;  // append: the shaped DOS name; rename: the long name
  bool existed = false;
  host::FileFacts before;  // append to an existing file
  bool lineOpen = false;   // its last line had no line end
  bool undoable = true;    // writing starts at its end (no end-of-file mark there)
  host::FileFacts staging;
  std::uint64_t stagingPrint = 0;
  host::FileFacts after;  // provisional: the zone file as the commit left it
  std::uint64_t afterPrint = 0;  // of its bytes behind before.size
};

struct Entry {
  std::uint64_t headLength = 0;  // up to 4 KiB
  std::uint64_t head = 0;
  Checkpoint checkpoint;
  std::optional<CommitRecord> commit;
  // With a provisional commit: where the run ended.
  std::optional<Checkpoint> after;
};

// The entries of the folder's resume file: none when there is no file.
// Failure 53-style reports for a file that cannot be read; one that is not
// a resume file raises kNotAResumeFile.
std::vector<Entry> ReadResumeFile(host::Host& host);
// Writes the entries to a new file, flushed to the disk, that then replaces
// the old one in one step.
void WriteResumeFile(host::Host& host, const std::vector<Entry>& entries);

// The text of a resume file, and the entries of one; nothing when the text
// is not a resume file.
std::string ResumeText(const std::vector<Entry>& entries);
std::optional<std::vector<Entry>> ParseResumeText(std::string_view text);

// Raised for a resume file that this version cannot read.
struct NotAResumeFile {};

}  // namespace cartrix::resume
