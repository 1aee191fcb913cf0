// Which segments become one polyline.
#include "polyline_joiner.h"

#include <gtest/gtest.h>

#include <string>

namespace cartrix::svg {
namespace {

// Writes what the joiner hands on as text: "[#rgb x,y x,y]" per polyline.
class RecordingSink : public PolylineSink {
 public:
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a string
  // built from a literal and std::to_string in one expression.
  void BeginPolyline(const Colour& colour, double across, double down) override {
    text += '[';
    text += std::to_string(colour.red);
    text += '/';
    text += std::to_string(colour.green);
    text += '/';
    text += std::to_string(colour.blue);
    AddPoint(across, down);
  }
  void AddPoint(double across, double down) override {
    text += ' ';
    text += std::to_string(static_cast<int>(across));
    text += ',';
    text += std::to_string(static_cast<int>(down));
  }
  void EndPolyline() override { text += ']'; }
  std::string text;
};

constexpr Colour kBlue = {0, 0, 255};
constexpr Colour kOrange = {240, 160, 0};

TEST(PolylineJoiner, JoinsARunOfOneColourThatGoesOnFromItsEnd) {
  RecordingSink sink;
  PolylineJoiner joiner(sink);
  joiner.AddSegment(kBlue, 0, 0, 10, 0);
  joiner.AddSegment(kBlue, 10, 0, 10, 10);
  joiner.AddSegment(kBlue, 10, 10, 0, 0);  // closing the outline
  joiner.Break();
  EXPECT_EQ(sink.text, "[0/0/255 0,0 10,0 10,10 0,0]");
}

TEST(PolylineJoiner, AColourChangeOrAGapStartsANewPolyline) {
  RecordingSink sink;
  PolylineJoiner joiner(sink);
  joiner.AddSegment(kBlue, 0, 0, 1, 0);
  joiner.AddSegment(kOrange, 1, 0, 2, 0);  // goes on, in another colour
  joiner.AddSegment(kOrange, 5, 5, 6, 6);  // same colour, elsewhere
  joiner.AddSegment(kOrange, 1, 0, 2, 0);  // begins where an earlier run ended, not this one
  joiner.Break();
  EXPECT_EQ(sink.text,
            "[0/0/255 0,0 1,0][240/160/0 1,0 2,0][240/160/0 5,5 6,6][240/160/0 1,0 2,0]");
}

TEST(PolylineJoiner, AReversedSegmentDoesNotJoin) {
  RecordingSink sink;
  PolylineJoiner joiner(sink);
  joiner.AddSegment(kBlue, 0, 0, 1, 0);
  joiner.AddSegment(kBlue, 2, 0, 1, 0);  // touches the end with its own end
  joiner.Break();
  EXPECT_EQ(sink.text, "[0/0/255 0,0 1,0][0/0/255 2,0 1,0]");
}

TEST(PolylineJoiner, BreakEndsTheRunAndIsHarmlessWhenNoneIsOpen) {
  RecordingSink sink;
  PolylineJoiner joiner(sink);
  joiner.Break();
  joiner.AddSegment(kBlue, 0, 0, 1, 0);
  joiner.Break();
  joiner.AddSegment(kBlue, 1, 0, 2, 0);  // would have gone on without the break
  joiner.Break();
  joiner.Break();
  EXPECT_EQ(sink.text, "[0/0/255 0,0 1,0][0/0/255 1,0 2,0]");
}

TEST(PolylineJoiner, ZeroLengthSegmentsStayInTheRun) {
  RecordingSink sink;
  PolylineJoiner joiner(sink);
  joiner.AddSegment(kBlue, 3, 3, 3, 3);
  joiner.AddSegment(kBlue, 3, 3, 4, 3);
  joiner.Break();
  EXPECT_EQ(sink.text, "[0/0/255 3,3 3,3 4,3]");
}

}  // namespace
}  // namespace cartrix::svg
