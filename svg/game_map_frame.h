// The frame of a game map image: the rectangle of the world (the map style's
// zonerect) that an image region of W x H pixels covers, fitted to a level's
// drawing, and where a point lands in the image.
#pragma once

#include <optional>
#include <string>

#include "mapfile/picture_frame.h"

namespace cartrix::svg {

using mapfile::Bounds;

// The zonerect's four values as the map style holds them: left and right are
// the negated x of the image's left and right edges, top and bottom the z of
// its top and bottom edges. In picture units (Facing's default across and
// down) they are simply the edges.
struct ZoneRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// A location x, z lands at
//   px = (-x - left) / (right - left) * width
//   py = (z - top) / (bottom - top) * height
// which is what the game does with the entry; across is -x and down is z.
struct GameMapFrame {
  int width = 0;
  int height = 0;
  ZoneRect rect;     // the rounded values, as written
  std::string text;  // "left,top,right,bottom", at most 2 decimals each
  double PixelX(double across) const {
    return (across - rect.left) / (rect.right - rect.left) * width;
  }
  double PixelY(double down) const { return (down - rect.top) / (rect.bottom - rect.top) * height; }
};

// The frame of an image region of width x height pixels around drawing (in
// picture units; empty is not allowed): one scale across and down, the
// drawing centred, a margin of a twentieth of its longer side and at least a
// few pixels on every side; a drawing smaller than 20 units is framed as if
// it were 20 units. The edges are rounded outward to hundredths and the
// frame holds the values its text reads back as, so that what is written
// and what is drawn agree exactly. Nothing when the drawing is too large for
// the arithmetic (a span beyond a double).
std::optional<GameMapFrame> FitGameMapFrame(const Bounds& drawing, int width, int height);

}  // namespace cartrix::svg
