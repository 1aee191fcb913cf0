// The game map frame over generated drawings: its text has at most two
// decimals and is exactly what is drawn with, the drawing lies inside with
// its margin and centred, and the scale is the same across and down.
#include "game_map_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <string>

#include "mapfile/number_text.h"

namespace cartrix::svg {
namespace {

struct Drawing {
  Bounds bounds;
  int width = 0;
  int height = 0;
};

Drawing RandomDrawing(std::mt19937& random) {
  std::uniform_real_distribution<double> exponent(-1, 12);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> side(32, 2000);
  const double scale = std::pow(10.0, exponent(random));
  Drawing drawing;
  const double across = unit(random) * scale;
  const double down = unit(random) * scale;
  drawing.bounds.Add(across, down);
  // A point, a line, or an area of any shape.
  switch (random() % 3) {
    case 0:
      break;
    case 1:
      drawing.bounds.Add(across + std::abs(unit(random)) * scale, down);
      break;
    default:
      drawing.bounds.Add(across + std::abs(unit(random)) * scale,
                         down + std::abs(unit(random)) * scale);
  }
  drawing.width = side(random);
  drawing.height = side(random);
  return drawing;
}

TEST(FitGameMapFrame, HoldsTheDrawingInTheTextItIsDrawnFrom) {
  std::mt19937 random(19);
  const std::regex hundredths("-?[0-9]+(\\.[0-9]{1,2})?");
  for (int round = 0; round < 5000; ++round) {
    const Drawing d = RandomDrawing(random);
    const auto frame = FitGameMapFrame(d.bounds, d.width, d.height);
    ASSERT_TRUE(frame.has_value());
    SCOPED_TRACE(frame->text + " for " + std::to_string(d.width) + "x" + std::to_string(d.height));

    // Four values of at most two decimals, read back as the frame's own.
    std::string_view text = frame->text;
    const double* values[] = {&frame->rect.left, &frame->rect.top, &frame->rect.right,
                              &frame->rect.bottom};
    for (int i = 0; i < 4; ++i) {
      const std::size_t comma = i < 3 ? text.find(',') : text.size();
      ASSERT_NE(comma, std::string_view::npos);
      const std::string field(text.substr(0, comma));
      EXPECT_TRUE(std::regex_match(field, hundredths)) << field;
      EXPECT_EQ(std::stod(field), *values[i]) << field;
      text.remove_prefix(i < 3 ? comma + 1 : comma);
    }

    // The drawing inside, away from the edges, and centred.
    const Bounds& b = d.bounds;
    const double pad = std::min({8.0, d.width / 8.0, d.height / 8.0}) - 0.5;
    EXPECT_GE(frame->PixelX(b.minAcross), pad);
    EXPECT_LE(frame->PixelX(b.maxAcross), d.width - pad);
    EXPECT_GE(frame->PixelY(b.minDown), pad);
    EXPECT_LE(frame->PixelY(b.maxDown), d.height - pad);
    EXPECT_NEAR(frame->PixelX(b.minAcross / 2 + b.maxAcross / 2), d.width / 2.0, 0.5);
    EXPECT_NEAR(frame->PixelY(b.minDown / 2 + b.maxDown / 2), d.height / 2.0, 0.5);

    // One scale: the hundredths move each side's units by at most 0.02.
    const double across = (frame->rect.right - frame->rect.left) / d.width;
    const double down = (frame->rect.bottom - frame->rect.top) / d.height;
    EXPECT_NEAR(across, down, 0.02 / d.width + 0.02 / d.height + 1e-12 * across);
  }
}

TEST(FitGameMapFrame, RefusesADrawingBeyondTheArithmetic) {
  Bounds huge;
  huge.Add(-1e308, 0);
  huge.Add(1e308, 1);
  EXPECT_FALSE(FitGameMapFrame(huge, 436, 506).has_value());
}

TEST(FitGameMapFrame, FramesASmallDrawingAsTwentyUnits) {
  Bounds point;
  point.Add(-7, 7);
  const auto frame = FitGameMapFrame(point, 436, 506);
  ASSERT_TRUE(frame.has_value());
  // 20 units and a margin of 1 on each side over the 420 of 436 pixels
  // within the 8-pixel pad: 22/420 units a pixel.
  EXPECT_NEAR((frame->rect.right - frame->rect.left) / 436, 22.0 / 420, 0.0001);
  EXPECT_EQ(frame->text, "-18.42,-6.26,4.42,20.26");
}

}  // namespace
}  // namespace cartrix::svg
