// The property that matters for game maps: a location lands on its own
// pixels. For every segment end and label dot of a zone that lies clear of
// other colours, the pixel that the map style entry's zonerect gives by the
// game's formula has the record's colour in the PNG and, decoded by
// ImageMagick, in the DDS (within what DXT's 5-6-5 colours keep), and in the
// level's SVG picture as rsvg-convert draws it at the image's size, on every
// level, for several image sizes, formats and odd drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game_map_files.h"
#include "svg_runs.h"

namespace cartrix::svg::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::DescribeEnd;
using cartrix::tests::ReadBytes;
using cartrix::tests::ScratchFolder;
using cartrix::tests::WriteBytes;

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

// A record as the test wrote it.
struct Record {
  bool segment = true;
  double x0 = 0, z0 = 0, h0 = 0, x1 = 0, z1 = 0, h1 = 0;
  Rgb colour;
};

struct AlignmentCase {
  std::string name;
  std::vector<Record> records;
  std::vector<double> levels;  // as --levels gives them
  std::vector<std::string> args;
};

std::string ZoneText(const std::vector<Record>& records) {
  std::ostringstream out;
  out.precision(17);
  for (const Record& r : records) {
    if (r.segment) {
      out << "L " << r.x0 << ", " << r.z0 << ", " << r.h0 << ", " << r.x1 << ", " << r.z1 << ", "
          << r.h1 << ", " << r.colour.red << ", " << r.colour.green << ", " << r.colour.blue
          << "\r\n";
    } else {
      // A dot alone: no text beside it.
      out << "P " << r.x0 << ", " << r.z0 << ", " << r.h0 << ", " << r.colour.red << ", "
          << r.colour.green << ", " << r.colour.blue << ", 1, \r\n";
    }
  }
  return out.str();
}

Record Segment(double x0, double z0, double h0, double x1, double z1, double h1, Rgb colour) {
  return {true, x0, z0, h0, x1, z1, h1, colour};
}
Record Dot(double x, double z, double h, Rgb colour) { return {false, x, z, h, x, z, h, colour}; }

const Rgb kPalette[] = {{0, 0, 255},   {240, 160, 0},   {0, 0, 0},     {200, 30, 30},
                        {80, 200, 80}, {255, 255, 255}, {128, 0, 128}, {0, 128, 128}};

// A walk of segments and dots over an area, in a few colours and heights.
std::vector<Record> RandomZone(unsigned seed, double x, double z, double span, double low,
                               double high, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> place(0, span);
  std::uniform_real_distribution<double> step(-span / 8, span / 8);
  std::uniform_real_distribution<double> height(low, high);
  std::uniform_int_distribution<int> colour(0, 7);
  std::uniform_int_distribution<int> kind(0, 5);
  std::vector<Record> records;
  double cx = x + place(random);
  double cz = z + place(random);
  double ch = height(random);
  Rgb current = kPalette[0];
  for (int i = 0; i < count; ++i) {
    const int what = kind(random);
    if (what == 0) {
      records.push_back(Dot(std::round(x + place(random)), std::round(z + place(random)),
                            std::round(height(random)), kPalette[colour(random)]));
      continue;
    }
    if (what == 1) current = kPalette[colour(random)];
    const double nx = std::clamp(cx + step(random), x, x + span);
    const double nz = std::clamp(cz + step(random), z, z + span);
    const double nh = what == 2 ? height(random) : ch;
    records.push_back(Segment(std::round(cx), std::round(cz), std::round(ch), std::round(nx),
                              std::round(nz), std::round(nh), current));
    cx = nx;
    cz = nz;
    ch = nh;
  }
  return records;
}

