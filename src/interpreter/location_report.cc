// The location handler: three numbers cut out of the report, rounded to whole
// numbers, and joined to the chain while a drawing is active.
#include "interpreter/location_report.h"

#include "host/number_text.h"
#include "host/run_ending.h"
#include "host/text.h"
#include "interpreter/map_records.h"

namespace cartrix::interpreter {

using host::Find;
using host::Int16;
using host::Length;
using host::Mid;

std::string StripCommas(std::string_view text) {
  std::string stripped;
  stripped.reserve(text.size());
  for (char c : text) {
    if (c != ',') stripped += c;
  }
  return stripped;
}

namespace {

// Where ".  " closes the third number, searching from start, in the line as
// if two blanks were appended to it: a period that ends the line (or that only
// a blank follows) closes it too.
Int16 FindNumberEnd(Int16 start, std::string_view line) {
  const Int16 found = Find(start, line, ".  ");
  if (found.value() > 0) return found;
  const Int16 length = Length(line);
  if (line.ends_with(". ") && length - 1 >= start) return length - 1;
  if (line.ends_with(".") && length >= start) return length;
  return 0;
}

double Coordinate(std::string_view text) {
  // Most reports group no thousands: then there are no commas to strip.
  const double value = text.find(',') == std::string_view::npos
                           ? host::ParseNumber(text)
                           : host::ParseNumber(StripCommas(text));
  return host::RoundLocation(value);
}

}  // namespace

void HandleLocation(driver::RunState& run) {
  const driver::Marker& location = run.markers.location;
  if (!location.found()) return;
  const std::string_view line = run.line;
  const Int16 s = location.fieldStart;
  const Int16 c1 = Find(s, line, ", ");
  const Int16 c2 = Find(c1 + 1, line, ", ");
  const Int16 e = FindNumberEnd(c2 + 1, line);
  const std::string_view firstText = Mid(line, s, c1 - s - 1);
  const std::string_view secondText = Mid(line, c1 + 2, c2 - c1 - 3);
  const std::string_view thirdText = Mid(line, c2 + 2, e - c2 - 3);

  DrawState& draw = run.draw;
  draw.current.first = Coordinate(firstText);
  draw.current.second = Coordinate(secondText);
  draw.current.third = Coordinate(thirdText);

  if (draw.mode == DrawMode::kNone) return;
  if (!draw.previous.IsNone()) {
    host::CheckBreak(run.host);
    WriteSegmentRecord(run.host.files, driver::kStagingChannel, draw.previous, draw.current,
                       draw.colour);
    run.pendingSegments = true;
  }
  draw.previous = draw.current;
}

}  // namespace cartrix::interpreter
