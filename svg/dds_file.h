// DDS images as the game's map window loads them: the 128-byte header (magic,
// surface description and pixel format, by the published layout), one
// surface, no mipmaps, in DXT1, DXT5 or uncompressed 32-bit A8R8G8B8.
#pragma once

#include <string>

#include "map_canvas.h"

namespace cartrix::svg {

enum class DdsFormat { kDxt1, kDxt5, kRgba };

// The canvas an image region of width x height pixels takes in this format:
// for DXT1 and DXT5 512 x 512 when the region fits in it, else the region
// with both sides rounded up to a multiple of 4 (whole blocks); for RGBA the
// region itself.
struct CanvasSize {
  int width = 0;
  int height = 0;
};
CanvasSize DdsCanvasSize(DdsFormat format, int width, int height);

// The DDS file of image, whose size must be the canvas size of its format.
// DXT1 keeps no alpha: it is meant for opaque images.
std::string EncodeDds(const RgbaImage& image, DdsFormat format);

}  // namespace cartrix::svg
