// Glyph rendering and font lookup for labels.
#include "label_font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace cartrix::svg {

namespace fs = std::filesystem;

namespace {

// The code points of UTF-8 text (valid, as AppendAsUtf8 makes it).
std::vector<int> CodePoints(std::string_view utf8) {
  // The lead byte gives the length, and the mask 0x7f >> length keeps its payload bits; each
  // further byte adds six. For C3 A9 the length is 2, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives
  // 0xE9. The bound on i + k keeps a sequence cut off at the end from reading past the text.
  std::vector<int> points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    int point = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    }
    points.push_back(point);
    i += static_cast<std::size_t>(length);
  }
  return points;
}

}  // namespace

// info keeps a pointer into bytes, so bytes must not change once the font is initialised. Face
// lives on the heap for the same reason: moving a LabelFont hands over the pointer and leaves the
// data where it is. A moved-from font has no Face and must not measure or draw.
struct LabelFont::Face {
  std::string bytes;
  stbtt_fontinfo info{};
};

LabelFont::LabelFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
// Defined here rather than in the header because destroying or moving the unique_ptr's target
// needs the complete Face.
LabelFont::~LabelFont() = default;
LabelFont::LabelFont(LabelFont&&) noexcept = default;
LabelFont& LabelFont::operator=(LabelFont&&) noexcept = default;

std::optional<LabelFont> LabelFont::Load(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  auto face = std::make_unique<Face>();
  face->bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  // Files too short for a font header are turned away before stb_truetype looks at the data.
  if (stream.bad() || face->bytes.size() < 12) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(face->bytes.data());
  // Index 0 takes the first font when the file is a collection. A negative offset means the data
  // is not a font it recognises.
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || static_cast<std::size_t>(offset) >= face->bytes.size() ||
      stbtt_InitFont(&face->info, data, offset) == 0) {
    return std::nullopt;
  }
  return LabelFont(std::move(face));
}

std::optional<LabelFont> LabelFont::FindSystemFont() {
  std::vector<fs::path> candidates;
#ifdef _WIN32
  for (const char* variable : {"WINDIR", "SystemRoot"}) {
    // A variable that is not set adds no candidates. When both name the same folder its fonts are
    // simply listed twice, which costs only repeated attempts to load them.
    if (const char* folder = std::getenv(variable)) {
      for (const char* name : {"arial.ttf", "tahoma.ttf", "segoeui.ttf"}) {
        candidates.push_back(fs::path(folder) / "Fonts" / name);
      }
    }
  }
#else
  // The data folders of the XDG base directories, as font libraries search
  // them: the user's own first, then the system's.
  std::vector<fs::path> folders;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // An empty variable counts as unset, here and for XDG_DATA_DIRS; without a usable HOME either,
  // the user's own folder is left out.
  if (dataHome != nullptr && *dataHome != '\0') {
    folders.emplace_back(dataHome);
  } else if (home != nullptr && *home != '\0') {
    folders.push_back(fs::path(home) / ".local/share");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  const std::string dirs =
      dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
  // Splits at colons and skips empty parts. "/a::/b" has 6 characters: the colon at 2 gives "/a",
  // the one at 3 gives nothing, then the end at 6 gives "/b" and start becomes 7, which ends the
  // loop.
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
    if (colon > start) folders.emplace_back(dirs.substr(start, colon - start));
    start = colon + 1;
  }
  // The folder outranks the name: all three paths are tried in one folder before the next folder
  // gets its turn.
  for (const fs::path& folder : folders) {
    for (const char* name : {"fonts/truetype/dejavu/DejaVuSans.ttf", "fonts/dejavu/DejaVuSans.ttf",
                             "fonts/TTF/DejaVuSans.ttf"}) {
      candidates.push_back(folder / name);
    }
  }
#endif
  for (const fs::path& candidate : candidates) {
    // A candidate that is missing or does not load is passed over, so the list may name files that
    // do not exist.
    if (auto font = Load(candidate)) return font;
  }
  return std::nullopt;
}

