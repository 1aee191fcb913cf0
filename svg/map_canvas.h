// The pixels of a game map image, drawn with anti-aliasing: segments as
// filled quads with round ends, label dots as discs, and single pixels
// blended in for label text.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "mapfile/map_record.h"

namespace cartrix::svg {

using mapfile::Colour;

// An RGBA image, 8 bits per channel, not premultiplied, rows top down.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // 4 * width * height bytes
};

class MapCanvas {
 public:
  // A canvas of canvasWidth x canvasHeight pixels, filled with background
  // (transparent without one); drawing reaches only its top-left mapWidth x
  // mapHeight pixels, the image region.
  MapCanvas(int canvasWidth, int canvasHeight, int mapWidth, int mapHeight,
            std::optional<Colour> background);
  ~MapCanvas();
  MapCanvas(const MapCanvas&) = delete;
  MapCanvas& operator=(const MapCanvas&) = delete;

  // A segment between two points in pixels, lineWidth wide, with round ends.
  // Shapes of one colour that follow one another are filled together, so
  // that where they overlap the edges blend only once.
  void AddSegment(const Colour& colour, double x0, double y0, double x1, double y1,
                  double lineWidth);
  void AddDisc(const Colour& colour, double x, double y, double radius);
  // Blends colour into one pixel of the image region with coverage 0-255.
  void BlendPixel(int x, int y, const Colour& colour, unsigned coverage);
  // Draws what is pending and gives the image; the canvas is spent then.
  RgbaImage Finish();

 private:
  struct Raster;
  void Render();

  std::unique_ptr<Raster> raster_;
};

}  // namespace cartrix::svg
