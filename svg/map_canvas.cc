// The canvas on Anti-Grain Geometry's scanline rasterizer: only its header
// parts (rasterizer, scanline, solid renderer, RGBA pixel format), so that the
// Windows build needs no library of it.
#include "map_canvas.h"

#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace cartrix::svg {

namespace {

// Shapes filled in one go at most: the rasterizer's cells grow with them.
constexpr int kShapesPerFill = 1024;
// The longest chord of the round ends, in pixels, and the fewest chords of a
// half circle: a half circle of radius 1.5 gets 7, whose chords stay 1.46
// pixels from its centre, so that an end covers the whole pixel it lies in.
constexpr double kArcStep = 0.75;
constexpr int kFewestSteps = 7;

agg::rgba8 ToAgg(const Colour& colour) {
  return agg::rgba8(colour.red, colour.green, colour.blue, 255);
}

}  // namespace

struct MapCanvas::Raster {
  RgbaImage image;
  agg::rendering_buffer buffer;
  agg::pixfmt_rgba32_plain format;
  agg::renderer_base<agg::pixfmt_rgba32_plain> base;
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
  int mapWidth = 0;
  int mapHeight = 0;
  Colour pending;
  int pendingShapes = 0;
  // The half circle of the last radius: cosines and sines of its steps.
  double arcRadius = -1;
  std::vector<std::pair<double, double>> arc;

  Raster(int canvasWidth, int canvasHeight, int width, int height)
      : format(buffer), base(format), mapWidth(width), mapHeight(height) {
    image.width = canvasWidth;
    image.height = canvasHeight;
    image.pixels.assign(4 * static_cast<std::size_t>(canvasWidth) * canvasHeight, 0);
    buffer.attach(image.pixels.data(), static_cast<unsigned>(canvasWidth),
                  static_cast<unsigned>(canvasHeight), canvasWidth * 4);
    format.attach(buffer);
    base.attach(format);
    base.clip_box(0, 0, width - 1, height - 1);
    rasterizer.clip_box(0, 0, width, height);
    rasterizer.filling_rule(agg::fill_non_zero);
  }

  // The half circle of radius r around (cx, cy) from the side (nx, ny), a
  // unit vector, turning through the direction of the segment to the other
  // side: the steps' angles turned by the side's own angle.
  void HalfCircle(double cx, double cy, double nx, double ny, double r) {
    if (r != arcRadius) {
      const int steps =
          std::max(kFewestSteps, static_cast<int>(std::ceil(std::numbers::pi * r / kArcStep)));
      arc.clear();
      for (int k = 0; k <= steps; ++k) {
        const double angle = std::numbers::pi * k / steps;
        arc.emplace_back(std::cos(angle), std::sin(angle));
      }
      arcRadius = r;
    }
    for (const auto& [c, s] : arc) {
      rasterizer.line_to_d(cx + r * (nx * c + ny * s), cy + r * (ny * c - nx * s));
    }
  }
};

MapCanvas::MapCanvas(int canvasWidth, int canvasHeight, int mapWidth, int mapHeight,
                     std::optional<Colour> background)
    : raster_(std::make_unique<Raster>(canvasWidth, canvasHeight, mapWidth, mapHeight)) {
  if (background) {
    // The whole canvas, also beyond the image region.
    raster_->base.reset_clipping(true);
    raster_->base.clear(ToAgg(*background));
    raster_->base.clip_box(0, 0, mapWidth - 1, mapHeight - 1);
  }
}

MapCanvas::~MapCanvas() = default;

void MapCanvas::Render() {
  Raster& r = *raster_;
  if (r.pendingShapes == 0) return;
  agg::render_scanlines_aa_solid(r.rasterizer, r.scanline, r.base, ToAgg(r.pending));
  r.rasterizer.reset();
  r.pendingShapes = 0;
}

void MapCanvas::AddSegment(const Colour& colour, double x0, double y0, double x1, double y1,
                           double lineWidth) {
  Raster& r = *raster_;
  if (r.pendingShapes > 0 && (!(colour == r.pending) || r.pendingShapes >= kShapesPerFill)) {
    Render();
  }
  r.pending = colour;
  ++r.pendingShapes;
  double dx = x1 - x0;
  double dy = y1 - y0;
  const double length = std::hypot(dx, dy);
  if (length > 0) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1;
    dy = 0;
  }
  const double radius = lineWidth / 2;
  // Along one side, round the far end, back along the other side and round
  // the near end: every shape turns the same way, so non-zero filling joins
  // overlapping ones.
  r.rasterizer.move_to_d(x0 - dy * radius, y0 + dx * radius);
  r.HalfCircle(x1, y1, -dy, dx, radius);
  r.HalfCircle(x0, y0, dy, -dx, radius);
  r.rasterizer.close_polygon();
}

void MapCanvas::AddDisc(const Colour& colour, double x, double y, double radius) {
  AddSegment(colour, x, y, x, y, 2 * radius);
}

void MapCanvas::BlendPixel(int x, int y, const Colour& colour, unsigned coverage) {
  Render();
  if (coverage == 0) return;
  raster_->base.blend_pixel(x, y, ToAgg(colour),
                            static_cast<agg::cover_type>(std::min(coverage, 255u)));
}

RgbaImage MapCanvas::Finish() {
  Render();
  return std::move(raster_->image);
}

}  // namespace cartrix::svg