std::vector<AlignmentCase> Cases() {
  const Rgb red{200, 30, 30};
  const Rgb blue{0, 0, 255};
  std::vector<Record> thin;
  for (int i = 0; i < 20; ++i) {
    thin.push_back(
        Segment(-5000 + 500 * i, 0, 0, -4500 + 500 * i, i % 2 == 0 ? 2 : 0, 0, kPalette[i % 8]));
  }
  std::vector<Record> stairs = {Segment(-100, -100, -60, -40, -100, -60, blue),
                                Segment(-40, -100, -60, -40, -40, -10, red),
                                Segment(-40, -40, -10, -100, -40, -10, blue),
                                Dot(-70, -70, -60, red), Dot(-70, -60, -10, kPalette[4])};
  return {
      {"one_dot", {Dot(7, 7, 7, red)}, {}, {}},
      {"one_segment_wide_image", {Segment(-3, 5, 0, 12, 5, 0, blue)}, {}, {"--image=800x120"}},
      {"long_thin_zone_dxt5", thin, {}, {"--image=512x128", "--dds=dxt5"}},
      {"negative_levels_rgba",
       RandomZone(1, -900, -700, 300, -80, -5, 60),
       {-50, -20},
       {"--dds=rgba", "--image=200x300"}},
      {"stairs_between_levels", stairs, {-30}, {"--image=256x256"}},
      {"huge_zone",
       {Segment(-1e12, -1e12, 0, 1e12, 5e11, 0, blue), Dot(0, 0, 0, red),
        Segment(3e11, 3e11, 0, 6e11, 3e11, 0, kPalette[1])},
       {},
       {}},
      {"random_three_levels",
       RandomZone(7, 100, 200, 2000, -100, 100, 120),
       {-30, 40},
       {"--dds=dxt1", "--background=ffffff"}},
      {"random_large_image", RandomZone(11, 0, 0, 500, 0, 0, 80), {}, {"--image=1000x700"}},
      {"random_transparent",
       RandomZone(5, 0, 0, 800, 0, 0, 60),
       {},
       {"--dds=dxt5", "--background=none", "--image=436x506"}},
  };
}

// The level a height lies in, counted from the top: the bounds above it.
int LevelOf(const std::vector<double>& levels, double height) {
  return static_cast<int>(
      std::count_if(levels.begin(), levels.end(), [&](double bound) { return bound > height; }));
}

struct Shape {
  double x0, y0, x1, y1, radius;
  Rgb colour;
};

double DistanceToShape(double x, double y, const Shape& s) {
  const double dx = s.x1 - s.x0;
  const double dy = s.y1 - s.y0;
  const double length = dx * dx + dy * dy;
  const double t =
      length > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy)) - s.radius;
}

// A DXT colour against the record's colour: 5-6-5 colours are about 8 and 4
// apart, so rounding moves a colour by at most half of that.
bool NearInDxt(const unsigned char* pixel, const Rgb& colour) {
  return std::abs(pixel[0] - colour.red) <= 4 && std::abs(pixel[1] - colour.green) <= 2 &&
         std::abs(pixel[2] - colour.blue) <= 4;
}

void PrintTo(const AlignmentCase& c, std::ostream* out) { *out << c.name; }

class AlignmentTest : public ::testing::TestWithParam<AlignmentCase> {};

