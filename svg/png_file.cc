// PNG encoding with the tool's chunks, their check, and PNG decoding.
#include "png_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <limits>

#include "output_file.h"

namespace cartrix::svg {

namespace {

// Turns RGBA pixels into a PNG that can later be recognised as this tool's own. The encoder takes
// off the end chunk stb_image_write leaves, adds two text chunks and puts the end chunk back, so
// the check chunk sits at a fixed distance from the end. The check finds it by that distance and
// rebuilds it from the bytes in front. Both directions go through CheckChunk, so they cannot drift
// apart. Decoding is separate and ignores the marks.
constexpr std::string_view kSoftwareKey = "Software";
constexpr std::string_view kCheckKey = "cartrix-svg check";
// The last chunk of every PNG: length 0, "IEND" and its CRC.
constexpr std::string_view kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
// Length, type and CRC take 4 bytes each, then come the keyword, its zero byte and 16 hash digits:
// 12 + 17 + 1 + 16 = 46. HashDigits has to give exactly 16 characters, or the check looks in the
// wrong place.
constexpr std::size_t kCheckChunkSize = 12 + kCheckKey.size() + 1 + 16;

std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (const char byte : bytes) c = table[(c ^ static_cast<unsigned char>(byte)) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// A tEXt chunk: keyword, a zero byte and the text.
std::string TextChunk(std::string_view key, std::string_view text) {
  std::string body = "tEXt";
  body += key;
  body += '\0';
  body += text;
  std::string chunk;
  // The length field counts the data alone, so the 4 type bytes come off; the CRC below covers
  // type and data.
  PutBigEndian(chunk, static_cast<std::uint32_t>(body.size() - 4));
  chunk += body;
  PutBigEndian(chunk, Crc32(body));
  return chunk;
}

std::string CheckChunk(std::string_view before) {
  return TextChunk(kCheckKey, HashDigits(AddToHash(kHashStart, before)));
}

void Collect(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(const RgbaImage& image, int width, int height, bool withAlpha) {
  std::string png;
  const int channels = withAlpha ? 4 : 3;
  std::string rows;
  rows.reserve(static_cast<std::size_t>(channels) * width * height);
  for (int y = 0; y < height; ++y) {
    // Rows are found by the image's own width, since the part written may be narrower: in an image
    // 256 wide, row 2 starts at byte 2048. The part must lie within the image.
    const unsigned char* row = &image.pixels[4 * static_cast<std::size_t>(y) * image.width];
    for (int x = 0; x < width; ++x) {
      rows.append(reinterpret_cast<const char*>(row + 4 * x), static_cast<std::size_t>(channels));
    }
  }
  stbi_write_png_to_func(Collect, &png, width, height, channels, rows.data(), width * channels);
  // This stands in for the encoder's result: a failed or cut-off encoding lacks the end chunk and
  // gives an empty string.
  if (png.size() < kEnd.size() || png.compare(png.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    return "";
  }
  png.resize(png.size() - kEnd.size());
  png += TextChunk(kSoftwareKey, kProgramVersion);
  // The hash covers what png holds now, so the software chunk must be in already and the end chunk
  // must wait.
  png += CheckChunk(png);
  png += kEnd;
  return png;
}

bool IsOwnUnchangedPng(std::string_view bytes) {
  // At least 46 + 12 = 58 bytes are needed; a shorter input would make the subtraction below wrap
  // around.
  if (bytes.size() < kCheckChunkSize + kEnd.size() ||
      bytes.substr(bytes.size() - kEnd.size()) != kEnd) {
    return false;
  }
  const std::size_t check = bytes.size() - kEnd.size() - kCheckChunkSize;
  return bytes.substr(check, kCheckChunkSize) == CheckChunk(bytes.substr(0, check));
}

std::optional<RgbaImage> DecodePng(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  RgbaImage image;
  image.width = width;
  image.height = height;
  // The pixels are copied before stb's buffer is freed. There are 4 bytes a pixel whatever the
  // file holds, as 4 channels were asked for.
  image.pixels.assign(pixels, pixels + 4 * static_cast<std::size_t>(width) * height);
  stbi_image_free(pixels);
  return image;
}

}  // namespace cartrix::svg
