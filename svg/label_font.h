// Label text drawn into game map images with stb_truetype from a TrueType
// font file: the one the player names, or a common font of the system.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "map_canvas.h"

namespace cartrix::svg {

class LabelFont {
 public:
  ~LabelFont();
  LabelFont(LabelFont&&) noexcept;
  LabelFont& operator=(LabelFont&&) noexcept;

  // The font of a file; nothing when it cannot be read or holds no TrueType
  // font stb_truetype takes.
  static std::optional<LabelFont> Load(const std::filesystem::path& file);
  // The first common system font that loads: DejaVu Sans in the fonts
  // folder of an XDG data folder (XDG_DATA_HOME, then XDG_DATA_DIRS, by
  // default /usr/local/share and /usr/share) elsewhere than on Windows;
  // Arial, Tahoma or Segoe UI in the Windows fonts folder on Windows.
  static std::optional<LabelFont> FindSystemFont();

  // The advance of UTF-8 text at a font size in pixels.
  double TextWidth(std::string_view utf8, double pixels) const;
  // Draws UTF-8 text with its baseline starting at (x, baseline), in colour,
  // over a halo one pixel wide in haloColour.
  void Draw(MapCanvas& canvas, std::string_view utf8, double x, double baseline, double pixels,
            const Colour& colour, const Colour& haloColour) const;

 private:
  struct Face;
  explicit LabelFont(std::unique_ptr<Face> face);
  std::unique_ptr<Face> face_;
};

}  // namespace cartrix::svg
