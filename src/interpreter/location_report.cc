// The location handler: three numbers cut out of the report, rounded to whole
// numbers, and joined to the chain while a drawing is active.
#include "interpreter/location_report.h"

#include <optional>

#include "host/ending/run_ending.h"
#include "host/numbers/number_parse.h"
#include "host/numbers/number_text.h"
#include "host/text.h"
#include "interpreter/map_records.h"

namespace cartrix::interpreter {

using host::Int16;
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

// The first position, searching from start, of the ", " between two numbers;
// 0 when there is none. The report's separators and its closing period
// follow each other, so the three searches of a line together pass over it
// once.
Int16 FindSeparator(std::string_view line, Int16 start) {
  for (std::size_t at = static_cast<std::size_t>(start.value() - 1);
       (at = line.find(',', at)) != std::string_view::npos; ++at) {
    if (at + 1 < line.size() && line[at + 1] == ' ') return Int16(static_cast<long long>(at + 1));
  }
  return 0;
}

// Where ".  " closes the third number, searching from start, in the line as
// if two blanks were appended to it: a period that ends the line (or that only
// a blank follows) closes it too.
Int16 FindNumberEnd(std::string_view line, Int16 start) {
  const std::size_t size = line.size();
  for (std::size_t at = static_cast<std::size_t>(start.value() - 1);
       (at = line.find('.', at)) != std::string_view::npos; ++at) {
    if ((at + 1 == size || line[at + 1] == ' ') && (at + 2 >= size || line[at + 2] == ' ')) {
      return Int16(static_cast<long long>(at + 1));
    }
  }
  return 0;
}

double Coordinate(std::string_view text) {
  // The everyday texts are rounded straight from their digits, commas and all.
  if (const std::optional<double> whole = host::RoundPlainLocation(text)) return *whole;
  return host::RoundLocation(host::ParseNumber(StripCommas(text)));
}

}  // namespace

void HandleLocation(run::RunState& run) {
  const run::Marker& location = run.markers.location;
  if (!location.found()) return;
  const std::string_view line = run.line;
  const Int16 s = location.fieldStart;
  const Int16 c1 = FindSeparator(line, s);
  const Int16 c2 = FindSeparator(line, c1 + 1);
  const Int16 e = FindNumberEnd(line, c2 + 1);
  const std::string_view firstText = Mid(line, s, c1 - s - 1);
  const std::string_view secondText = Mid(line, c1 + 2, c2 - c1 - 3);
  const std::string_view thirdText = Mid(line, c2 + 2, e - c2 - 3);

  DrawState& draw = run.draw;
  draw.current.first = Coordinate(firstText);
  draw.current.second = Coordinate(secondText);
  draw.current.third = Coordinate(thirdText);

  if (draw.mode == DrawMode::kNone) return;
  if (draw.previous) {
    host::CheckBreak(run.host);
    WriteSegmentRecord(run.host.files, run::kStagingChannel, *draw.previous, draw.current,
                       draw.colour, run.segmentTexts);
    run.pendingSegments = true;
  }
  draw.previous = draw.current;
}

}  // namespace cartrix::interpreter
