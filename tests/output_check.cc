// Whether a run's standard output fits its exit status (see output_check.h).
#include "output_check.h"

#include <algorithm>
#include <array>
#include <map>

#include "run_cartrix.h"

namespace cartrix::tests {
namespace {

// Keyed by exit status. CheckOutput builds the expected report from these texts and compares it
// whole, so a changed letter here fails runs that end with that number.
const std::map<int, std::string_view>& Catalogue() {
  static const std::map<int, std::string_view> catalogue = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  return catalogue;
}

}  // namespace

std::string CheckOutput(int status, const std::string& out) {
  if (status == 0) {
    return out.empty() ? "" : "a normal end printed something";
  }
  if (status == 1) {
    // Each entry is the entire output, line ends included: one byte more or less is a mismatch.
    // The first has no leading CR LF, unlike the other three.
    static constexpr std::array<std::string_view, 4> kStatusOne = {
        "ERROR! LFNRen Function did not complete successfully.\r\n", "\r\nOut of memory\r\n",
        "\r\nDOS memory-arena error\r\n", "\r\nFar heap corrupt\r\n"};
    const bool known = std::find(kStatusOne.begin(), kStatusOne.end(), out) != kStatusOne.end();
    return known ? "" : "exit status 1 without the refused-rename message";
  }
  const auto entry = Catalogue().find(status);
  // A status without an entry, such as 2, is wrong whatever was printed.
  if (entry == Catalogue().end()) return "exit status that is no failure number";
  // Status 53 expects CR LF, "File not found in line No line number in module CARTRIX  at address
  // ", the mask, CR LF; the two blanks before "at" count.
  const std::string report = "\r\n" + std::string(entry->second) +
                             " in line No line number in module CARTRIX  at address " +
                             std::string(kAddressMask) + "\r\n";
  // The report holds the mask in place of an address, so the output is masked before comparing.
  return MaskAddresses(out) == report ? "" : "not the report of failure " + std::to_string(status);
}

}  // namespace cartrix::tests