TEST_P(AlignmentTest, EveryClearPointHasItsColourAtTheZonerectsPixel) {
  const auto tools = FindImageTools();
  if (!tools) GTEST_SKIP() << "needs identify and convert (Debian imagemagick)";
  const AlignmentCase& c = GetParam();
  // The SVG pictures are checked where rsvg-convert is at hand.
  const auto rsvg = FindTool("rsvg-convert");
  ScratchFolder scratch;
  WriteBytes(scratch.run() / "zone.txt", ZoneText(c.records));
  std::vector<std::string> args = {"--eq2=test_zone"};
  if (!c.levels.empty()) {
    std::ostringstream levels;
    levels.precision(17);
    for (std::size_t i = 0; i < c.levels.size(); ++i) levels << (i ? "," : "") << c.levels[i];
    args.push_back("--levels=" + levels.str());
  }
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("zone.txt");
  const auto run = RunSvg(scratch.run(), args);
  ASSERT_TRUE(run.exited) << DescribeEnd(run);
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  const auto entries = ReadStyleEntries(ReadBytes(scratch.run() / "test_zone_mapstyles.xml"));
  ASSERT_EQ(entries.size(), c.levels.size() + 1);
  const bool transparent =
      std::find(c.args.begin(), c.args.end(), "--background=none") != c.args.end();
  int checkedPng = 0;
  int checkedDds = 0;
  for (int level = 0; level < static_cast<int>(entries.size()); ++level) {
    const StyleEntry& entry = entries[static_cast<std::size_t>(level)];
    SCOPED_TRACE("level " + std::to_string(level) + ", zonerect " + entry.rectText);
    const std::string base = "map_test_zone_" + std::to_string(level);
    ASSERT_EQ(entry.source, "images/maps/" + base + ".dds");
    const auto png = DecodeImage(*tools, scratch.run() / (base + ".png"));
    const auto dds = DecodeImage(*tools, scratch.run() / (base + ".dds"));
    ASSERT_TRUE(png && dds);
    std::optional<Pixels> svg;
    if (rsvg) {
      const auto drawn = cartrix::tests::RunProgram(*rsvg, scratch.run(),
                                                    {"-o", base + "-svg.png", base + ".svg"});
      ASSERT_TRUE(drawn.exited && drawn.exitStatus == 0) << DescribeEnd(drawn) << drawn.err;
      svg = DecodeImage(*tools, scratch.run() / (base + "-svg.png"));
      ASSERT_TRUE(svg.has_value());
      ASSERT_EQ(svg->width, entry.width);
      ASSERT_EQ(svg->height, entry.height);
    }
    ASSERT_EQ(png->width, entry.width);
    ASSERT_EQ(png->height, entry.height);
    ASSERT_GE(dds->width, entry.width);
    ASSERT_GE(dds->height, entry.height);
    const double* r = entry.rect;
    const auto px = [&](double x) { return (-x - r[0]) / (r[2] - r[0]) * entry.width; };
    const auto py = [&](double z) { return (z - r[1]) / (r[3] - r[1]) * entry.height; };

    // What this level shows, in pixels: segments with an end on it, dots on it.
    std::vector<Shape> shapes;
    for (const Record& record : c.records) {
      const bool shown = LevelOf(c.levels, record.h0) == level ||
                         (record.segment && LevelOf(c.levels, record.h1) == level);
      if (!shown) continue;
      shapes.push_back({px(record.x0), py(record.z0), px(record.x1), py(record.z1),
                        record.segment ? 1.5 : 3.0, record.colour});
    }
    for (const Shape& shape : shapes) {
      for (const auto& [x, y] : {std::pair{shape.x0, shape.y0}, std::pair{shape.x1, shape.y1}}) {
        double clearance = 1e9;
        for (const Shape& other : shapes) {
          if (!(other.colour == shape.colour)) {
            clearance = std::min(clearance, DistanceToShape(x, y, other));
          }
        }
        if (clearance < 3) continue;
        const int ix = static_cast<int>(std::floor(x));
        const int iy = static_cast<int>(std::floor(y));
        ASSERT_TRUE(ix >= 0 && iy >= 0 && ix < entry.width && iy < entry.height) << x << "," << y;
        const unsigned char* p = png->At(ix, iy);
        EXPECT_EQ((Rgb{p[0], p[1], p[2]}), shape.colour) << "PNG at " << x << "," << y;
        EXPECT_EQ(p[3], 255) << "PNG at " << x << "," << y;
        ++checkedPng;
        if (svg) {
          const unsigned char* v = svg->At(ix, iy);
          EXPECT_LE(std::abs(v[0] - shape.colour.red) + std::abs(v[1] - shape.colour.green) +
                        std::abs(v[2] - shape.colour.blue),
                    3)
              << "SVG at " << x << "," << y;
        }
        // A DXT block is 4 x 4 pixels: clear of other colours over all of it.
        if (clearance < 3 + 4 * std::sqrt(2.0)) continue;
        const unsigned char* d = dds->At(ix, iy);
        EXPECT_TRUE(NearInDxt(d, shape.colour))
            << "DDS at " << x << "," << y << ": " << int(d[0]) << "," << int(d[1]) << ","
            << int(d[2]) << " for " << shape.colour.red << "," << shape.colour.green << ","
            << shape.colour.blue;
        if (transparent) {
          EXPECT_EQ(d[3], 255);
        }
        ++checkedDds;
      }
    }
  }
  // Each case is made so that most of its points are clear.
  EXPECT_GE(checkedPng, 1);
  EXPECT_GE(checkedDds, 1);
}

INSTANTIATE_TEST_SUITE_P(Zones, AlignmentTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<AlignmentCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace cartrix::svg::tests
