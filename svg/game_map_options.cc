// Reading of the game map options.
#include "game_map_options.h"

#include <algorithm>

#include "mapfile/number_text.h"

namespace cartrix::svg {

using mapfile::ReadNumber;

namespace {

// Turns the text of each game map option into fields of GameMapOptions. A reader checks the whole
// value before it assigns anything, so a refused value leaves the options as they were and comes
// back quoted in the message. LevelOf relies on the ascending order that ParseLevels enforces.
constexpr int kSmallestSide = 32;
constexpr int kLargestSide = 8192;

bool ReadSide(std::string_view text, int& side) {
  // Five digits at most keep the sum below from overflowing an int. Leading zeros pass, signs and
  // blanks do not.
  if (text.empty() || text.size() > 5) return false;
  side = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    side = side * 10 + (c - '0');
  }
  return side >= kSmallestSide && side <= kLargestSide;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ParseGameMapName(std::string_view value, GameMapOptions& options) {
  // The name becomes part of file names, so this also keeps out dots and path separators.
  const bool sound = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!sound) {
    return "--eq2 wants a NAME of letters, digits and _ only, not '" + std::string(value) + "'";
  }
  options.name = value;
  return "";
}

std::string ParseLevels(std::string_view value, GameMapOptions& options) {
  const std::string problem =
      "--levels wants heights in ascending order, separated by commas (such as -54,-30), not '" +
      std::string(value) + "'";
  std::vector<double> levels;
  std::string_view rest = value;
  for (;;) {
    double height = 0;
    // An equal height is refused too, since the level between two equal bounds could hold nothing.
    if (!ReadNumber(rest, height) || (!levels.empty() && height <= levels.back())) return problem;
    levels.push_back(height);
    if (rest.empty()) break;
    if (rest.front() != ',') return problem;
    rest.remove_prefix(1);
  }
  options.levels = std::move(levels);
  return "";
}

std::string ParseImageSize(std::string_view value, GameMapOptions& options) {
  // Splits at the first x; a second one ends up in the height, where ReadSide refuses it.
  const std::size_t cross = value.find('x');
  int width = 0;
  int height = 0;
  if (cross == std::string_view::npos || !ReadSide(value.substr(0, cross), width) ||
      !ReadSide(value.substr(cross + 1), height)) {
    return "--image wants WIDTHxHEIGHT in pixels, each from " + std::to_string(kSmallestSide) +
           " to " + std::to_string(kLargestSide) + ", not '" + std::string(value) + "'";
  }
  options.width = width;
  options.height = height;
  return "";
}

std::string ParseDdsFormat(std::string_view value, GameMapOptions& options) {
  if (value == "dxt1") {
    options.format = DdsFormat::kDxt1;
  } else if (value == "dxt5") {
    options.format = DdsFormat::kDxt5;
  } else if (value == "rgba") {
    options.format = DdsFormat::kRgba;
  } else {
    return "--dds wants dxt1, dxt5 or rgba, not '" + std::string(value) + "'";
  }
  return "";
}

std::string ParseBackground(std::string_view value, GameMapOptions& options) {
  if (value == "none") {
    options.background.reset();
    return "";
  }
  int digits[6] = {};
  bool sound = value.size() == 6;
  // The length is checked before any digit is read, and the loop stops at the first bad one. For
  // d8c8a0 the pairs give 13 * 16 + 8 = 216, then 200 and 160.
  for (std::size_t i = 0; sound && i < 6; ++i) {
    digits[i] = HexDigit(value[i]);
    sound = digits[i] >= 0;
  }
  if (!sound) {
    return "--background wants RRGGBB (six hex digits) or none, not '" + std::string(value) + "'";
  }
  options.background = Colour{static_cast<unsigned char>(digits[0] * 16 + digits[1]),
                              static_cast<unsigned char>(digits[2] * 16 + digits[3]),
                              static_cast<unsigned char>(digits[4] * 16 + digits[5])};
  return "";
}

int LevelOf(const GameMapOptions& options, double height) {
  // Counts the bounds above the height. With -54,-30 a height of -60 has two above it and lies in
  // level 2, -54 has one and lies in level 1, and -30 has none and lies in level 0.
  const auto above = std::upper_bound(options.levels.begin(), options.levels.end(), height);
  return static_cast<int>(options.levels.end() - above);
}

}  // namespace cartrix::svg
