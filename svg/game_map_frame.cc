// Fitting and rounding of game map frames.
#include "game_map_frame.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "mapfile/number_text.h"

namespace cartrix::svg {

using mapfile::AppendFixed;
using mapfile::ReadNumber;

namespace {

constexpr double kSmallestSpan = 20;
constexpr double kMarginShare = 0.05;
constexpr double kMarginPixels = 8;
// Beyond this size a double holds no hundredths: the value is left as it is.
constexpr double kLargestRounded = 1e13;

// Rounds value to hundredths, down or up, and gives the text of the result
// and the value that text reads back as.
double RoundToHundredths(double value, bool up, std::string& text) {
  double rounded = value;
  if (std::abs(value) < kLargestRounded) {
    const double hundredths = up ? std::ceil(value * 100) : std::floor(value * 100);
    rounded = hundredths / 100;
  }
  std::string written;
  AppendFixed(written, rounded, 2);
  text += written;
  std::string_view readBack(written);
  double readValue = rounded;
  ReadNumber(readBack, readValue);
  return readValue;
}

}  // namespace

std::optional<GameMapFrame> FitGameMapFrame(const Bounds& drawing, int width, int height) {
  const double spanAcross = std::max(drawing.maxAcross - drawing.minAcross, kSmallestSpan);
  const double spanDown = std::max(drawing.maxDown - drawing.minDown, kSmallestSpan);
  const double margin = kMarginShare * std::max(spanAcross, spanDown);
  const double pad = std::min({kMarginPixels, width / 8.0, height / 8.0});
  const double unitsPerPixel = std::max((spanAcross + 2 * margin) / (width - 2 * pad),
                                        (spanDown + 2 * margin) / (height - 2 * pad));
  // The centre from both ends halved, so that huge values do not overflow.
  const double centreAcross = drawing.minAcross / 2 + drawing.maxAcross / 2;
  const double centreDown = drawing.minDown / 2 + drawing.maxDown / 2;
  const double halfWidth = unitsPerPixel * width / 2;
  const double halfHeight = unitsPerPixel * height / 2;

  GameMapFrame frame;
  frame.width = width;
  frame.height = height;
  frame.rect.left = RoundToHundredths(centreAcross - halfWidth, false, frame.text);
  frame.text += ',';
  frame.rect.top = RoundToHundredths(centreDown - halfHeight, false, frame.text);
  frame.text += ',';
  frame.rect.right = RoundToHundredths(centreAcross + halfWidth, true, frame.text);
  frame.text += ',';
  frame.rect.bottom = RoundToHundredths(centreDown + halfHeight, true, frame.text);
  const double across = frame.rect.right - frame.rect.left;
  const double down = frame.rect.bottom - frame.rect.top;
  if (!std::isfinite(across) || !std::isfinite(down) || !(across > 0) || !(down > 0)) {
    return std::nullopt;
  }
  return frame;
}

}  // namespace cartrix::svg
