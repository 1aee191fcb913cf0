// SVG text of map pictures.
#include "svg_picture.h"

#include <string>

#include "mapfile/markup_escape.h"
#include "mapfile/number_text.h"
#include "mapfile/text_encoding.h"

namespace cartrix::svg {

using mapfile::AppendAsUtf8;
using mapfile::AppendFixed;
using mapfile::AppendXmlEscaped;

// Writes a map picture as SVG text, appending straight to the sink's buffer. The calls must come
// in document order: Begin, the segment group with its polylines, the label group with its labels,
// then End; nothing here checks this. Points arrive in picture units and the frame turns them into
// pixels. Commit follows each added point, polyline end and label. A file without records takes a
// separate path that writes a whole document in one call.
void AppendColour(std::string& out, const Colour& colour) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '#';
  for (const unsigned char part : {colour.red, colour.green, colour.blue}) {
    out += kHex[part >> 4];
    out += kHex[part & 15];
  }
}

// The bytes become UTF-8 first and are escaped after, so the escaping sees the final characters.
void AppendText(std::string& out, std::string_view bytes) {
  std::string utf8;
  AppendAsUtf8(utf8, bytes);
  AppendXmlEscaped(out, utf8);
}

namespace {

constexpr double kStrokePixels = 1.5;
constexpr double kDotPixels = 2.5;
// Indexed by a label's size less one, so sizes run from 1 to 3.
constexpr double kFontPixels[3] = {12, 16, 20};
constexpr double kHaloShare = 0.25;  // of the font size
constexpr int kPointsPerLine = 10;
// Pixels are written to a hundredth.
constexpr int kDecimals = 2;

// A dark halo behind light text, a light one behind dark text.
Colour HaloFor(const Colour& colour) {
  // The weights add up to 1000, which keeps the sum whole, so the limit is 150 of 255. Orange 240,
  // 160, 0 gives 165680 and gets the dark halo; blue 0, 0, 255 gives 29070 and gets the light one.
  const int luma = 299 * colour.red + 587 * colour.green + 114 * colour.blue;
  return luma > 150 * 1000 ? Colour{0x30, 0x30, 0x30} : kBackground;
}

// Stops inside the viewBox attribute: the caller must add the four numbers and close the quote and
// the tag.
void AppendHead(std::string& out, int widthPixels, int heightPixels) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += kGeneratorComment;
  out += "\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  out += std::to_string(widthPixels);
  out += "\" height=\"";
  out += std::to_string(heightPixels);
  out += "\" viewBox=\"";
}

}  // namespace

void SvgPicture::Begin(std::string_view titleBytes) {
  std::string& out = sink_.text();
  AppendHead(out, frame_.widthPixels, frame_.heightPixels);
  out += "0 0 " + std::to_string(frame_.widthPixels) + " " + std::to_string(frame_.heightPixels);
  out += "\">\n<title>";
  AppendText(out, titleBytes);
  out += "</title>\n<rect width=\"" + std::to_string(frame_.widthPixels) + "\" height=\"" +
         std::to_string(frame_.heightPixels) + "\" fill=\"";
  AppendColour(out, kBackground);
  out += "\"/>\n";
}

void SvgPicture::AppendPoint(double across, double down) {
  std::string& out = sink_.text();
  AppendFixed(out, frame_.PixelAcross(across), kDecimals);
  out += ',';
  AppendFixed(out, frame_.PixelDown(down), kDecimals);
}

void SvgPicture::BeginSegments() {
  sink_.text() += "<g fill=\"none\" stroke-width=\"";
  AppendFixed(sink_.text(), kStrokePixels, kDecimals);
  sink_.text() += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
}

void SvgPicture::BeginPolyline(const Colour& colour, double across, double down) {
  std::string& out = sink_.text();
  out += "<polyline stroke=\"";
  AppendColour(out, colour);
  // The stroke keeps its width on screen when the picture is scaled.
  out += "\" vector-effect=\"non-scaling-stroke\" points=\"";
  AppendPoint(across, down);
  pointsOnLine_ = 1;
}

