// Two readings: the extent, then the lines and dots.
#include "thumbnail.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "mapfile/map_record.h"
#include "mapfile/picture_frame.h"
#include "record_reader.h"

namespace cartrix::view {

using mapfile::MapRecord;

namespace {

// The colour behind the drawing, as in the pictures.
constexpr mapfile::Colour kBackground = {0xe8, 0xe4, 0xd8};

// A grid of colours stored row by row from the top, filled with the background at first. Plot and
// Line change it, and AppendBmp writes it out as a complete image file.
class Bitmap {
 public:
  Bitmap(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, kBackground) {}

  void Plot(long x, long y, const mapfile::Colour& colour) {
    // Pixels outside the grid are dropped, so Line and the dots in MakeThumbnail may run over an
    // edge without checks of their own.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
  }

  // Bresenham's algorithm for all directions: after rounding the ends it needs only integers, and
  // error decides whether x, y or both step. From (0,0) to (3,1), dx is 3, dy is -1 and error
  // starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1). Equal ends give one pixel.
  void Line(double fromX, double fromY, double toX, double toY, const mapfile::Colour& colour) {
    long x = std::lround(fromX);
    long y = std::lround(fromY);
    const long endX = std::lround(toX);
    const long endY = std::lround(toY);
    const long dx = std::labs(endX - x);
    const long dy = -std::labs(endY - y);
    const long stepX = x < endX ? 1 : -1;
    const long stepY = y < endY ? 1 : -1;
    long error = dx + dy;
    for (;;) {
      Plot(x, y, colour);
      if (x == endX && y == endY) return;
      const long twice = 2 * error;
      if (twice >= dy) error += dy, x += stepX;
      if (twice <= dx) error += dx, y += stepY;
    }
  }

  // A BMP of 24-bit pixels, bottom row first, rows padded to four bytes.
  void AppendBmp(std::string& out) const {
    // Rounds the row up to a multiple of four: 5 pixels take 15 bytes, stored as 16 with one byte
    // of padding.
    const std::uint32_t row = static_cast<std::uint32_t>((width_ * 3 + 3) / 4 * 4);
    const std::uint32_t data = row * static_cast<std::uint32_t>(height_);
    // Writes the lowest byte first, as BMP requires, whatever the byte order of the machine.
    auto put = [&out](std::uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    out += "BM";
    put(54 + data, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width_), 4);
    // A positive height tells readers that the bottom row comes first, so it must agree with the
    // downward loop over y below.
    put(static_cast<std::uint32_t>(height_), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(data, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = height_ - 1; y >= 0; --y) {
      for (int x = 0; x < width_; ++x) {
        const mapfile::Colour& c = pixels_[static_cast<std::size_t>(y) * width_ + x];
        out += static_cast<char>(c.blue);
        out += static_cast<char>(c.green);
        out += static_cast<char>(c.red);
      }
      for (std::uint32_t pad = static_cast<std::uint32_t>(width_) * 3; pad < row; ++pad) out += '\0';
    }
  }

 private:
  int width_;
  int height_;
  std::vector<mapfile::Colour> pixels_;
};

}  // namespace

// Plans the range once, then reads it twice, because the scale is known only when all bounds have
// been gathered. The image is appended to bmp, which is not cleared first and stays untouched when
// false is returned.
bool MakeThumbnail(const SharedFile& file, std::string& bmp) {
  ReadPlan plan;
  if (!PlanReading(file, file.Size(), ReadPosition(), plan)) return false;
  const mapfile::Facing facing;
  mapfile::Bounds bounds;
  // Both passes parse into this one record, so its values hold only until the next line is parsed.
  MapRecord record;
  auto survey = [&](std::string_view line) {
    if (!mapfile::ParseMapRecord(line, record)) return;
    bounds.Add(facing.Across(record.from), facing.Down(record.from));
    bounds.Add(facing.Across(record.to), facing.Down(record.to));
  };
  if (!ForEachLineBetween(file, 0, plan.next.end, survey)) return false;
  if (bounds.empty) {
    // With no bounds there is nothing to fit, so the picture gets a fixed size of 192 by 96.
    Bitmap(kThumbnailPixels, kThumbnailPixels / 2).AppendBmp(bmp);
    return true;
  }
  const mapfile::PictureFrame frame = mapfile::FitFrame(bounds, kThumbnailPixels);
  Bitmap bitmap(frame.widthPixels, frame.heightPixels);
  auto draw = [&](std::string_view line) {
    if (!mapfile::ParseMapRecord(line, record)) return;
    const double fromX = frame.PixelAcross(facing.Across(record.from));
    const double fromY = frame.PixelDown(facing.Down(record.from));
    if (record.kind == MapRecord::Kind::kSegment) {
      bitmap.Line(fromX, fromY, frame.PixelAcross(facing.Across(record.to)),
                  frame.PixelDown(facing.Down(record.to)), record.colour);
      return;
    }
    // A record that is no segment becomes a square of 3 by 3 pixels: a centre at (10.4, 7.6)
    // rounds to (10, 8) and covers x 9 to 11 and y 7 to 9.
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        bitmap.Plot(std::lround(fromX) + dx, std::lround(fromY) + dy, record.colour);
      }
    }
  };
  // Ends at the same plan.next.end as the survey, so no line is drawn from beyond the range that
  // set the frame.
  if (!ForEachLineBetween(file, 0, plan.next.end, draw)) return false;
  bitmap.AppendBmp(bmp);
  return true;
}

}  // namespace cartrix::view
