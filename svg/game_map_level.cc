// Level surveys and the two drawings of a level.
#include "game_map_level.h"

#include "dds_file.h"
#include "mapfile/line_reader.h"
#include "mapfile/map_record.h"
#include "mapfile/markup_escape.h"
#include "mapfile/number_text.h"
#include "mapfile/text_encoding.h"
#include "polyline_joiner.h"
#include "svg_picture.h"

namespace cartrix::svg {

using mapfile::AppendAsUtf8;
using mapfile::AppendFixed;
using mapfile::AppendXmlEscaped;
using mapfile::Facing;
using mapfile::ForEachLineOfFile;
using mapfile::IsBlankLine;
using mapfile::MapRecord;
using mapfile::ParseMapRecord;

namespace {

// Reads the zone's map file as a stream, once for the survey and up to three times more for each
// level drawn, so that no list of records is kept. SurveyZone counts what each level shows and
// gathers its bounds; the caller fits a frame to those bounds, and DrawLevel then turns the same
// records into pixels of that frame. The canvas and the SVG text get the same coordinates from one
// callback, which keeps image and picture alike. Survey and drawing must be given the same file,
// options and labels flag, or the frame will not fit what is drawn.
constexpr int kDecimals = 2;
// Measured from the dot's centre: 6 pixels, of which the dot's radius takes 3.
constexpr double kTextGap = 2 * kGameMapDotRadius;
constexpr double kBaselineShare = 0.35;  // of the font size, below the dot

// The survey's bounds and the drawn pixels both pass through this one facing; using another in
// either place would move the drawing out of its frame.
const Facing kGameFacing;

// A segment belongs to the levels of its two ends only. One that runs from level 0 to level 2 is
// not shown on level 1, though it passes through it. SurveyZone counts by the same rule, and the
// two must stay in step.
bool OnLevel(const GameMapOptions& options, int level, const MapRecord& record) {
  if (LevelOf(options, record.from.height) == level) return true;
  return record.kind == MapRecord::Kind::kSegment && LevelOf(options, record.to.height) == level;
}

// Reads the records of file that level shows, of one kind.
bool ForEachOnLevel(const std::filesystem::path& file, const GameMapOptions& options, int level,
                    MapRecord::Kind kind, const std::function<void(const MapRecord&)>& onRecord) {
  // One record serves for all lines, so what onRecord receives is overwritten by the next line.
  MapRecord record;
  return ForEachLineOfFile(file, [&](std::uint64_t, std::string_view line) {
    // Lines that do not parse are passed over without a word here, because the survey has already
    // counted them.
    if (ParseMapRecord(line, record) && record.kind == kind && OnLevel(options, level, record)) {
      onRecord(record);
    }
  });
}

// Where a label's text goes: beside the dot, on the side that faces the
// middle of the image.
struct TextPlace {
  bool onLeft = false;
  double x = 0;
  double baseline = 0;
};

// In an image 436 pixels wide, a label of size 2 at x 300 lies right of the middle (218), so its
// text ends at 294 and its baseline is 0.35 * 16 = 5.6 pixels below the dot's centre. A label
// exactly in the middle has its text on the right. The size must be 1 to 3, as it indexes the font
// sizes.
TextPlace PlaceText(const GameMapFrame& frame, const LevelLabel& label) {
  TextPlace place;
  place.onLeft = label.x > frame.width / 2.0;
  place.x = place.onLeft ? label.x - kTextGap : label.x + kTextGap;
  place.baseline = label.y + kBaselineShare * kGameMapFontPixels[label.size - 1];
  return place;
}

// The SVG polylines of a level, as the joiner hands them on.
class LevelPolylines : public PolylineSink {
 public:
  explicit LevelPolylines(OutputSink& sink) : sink_(sink) {}
  // Leaves the points attribute open: AddPoint extends it and EndPolyline closes it, so nothing
  // else may write to the sink between these calls.
  void BeginPolyline(const Colour& colour, double x, double y) override {
    std::string& out = sink_.text();
    out += "<polyline stroke=\"";
    AppendColour(out, colour);
    out += "\" points=\"";
    AppendPoint(x, y);
  }
  void AddPoint(double x, double y) override {
    sink_.text() += ' ';
    AppendPoint(x, y);
    sink_.Commit();
  }
  void EndPolyline() override { sink_.text() += "\"/>\n"; }