void SvgPicture::AddPoint(double across, double down) {
  std::string& out = sink_.text();
  // A line break separates points as well as a blank does, and keeps lines short. BeginPolyline
  // counts the start as the first point, so 25 points fall into lines of 10, 10 and 5.
  if (pointsOnLine_ == kPointsPerLine) {
    out += '\n';
    pointsOnLine_ = 0;
  } else {
    out += ' ';
  }
  AppendPoint(across, down);
  ++pointsOnLine_;
  sink_.Commit();
}

void SvgPicture::EndPolyline() {
  sink_.text() += "\"/>\n";
  sink_.Commit();
}

void SvgPicture::EndSegments() { sink_.text() += "</g>\n"; }

// Painting the stroke first lets the fill cover its inner half, so the halo does not eat into the
// letters.
void SvgPicture::BeginLabels() {
  sink_.text() +=
      "<g font-family=\"sans-serif\" stroke-linejoin=\"round\" paint-order=\"stroke\">\n";
}

void SvgPicture::AddLabel(double across, double down, const Colour& colour, int size,
                          std::string_view labelBytes) {
  std::string& out = sink_.text();
  const double font = kFontPixels[size - 1];
  const double x = frame_.PixelAcross(across);
  const double y = frame_.PixelDown(down);
  // In a picture 1000 wide, a dot at x = 700 has its text end at 695, and one at 300 has it start
  // at 305. A dot exactly in the middle gets its text on the right.
  const bool onLeft = x > frame_.widthPixels / 2.0;
  out += "<circle cx=\"";
  AppendFixed(out, x, kDecimals);
  out += "\" cy=\"";
  AppendFixed(out, y, kDecimals);
  out += "\" r=\"";
  AppendFixed(out, kDotPixels, kDecimals);
  out += "\" fill=\"";
  AppendColour(out, colour);
  out += "\"/>\n";
  // Dropped control characters may leave blanks at the ends.
  std::string label;
  AppendAsUtf8(label, labelBytes);
  const std::size_t first = label.find_first_not_of(' ');
  // Reached by an empty label and by one of nothing but blanks. Past this point a non-blank
  // character exists, so the search for the last one cannot fail.
  if (first == std::string::npos) {
    sink_.Commit();
    return;  // the dot alone
  }
  label.erase(label.find_last_not_of(' ') + 1);
  label.erase(0, first);
  out += "<text x=\"";
  AppendFixed(out, onLeft ? x - 2 * kDotPixels : x + 2 * kDotPixels, kDecimals);
  out += "\" y=\"";
  // SVG places text by its baseline, so it is lowered to centre the letters on the dot: by 7
  // pixels for a font of 20.
  AppendFixed(out, y + 0.35 * font, kDecimals);
  out += "\" font-size=\"";
  AppendFixed(out, font, kDecimals);
  // This closes the font-size value and leaves its own quote open; the fill text that follows
  // closes it in either case.
  if (onLeft) out += "\" text-anchor=\"end";
  out += "\" fill=\"";
  AppendColour(out, colour);
  out += "\" stroke=\"";
  AppendColour(out, HaloFor(colour));
  out += "\" stroke-width=\"";
  AppendFixed(out, font * kHaloShare, kDecimals);
  out += "\">";
  AppendXmlEscaped(out, label);
  out += "</text>\n";
  sink_.Commit();
}

void SvgPicture::EndLabels() { sink_.text() += "</g>\n"; }

void SvgPicture::End() { sink_.text() += "</svg>\n"; }

// Uses a fixed size, as there is no extent to derive one from, and writes everything from head to
// closing tag, so no SvgPicture is needed.
void WriteEmptyPicture(OutputSink& sink, std::string_view titleBytes) {
  std::string& out = sink.text();
  AppendHead(out, 240, 60);
  out += "0 0 240 60\">\n<title>";
  AppendText(out, titleBytes);
  out += "</title>\n<rect width=\"240\" height=\"60\" fill=\"";
  AppendColour(out, kBackground);
  out +=
      "\"/>\n<text x=\"120\" y=\"35\" text-anchor=\"middle\" font-family=\"sans-serif\" "
      "font-size=\"14\" fill=\"#555555\">Empty map: no records</text>\n</svg>\n";
}

}  // namespace cartrix::svg
