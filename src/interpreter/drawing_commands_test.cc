// The drawing sentences on their own: NextWord, BEGIN with its words and
// colours, END and zone lines, PLACE in both styles, and the failures at the
// end of a line.
#include "interpreter/drawing_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"
#include "host/testing/log_line.h"

namespace cartrix::interpreter {
namespace {

using host::FailureOf;
using host::FakePlatform;
using host::testing::LogLinePrefix;

// Feeds made-up log lines to the three handlers over a fake platform, then checks the drawing
// state, the failures raised and the text staged. One run lives through a whole test, so each line
// meets the state the earlier ones left, unless the test resets it. The place tests open the
// staging channel first and read the file back at the end.
const std::string kSay = LogLinePrefix() + "You say, \"";

TEST(NextWord, TakesTheFirstWordAndTrimsTheRest) {
  // In "255  0 255 " the first blank ends the word, and trimming the rest removes the second blank
  // and the last one. A leading blank ends an empty word at once.
  struct Case {
    std::string text, word, rest;
  } cases[] = {
      {"OUTLINE WATER", "OUTLINE", "WATER"}, {"PATH", "PATH", ""}, {" OUTLINE", "", "OUTLINE"},
      {"255  0 255 ", "255", "0 255"},       {"", "", ""},         {"   ", "", ""},
  };
  for (Case& c : cases) {
    // NextWord changes its argument, so it works on a copy and c.text stays whole for the
    // messages.
    std::string text = c.text;
    EXPECT_EQ(NextWord(text), c.word) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

class DrawingTest : public testing::Test {
 protected:
  // The markers hold positions in run.line, so the line is stored before they are found.
  void Handle(std::string line) {
    run.line = std::move(line);
    run.markers = run::FindMarkers(run.line);
    HandleBegin(run);
    HandleEndAndZoneReset(run);
    HandlePlace(run);
  }
  // Adds the closing quote that the handlers cut off; lines that must end without one go to Handle
  // directly.
  void Say(std::string_view sentence) { Handle(std::string(kSay) + std::string(sentence) + "\""); }

  // Declared before run, which is built from it.
  FakePlatform fake;
  run::RunState run{fake};
};

TEST_F(DrawingTest, BeginSetsModeAndColour) {
  // Colours wrap rather than clamp: 300 & 255 is 44, and -1 gives 255. With two blanks after COLOR
  // the first word is empty, so red is 0 and 7 and 8 move on to green and blue.
  struct Case {
    std::string sentence;
    DrawMode mode;
    int red, green, blue;
  } cases[] = {
      {"BEGIN OUTLINE", DrawMode::kOutline, 0, 0, 0},
      {"BEGIN OUTLINE WATER", DrawMode::kOutline, 0, 0, 0},
      {"BEGIN PATH", DrawMode::kPath, 240, 160, 0},
      {"BEGIN outline", DrawMode::kOutline, 0, 0, 0},
      {"BEGIN OUTLINE COLOR 255 0 255", DrawMode::kOutline, 255, 0, 255},
      {"BEGIN PATH COLOR 10 20 30", DrawMode::kPath, 10, 20, 30},
      {"BEGIN OUTLINE COLOR 300 -1 2.9", DrawMode::kOutline, 44, 255, 2},
      {"BEGIN OUTLINE COLOR 255", DrawMode::kOutline, 255, 0, 0},
      {"BEGIN OUTLINE COLOR  7 8", DrawMode::kOutline, 0, 7, 8},
      {"BEGIN PATH color 1 2 3", DrawMode::kPath, 1, 2, 3},
      {"BEGIN OUTLINE COLOR &HFF -0.5 abc", DrawMode::kOutline, 255, 255, 0},
      // An unknown or empty first word keeps the mode, but the colour is set anew.
      {"BEGIN  OUTLINE", DrawMode::kNone, 0, 0, 0},
      {"BEGIN WALL COLOR 1 1 1", DrawMode::kNone, 1, 1, 1},
  };
  for (const Case& c : cases) {
    // Starting from kNone shows whether a sentence set the mode or left it alone.
    run.draw = DrawState{};
    Say(c.sentence);
    EXPECT_EQ(run.draw.mode, c.mode) << c.sentence;
    EXPECT_EQ(run.draw.colour.red.value(), c.red) << c.sentence;
    EXPECT_EQ(run.draw.colour.green.value(), c.green) << c.sentence;
    EXPECT_EQ(run.draw.colour.blue.value(), c.blue) << c.sentence;
  }
}

TEST_F(DrawingTest, BeginKeepsTheChainAndEndOrZoneCutsIt) {
  run.draw.previous = MapPoint{1, 2, 3};
  Say("BEGIN PATH");
  EXPECT_TRUE(run.draw.previous.has_value());
  Say("END");  // no blank after END: not the end sentence
  EXPECT_EQ(run.draw.mode, DrawMode::kPath);
  Say("END OUTLINE");
  EXPECT_EQ(run.draw.mode, DrawMode::kNone);
  EXPECT_FALSE(run.draw.previous.has_value());
  EXPECT_EQ(run.draw.colour.red.value(), 240);  // the colour stays

  Say("BEGIN OUTLINE");
  // Set by hand, since none of the handlers called here gives the chain a point.
  run.draw.previous = MapPoint{1, 2, 3};
  Handle(LogLinePrefix() + "You have entered Qeynos Harbor.");
  EXPECT_EQ(run.draw.mode, DrawMode::kNone);
  EXPECT_FALSE(run.draw.previous.has_value());
}

TEST_F(DrawingTest, FieldsThatEndWithTheLineFail) {
  // A failure of 0 means none was raised. With only the quote after BEGIN the cut is empty but
  // allowed; without it the count is -1. 2147483647 is the largest 32-bit integer, so one more
  // overflows.
  struct Case {
    std::string line;
    int failure;
  } cases[] = {
      {std::string(kSay) + "BEGIN ", host::kIllegalFunctionCall},
      {std::string(kSay) + "BEGIN \"", 0},
      {"] You say,\"BEGIN OUTLINE COLOR ", host::kIllegalFunctionCall},
      {std::string(kSay) + "BEGIN OUTLINE COLOR 1E10\"", host::kOverflow},
      {std::string(kSay) + "BEGIN OUTLINE COLOR 2147483648\"", host::kOverflow},
      {std::string(kSay) + "BEGIN OUTLINE COLOR 2147483647\"", 0},
  };
  for (const Case& c : cases) {
    run.draw = DrawState{};
    EXPECT_EQ(FailureOf([&] { Handle(c.line); }), c.failure) << c.line;
  }
}

class PlaceTest : public DrawingTest {
 protected:
  void SetUp() override {
    run.host.files.OpenChannel("CARTRIXQ.TMP", run::kStagingChannel, host::ChannelMode::kWrite);
    // Three different values, so that the records show their order: first, third, second gives
    // 120, 45, -30.
    run.draw.current = MapPoint{120, -30, 45};
  }
  std::string Staged() {
    // Closes the staging channel, so this comes after the test's last PLACE.
    run.host.files.CloseAll();
    return fake.Contents("C:\\WORK\\CARTRIXQ.TMP");
  }
};

TEST_F(PlaceTest, WritesLabelsInBothStylesWhileDrawing) {
  Say("PLACE Gate");  // not drawing: nothing
  EXPECT_FALSE(run.pendingSegments);
  Say("BEGIN OUTLINE");
  Say("PLACE Gate");
  EXPECT_TRUE(run.pendingSegments);
  Say("PLACE Zone to the docks");
  // "Zone" stands only in the channel name here, yet the label "a, b" gets the zone style.
  Handle("(1)[T] Zone chat] You say,\"PLACE a, b\"");
  // Say adds a second quote and the cut drops just one, so the label is a single quote.
  Say("PLACE \"");
  EXPECT_EQ(Staged(),
            "P  120,  45, -30, 128, 127, 129, 1, Gate\r\n"
            "P  120,  45, -30, 80, 200, 80, 3, Zone to the docks\r\n"
            "P  120,  45, -30, 80, 200, 80, 3, a, b\r\n"
            "P  120,  45, -30, 128, 127, 129, 1, \"\r\n");
}

TEST_F(PlaceTest, PlaceWithNothingAfterItFailsOnlyWhileDrawing) {
  const std::string bare = std::string(kSay) + "PLACE ";
  // Not drawing, the handler returns before it cuts the label, so the short line does no harm.
  EXPECT_EQ(FailureOf([&] { Handle(bare); }), 0);
  Say("BEGIN PATH");
  EXPECT_EQ(FailureOf([&] { Handle(bare); }), host::kIllegalFunctionCall);
  // With the closing quote the count is 0, not -1, and an empty label is written.
  Say("PLACE ");
  // A single record: the line that failed staged nothing.
  EXPECT_EQ(Staged(), "P  120,  45, -30, 128, 127, 129, 1, \r\n");
}

}  // namespace
}  // namespace cartrix::interpreter