 private:
  void AppendPoint(double x, double y) {
    AppendFixed(sink_.text(), x, kDecimals);
    sink_.text() += ',';
    AppendFixed(sink_.text(), y, kDecimals);
  }
  OutputSink& sink_;
};

}  // namespace

bool SurveyZone(const std::filesystem::path& file, const GameMapOptions& options, bool labels,
                ZoneSurvey& survey) {
  // Starts from nothing, so that a survey used before does not add to the new counts.
  survey = ZoneSurvey();
  // LevelOf gives 0 to LevelCount - 1, so with this size each index below is in range.
  survey.levels.resize(static_cast<std::size_t>(LevelCount(options)));
  MapRecord record;
  return ForEachLineOfFile(file, [&](std::uint64_t number, std::string_view line) {
    if (!ParseMapRecord(line, record)) {
      // A blank line does not parse either but is no fault, so it is not counted. The count is
      // still 0 at the first bad line only, which is the one whose number is kept.
      if (!IsBlankLine(line) && survey.skippedLines++ == 0) survey.firstSkippedLine = number;
      return;
    }
    // Labels count here even when they are not drawn, which lets the caller tell a file of labels
    // only from a file without records.
    ++survey.records;
    const double fromAcross = kGameFacing.Across(record.from);
    const double fromDown = kGameFacing.Down(record.from);
    if (record.kind == MapRecord::Kind::kLabel) {
      if (!labels) return;
      LevelSurvey& level =
          survey.levels[static_cast<std::size_t>(LevelOf(options, record.from.height))];
      ++level.labels;
      level.bounds.Add(fromAcross, fromDown);
      // A label with blank text still has its dot and its place in the bounds; it just needs no
      // font.
      if (!LabelText(record.label).empty()) ++survey.labelTexts;
      return;
    }
    const int first = LevelOf(options, record.from.height);
    const int second = LevelOf(options, record.to.height);
    // The second entry is null when both ends lie on one level, so that the segment is counted
    // there once and not twice.
    LevelSurvey* const shown[2] = {
        &survey.levels[static_cast<std::size_t>(first)],
        first == second ? nullptr : &survey.levels[static_cast<std::size_t>(second)]};
    for (LevelSurvey* level : shown) {
      if (level == nullptr) continue;
      ++level->segments;
      level->bounds.Add(fromAcross, fromDown);
      // Both ends widen the bounds of both levels, since each level draws the whole segment and
      // not just the part at its own height.
      level->bounds.Add(kGameFacing.Across(record.to), kGameFacing.Down(record.to));
    }
  });
}

bool ForEachLevelSegment(const std::filesystem::path& file, const GameMapOptions& options,
                         int level, const GameMapFrame& frame,
                         const std::function<void(const LevelSegment&)>& onSegment) {
  return ForEachOnLevel(file, options, level, MapRecord::Kind::kSegment, [&](const MapRecord& r) {
    onSegment({r.colour, frame.PixelX(kGameFacing.Across(r.from)),
               frame.PixelY(kGameFacing.Down(r.from)), frame.PixelX(kGameFacing.Across(r.to)),
               frame.PixelY(kGameFacing.Down(r.to))});
  });
}

bool ForEachLevelLabel(const std::filesystem::path& file, const GameMapOptions& options, int level,
                       const GameMapFrame& frame,
                       const std::function<void(const LevelLabel&)>& onLabel) {
  // The label's bytes are passed on from the shared record, so a callback that keeps them must
  // copy them.
  return ForEachOnLevel(file, options, level, MapRecord::Kind::kLabel, [&](const MapRecord& r) {
    onLabel({r.colour, r.size, frame.PixelX(kGameFacing.Across(r.from)),
             frame.PixelY(kGameFacing.Down(r.from)), r.label});
  });
}

std::string LabelText(std::string_view labelBytes) {
  std::string text;
  AppendAsUtf8(text, labelBytes);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // The end is cut first, while the index of the first character still holds: "  Dock " is cut at
  // 6, then loses its first 2 characters.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
  return text;
}

// The weights add up to 1000, so the sum is the brightness times 1000 and fits an int (255000 at
// most). Yellow (255, 255, 0) gives 225930 and a dark halo; pure red gives 76245 and the parchment
// one.
Colour LabelHalo(const Colour& colour) {
  const int luma = 299 * colour.red + 587 * colour.green + 114 * colour.blue;
  return luma > 150 * 1000 ? Colour{0x30, 0x30, 0x30} : kParchment;
}

// On false the picture already holds part of its text and image is left as it was, so the caller
// must discard the picture.
bool DrawLevel(const std::filesystem::path& file, const GameMapOptions& options, int level,
               const LevelSurvey& survey, const GameMapFrame& frame, bool labels,
               const LabelFont* font, std::string_view titleUtf8, OutputSink& picture,
               RgbaImage& image) {
  const CanvasSize canvasSize = DdsCanvasSize(options.format, frame.width, frame.height);
  MapCanvas canvas(canvasSize.width, canvasSize.height, frame.width, frame.height,
                   options.background);
  std::string& out = picture.text();
  const std::string width = std::to_string(frame.width);
  const std::string height = std::to_string(frame.height);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += kGeneratorComment;
  out += "\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\">\n<title>";
  AppendXmlEscaped(out, titleUtf8);
  out += "</title>\n";
  if (options.background) {
    out += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"";
    AppendColour(out, *options.background);
    out += "\"/>\n";
  }
  out += "<g fill=\"none\" stroke-width=\"";
  AppendFixed(out, kGameMapLineWidth, kDecimals);
  out += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  LevelPolylines polylines(picture);
  PolylineJoiner joiner(polylines);
  // The survey saves a reading of the file for a level without segments; its group is then written
  // empty.
  if (survey.segments > 0 &&
      !ForEachLevelSegment(file, options, level, frame, [&](const LevelSegment& s) {
        canvas.AddSegment(s.colour, s.x0, s.y0, s.x1, s.y1, kGameMapLineWidth);
        joiner.AddSegment(s.colour, s.x0, s.y0, s.x1, s.y1);
      })) {
    return false;
  }
  // Must come before the group is closed: the joiner writes through the same sink, and a polyline
  // ended later would land outside the group.
  joiner.Break();
  picture.text() += "</g>\n";
  if (labels && survey.labels > 0) {
    picture.text() +=
        "<g font-family=\"DejaVu Sans, sans-serif\" stroke-linejoin=\"round\" "
        "paint-order=\"stroke\">\n";
    // Texts and dots take a reading each, so that no text covers a dot, not even that of another
    // label.
    bool read = ForEachLevelLabel(file, options, level, frame, [&](const LevelLabel& label) {
      const std::string text = LabelText(label.labelBytes);
      if (text.empty()) return;
      const double pixels = kGameMapFontPixels[label.size - 1];
      const TextPlace place = PlaceText(frame, label);
      if (font != nullptr) {
        // The canvas needs the text's left edge, so its width is taken off here; the SVG keeps
        // place.x and anchors the text's end there instead.
        const double x = place.onLeft ? place.x - font->TextWidth(text, pixels) : place.x;
        font->Draw(canvas, text, x, place.baseline, pixels, label.colour, LabelHalo(label.colour));
      }
      std::string& o = picture.text();
      o += "<text x=\"";
      AppendFixed(o, place.x, kDecimals);
      o += "\" y=\"";
      AppendFixed(o, place.baseline, kDecimals);
      o += "\" font-size=\"";
      AppendFixed(o, pixels, kDecimals);
      if (place.onLeft) o += "\" text-anchor=\"end";
      o += "\" fill=\"";
      AppendColour(o, label.colour);
      o += "\" stroke=\"";
      AppendColour(o, LabelHalo(label.colour));
      o += "\" stroke-width=\"2\">";
      AppendXmlEscaped(o, text);
      o += "</text>\n";
      picture.Commit();
    });
    // Labels without text get their dot here as well. After a failed first reading the second is
    // not tried.
    read = read && ForEachLevelLabel(file, options, level, frame, [&](const LevelLabel& label) {
             canvas.AddDisc(label.colour, label.x, label.y, kGameMapDotRadius);
             std::string& o = picture.text();
             o += "<circle cx=\"";
             AppendFixed(o, label.x, kDecimals);
             o += "\" cy=\"";
             AppendFixed(o, label.y, kDecimals);
             o += "\" r=\"";
             AppendFixed(o, kGameMapDotRadius, kDecimals);
             o += "\" fill=\"";
             AppendColour(o, label.colour);
             o += "\"/>\n";
             picture.Commit();
           });
    if (!read) return false;
    picture.text() += "</g>\n";
  }
  picture.text() += "</svg>\n";
  image = canvas.Finish();
  return true;
}

}  // namespace cartrix::svg
