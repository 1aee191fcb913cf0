// The facing of pictures and the frame fitted around a drawing.
#include "mapfile/picture_frame.h"

#include <gtest/gtest.h>

namespace cartrix::mapfile {
namespace {

// Checks the mapping from map points to picture units, then the frames fitted around boxes of
// known size, with results that can be worked out by hand. The point's three values differ in
// size, so a mix-up of x, z and height would show.
TEST(Facing, NorthUpEastRightByDefaultAndEachFlipMirrorsOneWay) {
  const MapPoint point{812, 42, -19};
  EXPECT_EQ((Facing{false, false}).Across(point), -812);
  EXPECT_EQ((Facing{false, false}).Down(point), 42);
  EXPECT_EQ((Facing{true, false}).Across(point), 812);
  EXPECT_EQ((Facing{true, false}).Down(point), 42);
  EXPECT_EQ((Facing{false, true}).Across(point), -812);
  EXPECT_EQ((Facing{false, true}).Down(point), -42);
}

// Two opposite corners are enough, as Add widens the box in both directions at once.
Bounds Box(double minAcross, double maxAcross, double minDown, double maxDown) {
  Bounds bounds;
  bounds.Add(minAcross, minDown);
  bounds.Add(maxAcross, maxDown);
  return bounds;
}

TEST(FitFrame, TheLongerSideGetsTheSizeAndTheDrawingAMarginOfATwentieth) {
  // 200 across, 100 down: a margin of 10 on every side, a box of 220 x 120.
  const PictureFrame frame = FitFrame(Box(-100, 100, 0, 100), 1100);
  EXPECT_EQ(frame.widthPixels, 1100);
  EXPECT_EQ(frame.heightPixels, 600);
  // 1100 pixels over 220 units; the margin of 10 units is therefore 50 pixels, which the four
  // positions below confirm.
  EXPECT_DOUBLE_EQ(frame.scale, 5);
  EXPECT_DOUBLE_EQ(frame.PixelAcross(-100), 50);
  EXPECT_DOUBLE_EQ(frame.PixelAcross(100), 1050);
  EXPECT_DOUBLE_EQ(frame.PixelDown(0), 50);
  EXPECT_DOUBLE_EQ(frame.PixelDown(100), 550);
}

TEST(FitFrame, UprightDrawingsGetTheSizeAsTheirHeight) {
  const PictureFrame frame = FitFrame(Box(0, 100, 0, 200), 1000);
  EXPECT_EQ(frame.heightPixels, 1000);
  EXPECT_EQ(frame.widthPixels, 545);  // 120 / 220 of it, rounded
}

TEST(FitFrame, APointOrATinyDrawingIsFramedAsTwentyUnits) {
  const PictureFrame frame = FitFrame(Box(5, 5, 7, 7), 1000);
  // Drawn as 20 units across (and 2 down, a tenth), with a margin of 1.
  EXPECT_EQ(frame.widthPixels, 1000);
  EXPECT_EQ(frame.heightPixels, 182);  // 4 / 22 of 1000
  EXPECT_DOUBLE_EQ(frame.PixelAcross(5), 500);
  // The centre lies at half the rounded height, 182 / 2.
  EXPECT_DOUBLE_EQ(frame.PixelDown(7), 91);
}

TEST(FitFrame, AStraightLineGetsATenthOfItsLengthAcross) {
  const PictureFrame frame = FitFrame(Box(0, 1000, 3, 3), 1000);
  EXPECT_EQ(frame.widthPixels, 1000);
  EXPECT_EQ(frame.heightPixels, 182);  // (100 + 2 * 50) / 1100
}

TEST(FitFrame, HugeValuesStayFinite) {
  // The width of 2e300 and its margins stay well below the largest double, so the division for the
  // scale still has a finite divisor.
  const PictureFrame frame = FitFrame(Box(-1e300, 1e300, 0, 1), 1000);
  EXPECT_EQ(frame.widthPixels, 1000);
  EXPECT_GE(frame.heightPixels, 1);
  // The margin is 1 of 22 parts of the box; the tolerance leaves room for rounding.
  EXPECT_NEAR(frame.PixelAcross(1e300), 1000 - 1000 / 22.0, 1e-6);
}

}  // namespace
}  // namespace cartrix::mapfile
