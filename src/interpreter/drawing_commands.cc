// BEGIN, END and PLACE sentences and the drawing state they set.
#include "interpreter/drawing_commands.h"

#include "host/ending/run_ending.h"
#include "host/numbers/number_text.h"
#include "host/text.h"
#include "interpreter/map_records.h"

namespace cartrix::interpreter {

using host::Int16;
using host::Length;
using host::Mid;

// Applies the BEGIN, END and PLACE sentences of one log line to the drawing state and writes the
// labels. Each handler returns at once without its marker, so run.markers must have been found in
// the present run.line. HandleBegin takes its words off one by one with NextWord, and the mode it
// sets decides whether a later HandlePlace writes anything.
std::string NextWord(std::string& text) {
  const Int16 blank = host::Find(1, text, " ");
  std::string word;
  if (blank.value() > 0) {
    word = host::TrimBlanks(Mid(text, 1, blank));
    text = std::string(host::TrimBlanks(host::MidToEnd(text, blank + 1)));
  } else {
    word = host::TrimBlanks(text);
    text.clear();
  }
  return word;
}

namespace {

// A colour word: rounded down, made a 32-bit integer and masked to 0..255.
Int16 ColourValue(const std::string& word) {
  // Rounding goes down before the mask, so -0.5 becomes -1 and then 255, not 0.
  const double value = host::FloorNumber(host::ParseNumber(word));
  return Int16(host::NumberToInt32(value) & 255);
}

}  // namespace

void HandleBegin(run::RunState& run) {
  const run::Marker& begin = run.markers.begin;
  if (!begin.found()) return;
  DrawState& draw = run.draw;
  draw.colour = Colour{0, 0, 0};

  // The sentence's words, without the closing double quote.
  const std::string said = host::UpperCase(host::MidToEnd(run.line, begin.fieldStart));
  // A line that ends right at the marker gives a count of -1 here, which Mid refuses with a
  // failure.
  std::string command(Mid(said, 1, Length(said) - 1));
  const std::string word = NextWord(command);
  if (word == "OUTLINE") {
    draw.mode = DrawMode::kOutline;
  } else if (word == "PATH") {
    draw.mode = DrawMode::kPath;
    draw.colour = Colour{240, 160, 0};
  }

  // Searched in the whole line, in any case; the numbers are then cut from the line itself.
  const Int16 colour = host::Find(1, host::UpperCase(run.line), "COLOR ");
  if (colour.value() > 0) {
    const Int16 start = colour + 6;
    // The count stops one short of the line's end to drop the closing quote. Missing words read as
    // 0.
    std::string numbers(Mid(run.line, start, Length(run.line) - start));
    draw.colour.red = ColourValue(NextWord(numbers));
    draw.colour.green = ColourValue(NextWord(numbers));
    draw.colour.blue = ColourValue(NextWord(numbers));
  }
}

void HandleEndAndZoneReset(run::RunState& run) {
  if (!run.markers.end.found() && !run.markers.zone.found()) return;
  run.draw.mode = DrawMode::kNone;
  // Without this, the next drawing would be joined to the old one's last point.
  run.draw.previous.reset();
}

void HandlePlace(run::RunState& run) {
  const run::Marker& place = run.markers.place;
  if (!place.found() || run.draw.mode == DrawMode::kNone) return;
  const std::string_view label =
      Mid(run.line, place.fieldStart, Length(run.line) - place.fieldStart);
  // Case matters, and the word counts anywhere in the line, a chat channel's name included.
  const PlaceStyle style =
      run.line.find("Zone") != std::string::npos ? PlaceStyle::kZoneLabel : PlaceStyle::kPlain;
  host::CheckBreak(run.host);
  WritePlaceRecord(run.host.files, run::kStagingChannel, style, run.draw.current, label);
  // A label belongs to the zone it was placed in, as a segment does.
  run.pendingSegments = true;
}

}  // namespace cartrix::interpreter
