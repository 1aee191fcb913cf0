// The DDS layout field by field for each format, and the DXT colour blocks:
// a block's own colours come back within 5-6-5 rounding, not moved toward
// the blends of its edges.
#include "dds_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace cartrix::svg {
namespace {

std::uint32_t Field(const std::string& dds, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(dds[offset + static_cast<std::size_t>(i)]);
  }
  return value;
}

RgbaImage Filled(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                 unsigned char a) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
  return image;
}

struct LayoutCase {
  DdsFormat format;
  int width, height;
  std::uint32_t flags, pitchOrSize, formatFlags, fourCc;
  std::size_t dataSize;
};

TEST(EncodeDds, WritesThePublishedLayout) {
  const LayoutCase cases[] = {
      {DdsFormat::kDxt1, 512, 512, 0x81007, 512 * 512 / 2, 0x4, 0x31545844, 512 * 512 / 2},
      {DdsFormat::kDxt5, 520, 100, 0x81007, 520 * 100, 0x4, 0x35545844, 520 * 100},
      {DdsFormat::kRgba, 90, 33, 0x100f, 90 * 4, 0x41, 0, 90 * 33 * 4},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string dds = EncodeDds(Filled(c.width, c.height, 1, 2, 3, 255), c.format);
    ASSERT_EQ(dds.size(), 128 + c.dataSize);
    EXPECT_EQ(dds.substr(0, 4), "DDS ");
    EXPECT_EQ(Field(dds, 4), 124u);  // header size
    EXPECT_EQ(Field(dds, 8), c.flags);
    EXPECT_EQ(Field(dds, 12), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(Field(dds, 16), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(Field(dds, 20), c.pitchOrSize);
    EXPECT_EQ(Field(dds, 28), 0u);   // no mipmaps
    EXPECT_EQ(Field(dds, 76), 32u);  // pixel format size
    EXPECT_EQ(Field(dds, 80), c.formatFlags);
    EXPECT_EQ(Field(dds, 84), c.fourCc);
    if (c.format == DdsFormat::kRgba) {
      EXPECT_EQ(Field(dds, 88), 32u);
      EXPECT_EQ(Field(dds, 92), 0x00ff0000u);
      EXPECT_EQ(Field(dds, 96), 0x0000ff00u);
      EXPECT_EQ(Field(dds, 100), 0x000000ffu);
      EXPECT_EQ(Field(dds, 104), 0xff000000u);
      EXPECT_EQ(dds.substr(128, 4), std::string("\x03\x02\x01\xff", 4));  // B, G, R, A
    }
    EXPECT_EQ(Field(dds, 108), 0x1000u);  // a texture
  }
}

TEST(DdsCanvasSize, ClassicCanvasOrWholeBlocks) {
  EXPECT_EQ(DdsCanvasSize(DdsFormat::kDxt1, 436, 506).width, 512);
  EXPECT_EQ(DdsCanvasSize(DdsFormat::kDxt5, 512, 32).height, 512);
  EXPECT_EQ(DdsCanvasSize(DdsFormat::kDxt1, 513, 100).width, 516);
  EXPECT_EQ(DdsCanvasSize(DdsFormat::kDxt1, 513, 101).height, 104);
  EXPECT_EQ(DdsCanvasSize(DdsFormat::kRgba, 436, 506).width, 436);
}

// Decodes the colour half of a DXT block at one pixel.
void DecodePixel(const unsigned char* block, int pixel, int (&rgb)[3]) {
  const auto expand = [](int c, int(&out)[3]) {
    const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    out[0] = r << 3 | r >> 2;
    out[1] = g << 2 | g >> 4;
    out[2] = b << 3 | b >> 2;
  };
  const int c0 = block[0] | block[1] << 8;
  const int c1 = block[2] | block[3] << 8;
  int p0[3], p1[3];
  expand(c0, p0);
  expand(c1, p1);
  const int index = (block[4 + pixel / 4] >> (2 * (pixel % 4))) & 3;
  for (int k = 0; k < 3; ++k) {
    const int values[4] = {p0[k], p1[k], (2 * p0[k] + p1[k]) / 3, (p0[k] + 2 * p1[k]) / 3};
    rgb[k] = c0 > c1 ? values[index] : (index == 2 ? (p0[k] + p1[k]) / 2 : values[index]);
  }
}

TEST(EncodeDds, KeepsABlocksOwnColoursThroughItsBlends) {
  // The end of a line in a block: one pixel of the line's own colour, the
  // others blends of it with the background, as anti-aliased edges leave
  // them, and one of the background. A least-squares fit moves both end
  // colours toward the blends; the line's pixel must keep its colour.
  const unsigned char line[3] = {200, 30, 30};
  const unsigned char background[3] = {0xd8, 0xc8, 0xa0};
  RgbaImage image = Filled(4, 4, 0, 0, 0, 255);
  for (int pixel = 0; pixel < 16; ++pixel) {
    // Coverage 15/15 at pixel 0 down to 0 at pixel 15, most of it in between.
    const int coverage = 15 - pixel;
    for (int k = 0; k < 3; ++k) {
      image.pixels[4 * pixel + k] =
          static_cast<unsigned char>((line[k] * coverage + background[k] * (15 - coverage)) / 15);
    }
  }
  for (const DdsFormat format : {DdsFormat::kDxt1, DdsFormat::kDxt5}) {
    const std::string dds = EncodeDds(image, format);
    const auto* block = reinterpret_cast<const unsigned char*>(dds.data()) + 128 +
                        (format == DdsFormat::kDxt5 ? 8 : 0);
    for (const int pixel : {0, 15}) {
      const unsigned char* want = pixel == 0 ? line : background;
      int rgb[3];
      DecodePixel(block, pixel, rgb);
      EXPECT_LE(std::abs(rgb[0] - want[0]), 4) << pixel;
      EXPECT_LE(std::abs(rgb[1] - want[1]), 2) << pixel;
      EXPECT_LE(std::abs(rgb[2] - want[2]), 4) << pixel;
    }
  }
}

}  // namespace
}  // namespace cartrix::svg
