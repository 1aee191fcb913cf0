// DDS header and surface: the header field by field, DXT colour blocks fitted
// to keep a map's exact colours, DXT5 alpha blocks by stb_dxt.
#include "dds_file.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cstdint>

namespace cartrix::svg {

namespace {

constexpr int kClassicSide = 512;

// Header flags, pixel format flags and caps of the published layout.
constexpr std::uint32_t kCaps = 0x1;
constexpr std::uint32_t kHeight = 0x2;
constexpr std::uint32_t kWidth = 0x4;
constexpr std::uint32_t kPitch = 0x8;
constexpr std::uint32_t kPixelFormat = 0x1000;
constexpr std::uint32_t kLinearSize = 0x80000;
constexpr std::uint32_t kAlphaPixels = 0x1;
constexpr std::uint32_t kFourCc = 0x4;
constexpr std::uint32_t kRgb = 0x40;
constexpr std::uint32_t kTexture = 0x1000;
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;

void Put(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}

std::uint32_t FourCc(const char (&code)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

void PutHeader(std::string& out, DdsFormat format, int width, int height) {
  const bool compressed = format != DdsFormat::kRgba;
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  const std::uint32_t blockBytes = format == DdsFormat::kDxt1 ? 8 : 16;
  out += "DDS ";
  Put(out, kHeaderSize);
  Put(out, kCaps | kHeight | kWidth | kPixelFormat | (compressed ? kLinearSize : kPitch));
  Put(out, h);
  Put(out, w);
  Put(out, compressed ? std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4) * blockBytes : w * 4);
  Put(out, 0);                               // depth
  Put(out, 0);                               // mipmap count: none
  for (int i = 0; i < 11; ++i) Put(out, 0);  // reserved
  Put(out, kPixelFormatSize);
  if (compressed) {
    Put(out, kFourCc);
    Put(out, FourCc(format == DdsFormat::kDxt1 ? "DXT1" : "DXT5"));
    for (int i = 0; i < 5; ++i) Put(out, 0);  // bit count and masks
  } else {
    Put(out, kRgb | kAlphaPixels);
    Put(out, 0);
    Put(out, 32);
    Put(out, 0x00ff0000);  // red
    Put(out, 0x0000ff00);  // green
    Put(out, 0x000000ff);  // blue
    Put(out, 0xff000000);  // alpha
  }
  Put(out, kTexture);
  for (int i = 0; i < 4; ++i) Put(out, 0);  // caps 2 to 4, reserved
}

// A 5-6-5 colour rounded from 8-bit channels, and back.
std::uint16_t To565(const unsigned char* rgb) {
  const auto round = [](unsigned value, unsigned top) { return (value * top + 127) / 255; };
  return static_cast<std::uint16_t>(round(rgb[0], 31) << 11 | round(rgb[1], 63) << 5 |
                                    round(rgb[2], 31));
}

void From565(std::uint16_t colour, int (&rgb)[3]) {
  const int r = colour >> 11;
  const int g = (colour >> 5) & 63;
  const int b = colour & 31;
  rgb[0] = r << 3 | r >> 2;
  rgb[1] = g << 2 | g >> 4;
  rgb[2] = b << 3 | b >> 2;
}

// The colour half of a block: its end colours are the two pixels farthest
// apart, so that a line's own colour and the background stay what they are
// (up to the 5-6-5 rounding) where a least-squares fit would move both toward
// the blends of the edges; each pixel takes the nearest of the four colours.
// Pixels that are mostly transparent have no say in the end colours, unless
// all are.
void PackColourBlock(const unsigned char* block, unsigned char* out) {
  constexpr unsigned char kVisible = 128;
  bool anyVisible = false;
  for (int i = 0; i < 16; ++i) anyVisible = anyVisible || block[4 * i + 3] >= kVisible;
  const auto counts = [&](int i) { return !anyVisible || block[4 * i + 3] >= kVisible; };
  int first = 0;
  int second = 0;
  int farthest = -1;
  for (int i = 0; i < 16; ++i) {
    if (!counts(i)) continue;
    for (int j = i; j < 16; ++j) {
      if (!counts(j)) continue;
      int distance = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = block[4 * i + c] - block[4 * j + c];
        distance += d * d;
      }
      if (distance > farthest) {
        farthest = distance;
        first = i;
        second = j;
      }
    }
  }
  std::uint16_t c0 = To565(block + 4 * first);
  std::uint16_t c1 = To565(block + 4 * second);
  if (c0 < c1) std::swap(c0, c1);
  std::uint32_t indices = 0;
  if (c0 != c1) {
    // Four colours (c0 > c1): the ends and two blends between them.
    int palette[4][3];
    From565(c0, palette[0]);
    From565(c1, palette[1]);
    for (int c = 0; c < 3; ++c) {
      palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
      palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    }
    for (int i = 0; i < 16; ++i) {
      int best = 0;
      int bestDistance = -1;
      for (int k = 0; k < 4; ++k) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
          const int d = block[4 * i + c] - palette[k][c];
          distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
          bestDistance = distance;
          best = k;
        }
      }
      indices |= static_cast<std::uint32_t>(best) << (2 * i);
    }
  }
  out[0] = static_cast<unsigned char>(c0 & 0xff);
  out[1] = static_cast<unsigned char>(c0 >> 8);
  out[2] = static_cast<unsigned char>(c1 & 0xff);
  out[3] = static_cast<unsigned char>(c1 >> 8);
  for (int k = 0; k < 4; ++k) out[4 + k] = static_cast<unsigned char>((indices >> (8 * k)) & 0xff);
}

}  // namespace

CanvasSize DdsCanvasSize(DdsFormat format, int width, int height) {
  if (format == DdsFormat::kRgba) return {width, height};
  if (width <= kClassicSide && height <= kClassicSide) return {kClassicSide, kClassicSide};
  return {(width + 3) / 4 * 4, (height + 3) / 4 * 4};
}

std::string EncodeDds(const RgbaImage& image, DdsFormat format) {
  std::string out;
  PutHeader(out, format, image.width, image.height);
  const auto pixel = [&](int x, int y) {
    return &image.pixels[4 * (static_cast<std::size_t>(y) * image.width + x)];
  };
  if (format == DdsFormat::kRgba) {
    out.reserve(out.size() + image.pixels.size());
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const unsigned char* p = pixel(x, y);
        const char bgra[4] = {static_cast<char>(p[2]), static_cast<char>(p[1]),
                              static_cast<char>(p[0]), static_cast<char>(p[3])};
        out.append(bgra, 4);
      }
    }
    return out;
  }
  const bool alpha = format == DdsFormat::kDxt5;
  unsigned char block[64];
  unsigned char alphas[16];
  for (int by = 0; by < image.height; by += 4) {
    for (int bx = 0; bx < image.width; bx += 4) {
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          // A canvas is whole blocks; the edge pixel stands in otherwise.
          const unsigned char* p =
              pixel(std::min(bx + x, image.width - 1), std::min(by + y, image.height - 1));
          std::copy(p, p + 4, block + 4 * (4 * y + x));
        }
      }
      unsigned char packed[16];
      if (alpha) {
        // DXT5's alpha half is a BC4 block of the alpha channel.
        for (int i = 0; i < 16; ++i) alphas[i] = block[4 * i + 3];
        stb_compress_bc4_block(packed, alphas);
      }
      PackColourBlock(block, packed + (alpha ? 8 : 0));
      out.append(reinterpret_cast<const char*>(packed), alpha ? 16 : 8);
    }
  }
  return out;
}

}  // namespace cartrix::svg
