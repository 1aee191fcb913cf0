// The view box fitting.
#include "mapfile/picture_frame.h"

#include <algorithm>
#include <cmath>

namespace cartrix::mapfile {

namespace {

// Collects a drawing's extent point by point, then derives one scale and a centre that place it in
// the picture. The points must have been added before FitFrame is called, as it does not look at
// the empty flag.
constexpr double kSmallestSpan = 20;
constexpr double kMarginShare = 0.05;
constexpr double kNarrowestShare = 0.1;

}  // namespace

void Bounds::Add(double across, double down) {
  // The first point replaces the zeros, which would otherwise pull the origin into every box.
  if (empty) {
    minAcross = maxAcross = across;
    minDown = maxDown = down;
    empty = false;
    return;
  }
  minAcross = std::min(minAcross, across);
  maxAcross = std::max(maxAcross, across);
  minDown = std::min(minDown, down);
  maxDown = std::max(maxDown, down);
}

PictureFrame FitFrame(const Bounds& bounds, int sizePixels) {
  double width = bounds.maxAcross - bounds.minAcross;
  double height = bounds.maxDown - bounds.minDown;
  const double span = std::max({width, height, kSmallestSpan});
  const double narrowest = span * kNarrowestShare;
  // Taken before the sides are widened, so that the added room falls equally on both sides of the
  // drawing.
  const double centreAcross = bounds.minAcross + width / 2;
  const double centreDown = bounds.minDown + height / 2;
  width = std::max(width, narrowest);
  height = std::max(height, narrowest);
  // For a single point both sides are 2 here; the tie goes to the width, giving 20 by 2.
  if (std::max(width, height) < span) {
    // A drawing smaller than the smallest span: its longer side grows to it.
    (width >= height ? width : height) = span;
  }
  const double margin = span * kMarginShare;
  const double boxWidth = width + 2 * margin;
  const double boxHeight = height + 2 * margin;
  const double longer = std::max(boxWidth, boxHeight);
  const double shorter = std::min(boxWidth, boxHeight);
  const int shorterPixels =
      std::max(1, static_cast<int>(std::lround(sizePixels * (shorter / longer))));

  PictureFrame frame;
  frame.widthPixels = boxWidth >= boxHeight ? sizePixels : shorterPixels;
  frame.heightPixels = boxWidth >= boxHeight ? shorterPixels : sizePixels;
  frame.centreAcross = centreAcross;
  frame.centreDown = centreDown;
  // One scale for both directions keeps the drawing's proportions.
  frame.scale = sizePixels / longer;
  return frame;
}

}  // namespace cartrix::mapfile
