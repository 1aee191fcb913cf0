// The small picture of a map on the index page: the whole drawing, north up
// and east right, fitted as the pictures of cartrix-svg are, drawn one pixel
// wide into a small bitmap and sent as a BMP image.
#pragma once

#include <string>

#include "shared_file.h"

namespace cartrix::view {

inline constexpr int kThumbnailPixels = 192;

// The BMP file of the picture of file's whole lines; false when the file
// cannot be read. A file without records gives a picture of the background.
bool MakeThumbnail(const SharedFile& file, std::string& bmp);

}  // namespace cartrix::view
