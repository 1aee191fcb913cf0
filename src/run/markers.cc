// One pass over the line for the common start "] You" of all five markers.
#include "run/markers.h"

#include <cstring>

#include "host/find_byte.h"

namespace cartrix::run {
namespace {

constexpr std::string_view kPrefix = "] You";

// What may follow "] You" for each marker.
constexpr std::string_view kLocationTail = "r location is ";  // 19 in all
constexpr std::string_view kZoneTail = " have entered ";      // 19 in all
constexpr std::string_view kSayTail = " say,";

bool StartsWith(std::string_view text, std::size_t at, std::string_view what) {
  return text.size() - at >= what.size() &&
         std::memcmp(text.data() + at, what.data(), what.size()) == 0;
}

void Record(Marker& marker, std::size_t at, std::size_t length) {
  if (!marker.found()) {
    marker.position = host::Int16(static_cast<long long>(at + 1));
    marker.fieldStart = host::Int16(static_cast<long long>(at + 1 + length));
  }
}

// Every marker in full after "] You": a line without one of them, such as
// the player's plain chat (`] You say, "brb"`), goes by unread.
constexpr std::string_view kTails[] = {
    kLocationTail,   kZoneTail,        " say,\"BEGIN ", " say,\"END ",
    " say,\"PLACE ", " say, \"BEGIN ", " say, \"END ",  " say, \"PLACE ",
};

// The game also says "You have entered" for notices inside a zone: "an area
// where you may not summon a mount.", "an Arena (PvP) area.". The text after
// the marker, its leading blanks passed over, tells them apart.
bool IsAreaNotice(std::string_view line, std::size_t fieldStart) {
  std::size_t at = fieldStart;
  while (at < line.size() && line[at] == ' ') ++at;
  return StartsWith(line, at, "an area ") || StartsWith(line, at, "an Arena ");
}

}  // namespace

const host::Needle kMarkerNeedle{kPrefix, kTails};

MarkerPositions FindMarkers(std::string_view line) {
  MarkerPositions classic;  // location and zone are kept here too
  MarkerPositions current;  // the say sentences in their current form
  const char* const bytes = line.data();
  const std::size_t size = line.size();
  // A prefix can stand only where all of it fits; its "]" is looked for by
  // the host's byte search, as a log line holds few of them.
  std::size_t at = 0;
  while (size - at >= kPrefix.size()) {
    const char* const bracket = host::FindByte(bytes + at, size - at - (kPrefix.size() - 1), ']');
    if (bracket == nullptr) break;
    at = static_cast<std::size_t>(bracket - bytes);
    if (std::memcmp(bytes + at + 1, kPrefix.data() + 1, kPrefix.size() - 1) != 0) {
      ++at;
      continue;
    }
    const std::size_t next = at + kPrefix.size();
    if (StartsWith(line, next, kLocationTail)) {
      Record(classic.location, at, kPrefix.size() + kLocationTail.size());
    } else if (StartsWith(line, next, kZoneTail)) {
      Record(classic.zone, at, kPrefix.size() + kZoneTail.size());
    } else if (StartsWith(line, next, kSayTail)) {
      std::size_t quote = next + kSayTail.size();
      MarkerPositions* form = &classic;
      if (quote < line.size() && line[quote] == ' ') {
        ++quote;
        form = &current;
      }
      if (quote < line.size() && line[quote] == '"') {
        const std::size_t word = quote + 1;
        const std::size_t length = word - at;
        if (StartsWith(line, word, "BEGIN "))
          Record(form->begin, at, length + 6);
        else if (StartsWith(line, word, "END "))
          Record(form->end, at, length + 4);
        else if (StartsWith(line, word, "PLACE "))
          Record(form->place, at, length + 6);
      }
    }
    at = next;
  }
  // A notice is no zone line: its line holds no zone marker at all.
  if (classic.zone.found() &&
      IsAreaNotice(line, static_cast<std::size_t>(classic.zone.fieldStart.value() - 1))) {
    classic.zone = Marker{};
  }
  if (!classic.begin.found()) classic.begin = current.begin;
  if (!classic.end.found()) classic.end = current.end;
  if (!classic.place.found()) classic.place = current.place;
  return classic;
}

}  // namespace cartrix::run
