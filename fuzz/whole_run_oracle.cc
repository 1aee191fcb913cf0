// The checks over a whole run's folder and output.
#include "whole_run_oracle.h"

#include <sstream>

#include "output_check.h"
#include "whole_records.h"

namespace cartrix::fuzz {
namespace {

// Judges a finished run from its exit status, output text and folder entries, which the caller has
// already collected. CheckWholeRun walks the entries to judge what is present, then walks the
// seeded names, because a file that is missing has no entry for the first walk to meet. Each
// problem adds to one report, so a single run can name several, and an empty report is a pass.
constexpr std::string_view kRunFolder = "RUN/";

// Empty when a file that held seed before the run is sound now.
std::string CheckSeededFile(std::string_view seed, std::string_view now) {
  if (!now.starts_with(seed)) return "its earlier bytes were changed";
  std::string_view added = now.substr(seed.size());
  if (added.empty()) return "";
  // An empty seed has no line to end, so records may start at once. A seed "OLD" followed by CR LF
  // and a record passes: the two bytes are dropped here and the rest is checked as records.
  if (!seed.empty() && seed.back() != '\n') {
    if (!added.starts_with("\r\n")) return "a record was glued onto its unended last line";
    added.remove_prefix(2);
  }
  return tests::WholeRecords(added) ? "" : "what was added is not whole records";
}

}  // namespace

std::string CheckWholeRun(const std::map<std::string, std::string>& seeded, std::string_view log,
                          const RunOutcome& outcome) {
  using tests::Visible;
  std::ostringstream problems;
  if (const std::string wrong = tests::CheckOutput(outcome.status, outcome.out); !wrong.empty()) {
    problems << "exit status " << outcome.status << ": " << wrong
             << "; output: " << Visible(outcome.out) << "\n";
  }
  const auto logEntry = outcome.outer.find(std::string(kLogName));
  if (logEntry == outcome.outer.end()) {
    problems << "the log is gone\n";
  } else if (logEntry->second != log) {
    problems << "the log was changed\n";
  }
  if (!outcome.outer.contains(std::string(kRunFolder))) problems << "the maps folder is gone\n";
  for (const auto& [name, bytes] : outcome.outer) {
    if (name == kLogName || name == kRunFolder) continue;
    if (!name.starts_with(kRunFolder)) {
      problems << "written beside the maps folder: " << Visible(name) << "\n";
      continue;
    }
    const std::string inRun = name.substr(kRunFolder.size());
    // A folder's name carries a trailing slash, which is all that tells it from a file here.
    if (inRun.ends_with('/')) {
      problems << "a folder was made: " << Visible(inRun) << "\n";
      continue;
    }
    const auto seed = seeded.find(inRun);
    // Names match byte for byte, so a file whose name differs from a seed only in case is judged
    // as a new one, from its first byte.
    const std::string wrong = seed != seeded.end()         ? CheckSeededFile(seed->second, bytes)
                              : tests::WholeRecords(bytes) ? ""
                                                           : "not whole records";
    if (!wrong.empty()) {
      problems << "\"" << Visible(inRun) << "\": " << wrong << ":\n"
               << Visible(bytes.substr(0, 2000)) << "\n";
    }
  }
  for (const auto& [name, bytes] : seeded) {
    if (!outcome.outer.contains(std::string(kRunFolder) + name)) {
      problems << "a seeded file went missing: " << Visible(name) << "\n";
    }
  }
  return problems.str();
}

}  // namespace cartrix::fuzz
