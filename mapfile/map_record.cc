// The record grammar of map files.
#include "mapfile/map_record.h"

#include <cmath>

#include "mapfile/number_text.h"

namespace cartrix::mapfile {

namespace {

// Parses a record by eating the line from the front: each small reader takes a view by reference,
// removes what it matched and gives false when the text does not fit. ParseMapRecord chains them
// with &&, so the order of the calls is the order of the fields and the first mismatch stops the
// line.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

// A number with the blanks before it.
bool Field(std::string_view& text, double& value) {
  SkipBlanks(text);
  return ReadNumber(text, value);
}

// The comma after a field, with the blanks before it.
bool Comma(std::string_view& text) {
  SkipBlanks(text);
  if (text.empty() || text.front() != ',') return false;
  text.remove_prefix(1);
  return true;
}

// Coordinates beyond this are no place of a map; kept out, they leave the
// differences the view box is made of finite.
constexpr double kLargestCoordinate = 1e300;

bool Coordinate(std::string_view& text, double& value) {
  return Field(text, value) && std::abs(value) <= kLargestCoordinate;
}

bool Point(std::string_view& text, MapPoint& point) {
  return Coordinate(text, point.x) && Comma(text) && Coordinate(text, point.z) && Comma(text) &&
         Coordinate(text, point.height);
}

unsigned char ColourValue(double value) {
  // Rounds halves up, so 127.5 becomes 128, then limits the result before the cast, since
  // converting a double that does not fit is undefined: 300 gives 255 and -4 gives 0.
  const double rounded = std::floor(value + 0.5);
  return static_cast<unsigned char>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

bool ColourFields(std::string_view& text, Colour& colour) {
  double red = 0;
  double green = 0;
  double blue = 0;
  if (!(Field(text, red) && Comma(text) && Field(text, green) && Comma(text) &&
        Field(text, blue))) {
    return false;
  }
  colour = {ColourValue(red), ColourValue(green), ColourValue(blue)};
  return true;
}

}  // namespace

bool IsBlankLine(std::string_view line) {
  SkipBlanks(line);
  return line.empty();
}

// record is filled while fields are read, so after false it may hold a mix of old and new values.
// An L line leaves size and label as they were, which matters when one record is used again.
bool ParseMapRecord(std::string_view line, MapRecord& record) {
  SkipBlanks(line);
  if (line.empty()) return false;
  const char letter = line.front();
  line.remove_prefix(1);
  if (letter == 'L') {
    record.kind = MapRecord::Kind::kSegment;
    if (!(Point(line, record.from) && Comma(line) && Point(line, record.to) && Comma(line) &&
          ColourFields(line, record.colour))) {
      return false;
    }
    // Only blanks may follow the ninth number; a tenth field rejects the line.
    return IsBlankLine(line);
  }
  if (letter == 'P') {
    record.kind = MapRecord::Kind::kLabel;
    double size = 1;
    if (!(Point(line, record.from) && Comma(line) && ColourFields(line, record.colour) &&
          Comma(line) && Field(line, size))) {
      return false;
    }
    const double rounded = std::floor(size + 0.5);
    // Sizes round like colours: 2.5 gives 3, 0 gives 1 and 9 gives 3.
    record.size = rounded < 1 ? 1 : rounded > 3 ? 3 : static_cast<int>(rounded);
    record.to = record.from;
    SkipBlanks(line);
    if (line.empty()) {
      record.label = {};
      return true;
    }
    // The label may be left out, but whatever follows the size must begin with a comma. Further
    // commas belong to the label.
    if (line.front() != ',') return false;
    line.remove_prefix(1);
    SkipBlanks(line);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    // No bytes are copied, so the label is valid only while the caller's line is.
    record.label = line;
    return true;
  }
  return false;
}

}  // namespace cartrix::mapfile
