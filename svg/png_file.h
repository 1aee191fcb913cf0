// PNG images of game maps: written with stb_image_write and marked with two
// text chunks, the tool's name and a check chunk holding a hash of every byte
// before it, so that a later run can tell a PNG it wrote, unchanged, from one
// that an editor saved; read back with stb_image.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "map_canvas.h"

namespace cartrix::svg {

// The PNG of the top-left width x height pixels of image, with alpha when
// withAlpha is set (else RGB).
std::string EncodePng(const RgbaImage& image, int width, int height, bool withAlpha);

// True when bytes are a PNG this tool wrote, unchanged.
bool IsOwnUnchangedPng(std::string_view bytes);

// The pixels of a PNG file as RGBA; nothing when it is no PNG stb_image reads.
std::optional<RgbaImage> DecodePng(std::string_view bytes);

}  // namespace cartrix::svg