// Sums the same scaled advances and kerning by which Draw moves its pen, so the two must change
// together or text placed by this width will be off. The sum is not rounded, and empty text gives
// 0.
double LabelFont::TextWidth(std::string_view utf8, double pixels) const {
  const float scale = stbtt_ScaleForPixelHeight(&face_->info, static_cast<float>(pixels));
  double width = 0;
  int previous = 0;
  for (const int point : CodePoints(utf8)) {
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&face_->info, point, &advance, &bearing);
    // Kerning belongs to a pair, so the first character has none; 0 marks that there is no
    // previous one.
    if (previous != 0)
      width += scale * stbtt_GetCodepointKernAdvance(&face_->info, previous, point);
    width += scale * advance;
    previous = point;
  }
  return width;
}

void LabelFont::Draw(MapCanvas& canvas, std::string_view utf8, double x, double baseline,
                     double pixels, const Colour& colour, const Colour& haloColour) const {
  const float scale = stbtt_ScaleForPixelHeight(&face_->info, static_cast<float>(pixels));
  const std::vector<int> points = CodePoints(utf8);
  // The glyphs' coverage, placed; the halo first, then the text over it.
  struct Glyph {
    std::vector<unsigned char> coverage;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  std::vector<Glyph> glyphs;
  double pen = x;
  int previous = 0;
  // The baseline is rounded down to a whole pixel row, while the pen keeps its fraction
  // horizontally.
  const int baselinePixel = static_cast<int>(std::floor(baseline));
  for (const int point : points) {
    if (previous != 0) pen += scale * stbtt_GetCodepointKernAdvance(&face_->info, previous, point);
    // Splits the pen into a whole pixel and a fraction that is rendered into the glyph: 10.25
    // gives pixel 10 and shift 0.25. Spacing therefore stays even at small sizes. The box and the
    // bitmap calls must get the same shift, or the coverage would not fit its box.
    const int whole = static_cast<int>(std::floor(pen));
    const auto shift = static_cast<float>(pen - whole);
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetCodepointBitmapBoxSubpixel(&face_->info, point, scale, scale, shift, 0, &x0, &y0, &x1,
                                        &y1);
    Glyph glyph;
    glyph.width = x1 - x0;
    glyph.height = y1 - y0;
    glyph.left = whole + x0;
    // y0 counts downwards from the baseline and is negative above it: with the baseline at row 20
    // and y0 at -9, the glyph starts at row 11.
    glyph.top = baselinePixel + y0;
    // A blank has an empty box and gets no bitmap, but the pen still advances past it below.
    if (glyph.width > 0 && glyph.height > 0) {
      glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
      stbtt_MakeCodepointBitmapSubpixel(&face_->info, glyph.coverage.data(), glyph.width,
                                        glyph.height, glyph.width, scale, scale, shift, 0, point);
      glyphs.push_back(std::move(glyph));
    }
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&face_->info, point, &advance, &bearing);
    pen += scale * advance;
    previous = point;
  }
  // Two passes over all glyphs, so that the halo of one letter cannot cover the text of its
  // neighbour.
  for (const bool halo : {true, false}) {
    for (const Glyph& glyph : glyphs) {
      for (int gy = 0; gy < glyph.height; ++gy) {
        for (int gx = 0; gx < glyph.width; ++gx) {
          const unsigned cover = glyph.coverage[static_cast<std::size_t>(gy) * glyph.width + gx];
          if (cover == 0) continue;
          const int px = glyph.left + gx;
          const int py = glyph.top + gy;
          if (!halo) {
            canvas.BlendPixel(px, py, colour, cover);
            continue;
          }
          // Spreads each covered pixel over its 3 x 3 neighbourhood. Neighbouring pixels blend
          // into the same place repeatedly, which makes the halo denser than the glyph's own
          // coverage. Positions may lie outside the image; the canvas clips them.
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) canvas.BlendPixel(px + dx, py + dy, haloColour, cover);
          }
        }
      }
    }
  }
}

}  // namespace cartrix::svg
