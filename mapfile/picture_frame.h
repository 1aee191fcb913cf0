// Where a map's points land in the picture, and the view box and pixel size
// that fit the whole drawing with a margin.
#pragma once

#include "mapfile/map_record.h"

namespace cartrix::mapfile {

// The picture's facing: by default north up and east to the right. The game's
// x grows toward the west and its z toward the south, so across is -x and down
// is z; each flip mirrors one of them.
struct Facing {
  bool flipX = false;
  bool flipY = false;
  double Across(const MapPoint& point) const { return flipX ? point.x : -point.x; }
  double Down(const MapPoint& point) const { return flipY ? -point.z : point.z; }
};

// The smallest box around the points added, in picture units.
struct Bounds {
  bool empty = true;
  double minAcross = 0;
  double maxAcross = 0;
  double minDown = 0;
  double maxDown = 0;
  void Add(double across, double down);
};

// The picture's pixel box and where the drawing lies in it. Pictures are
// drawn in pixel units, so that stroke widths and font sizes mean the same in
// every picture and renderer.
struct PictureFrame {
  // The picture's size in pixels; its longer side is the size asked for.
  int widthPixels = 0;
  int heightPixels = 0;
  // The drawing's centre in picture units, and pixels per picture unit.
  double centreAcross = 0;
  double centreDown = 0;
  double scale = 1;
  double PixelAcross(double across) const {
    return (across - centreAcross) * scale + widthPixels / 2.0;
  }
  double PixelDown(double down) const { return (down - centreDown) * scale + heightPixels / 2.0; }
};

// The frame around bounds (which must not be empty) for a picture whose
// longer side is sizePixels: a margin of a twentieth of the drawing's longer
// side on every side; a drawing smaller than 20 units is framed as if it were
// 20 units, and a narrow one gets at least a tenth of its longer side across
// its narrow way.
PictureFrame FitFrame(const Bounds& bounds, int sizePixels);

}  // namespace cartrix::mapfile
