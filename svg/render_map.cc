// The readings of a map file and the picture they make.
#include "render_map.h"

#include "mapfile/line_reader.h"
#include "mapfile/map_record.h"
#include "polyline_joiner.h"
#include "svg_picture.h"

namespace cartrix::svg {

using mapfile::FitFrame;
using mapfile::ForEachLineOfFile;
using mapfile::IsBlankLine;
using mapfile::MapRecord;
using mapfile::ParseMapRecord;

namespace {

// Reads a map file line by line, first to measure it and then to draw it. The survey's bounds fix
// the frame, and its counts decide which drawing passes run at all. Both steps therefore need the
// same file and the same settings. The two band tests serve counting and drawing alike, which
// keeps the counts true to what is drawn. A segment needs both ends in the band, a label its one
// point.
bool SegmentInBand(const RenderSettings& settings, const MapRecord& record) {
  return !settings.band ||
         (settings.band->Holds(record.from.height) && settings.band->Holds(record.to.height));
}

bool LabelInBand(const RenderSettings& settings, const MapRecord& record) {
  return !settings.band || settings.band->Holds(record.from.height);
}

}  // namespace

std::string DescribeSkippedLines(std::uint64_t lines, std::uint64_t first) {
  const std::string count = lines == 1 ? "1 line is not a map record"
                                       : std::to_string(lines) + " lines are not map records";
  return count + " (the first is line " + std::to_string(first) + ")";
}

bool SurveyMap(const std::filesystem::path& file, const RenderSettings& settings,
               MapSurvey& survey) {
  survey = MapSurvey();
  const Facing& facing = settings.facing;
  MapRecord record;
  return ForEachLineOfFile(file, [&](std::uint64_t number, std::string_view line) {
    if (!ParseMapRecord(line, record)) {
      if (!IsBlankLine(line)) {
        // The old count is tested, so just the first skipped line stores its number.
        if (survey.skippedLines++ == 0) survey.firstSkippedLine = number;
      }
      return;
    }
    ++survey.records;
    // Bounds grow before the band is tested, so pictures of different bands of one file share a
    // frame and line up.
    survey.bounds.Add(facing.Across(record.from), facing.Down(record.from));
    if (record.kind == MapRecord::Kind::kSegment) {
      survey.bounds.Add(facing.Across(record.to), facing.Down(record.to));
      if (SegmentInBand(settings, record)) ++survey.segmentsDrawn;
    } else if (settings.labels && LabelInBand(settings, record)) {
      ++survey.labelsDrawn;
    }
  });
}

bool WriteMapPicture(const std::filesystem::path& file, std::string_view titleBytes,
                     const RenderSettings& settings, const MapSurvey& survey, OutputSink& sink) {
  // Without records the bounds hold no point to fit a frame to, so the file is not read again.
  if (survey.records == 0) {
    WriteEmptyPicture(sink, titleBytes);
    return true;
  }
  const Facing& facing = settings.facing;
  SvgPicture picture(sink, FitFrame(survey.bounds, settings.sizePixels));
  picture.Begin(titleBytes);
  MapRecord record;
  if (survey.segmentsDrawn > 0) {
    picture.BeginSegments();
    PolylineJoiner joiner(picture);
    const bool read = ForEachLineOfFile(file, [&](std::uint64_t, std::string_view line) {
      if (!ParseMapRecord(line, record) || record.kind != MapRecord::Kind::kSegment) return;
      if (!SegmentInBand(settings, record)) {
        // Without this break, a later segment starting where the drawn run stopped would join it
        // across the segment left out. Labels and unreadable lines return earlier and leave the
        // run open.
        joiner.Break();
        return;
      }
      joiner.AddSegment(record.colour, facing.Across(record.from), facing.Down(record.from),
                        facing.Across(record.to), facing.Down(record.to));
    });
    // The sink then holds an unfinished document, with its elements still open.
    if (!read) return false;
    // The last run is still open after the final line; its polyline must be closed before the
    // group around it.
    joiner.Break();
    picture.EndSegments();
  }
  if (survey.labelsDrawn > 0) {
    picture.BeginLabels();
    const bool read = ForEachLineOfFile(file, [&](std::uint64_t, std::string_view line) {
      if (!ParseMapRecord(line, record) || record.kind != MapRecord::Kind::kLabel ||
          !LabelInBand(settings, record)) {
        return;
      }
      picture.AddLabel(facing.Across(record.from), facing.Down(record.from), record.colour,
                       record.size, record.label);
    });
    if (!read) return false;
    picture.EndLabels();
  }
  picture.End();
  return true;
}

}  // namespace cartrix::svg
