// Location reports: how the three numbers are cut out of the line and
// rounded, the failures of a report cut short, and the chain of segments.
#include "interpreter/location_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "host/numbers/number_text.h"
#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"
#include "host/testing/log_line.h"
#include "host/text.h"

namespace cartrix::interpreter {
namespace {

using host::FailureOf;
using host::FakePlatform;
using host::Int16;

// The property tests run a quarter of their cases under AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomScale = 4;
#else
constexpr int kRandomScale = 1;
#endif

const std::string kPrefix = host::testing::LogLinePrefix() + "Your location is ";

class LocationTest : public testing::Test {
 protected:
  void SetUp() override {
    run.host.files.OpenChannel("CARTRIXQ.TMP", run::kStagingChannel, host::ChannelMode::kWrite);
  }
  void Report(std::string_view numbers) {
    run.line = std::string(kPrefix) + std::string(numbers);
    run.markers = run::FindMarkers(run.line);
    HandleLocation(run);
  }
  std::string Staged() {
    run.host.files.CloseAll();
    return fake.Contents("C:\\WORK\\CARTRIXQ.TMP");
  }

  FakePlatform fake;
  run::RunState run{fake};
};

TEST(StripCommas, RemovesEveryComma) {
  EXPECT_EQ(StripCommas("1,234,5.6"), "12345.6");
  EXPECT_EQ(StripCommas(",,"), "");
  EXPECT_EQ(StripCommas("-7"), "-7");
}

TEST_F(LocationTest, CutsAndRoundsTheThreeNumbers) {
  struct Case {
    std::string numbers;
    double first, second, third;
  } cases[] = {
      {"100.25, -20.75, 3000.50.  Your orientation is 12", 100, -21, 3001},
      {"-1,234.56, 56.78, 901.23.  Your orientation is 12.34, your pitch is 0.00", -1234, 57, 901},
      {"1,234.56, 2.51, -2.51.  ", 1235, 3, -2},
      {"0.45, -0.45, 0.55.", 0, 0, 1},
      {"1, 2, 7.5.", 0, 0, 7},
      {"17, 28, 39. ", 1, 2, 3},
      {"abc, xy, z.  ", 0, 0, 0},
      // Grouping commas in every number, and numbers longer than a word.
      {"1,234,567.89, -1,356.88, 12,345,678.91.  Your", 1234568, -1357, 12345679},
      {"123456789012.25, -98765432109.75, 3.00.  x", 123456789012, -98765432110, 3},
      // A number too long for the quick way, commas and all.
      {"0" + std::string(80, ',') + "001.55, 2.00, 3.00.  ", 2, 2, 3},
      // The closing ".  " is looked for only after the second separator.
      {"1.  2, 3, 4.  ", 1, 0, 0},
      {"1, 2, 3.5. x.  ", 0, 0, 4},
  };
  for (const Case& c : cases) {
    Report(c.numbers);
    EXPECT_EQ(run.draw.current.first, c.first) << c.numbers;
    EXPECT_EQ(run.draw.current.second, c.second) << c.numbers;
    EXPECT_EQ(run.draw.current.third, c.third) << c.numbers;
  }
}

TEST_F(LocationTest, AReportCutShortFails) {
  struct Case {
    std::string numbers;
    int failure;
  } cases[] = {
      {"1.00, 2.00", host::kIllegalFunctionCall},             // one separator
      {"1.00, 2.00, 3.00", host::kIllegalFunctionCall},       // no closing period
      {"1.00, 2.00, 3.00. x", host::kIllegalFunctionCall},    // nor a period at the end
      {", 1.00, 2.00, 3.00.  ", host::kIllegalFunctionCall},  // a separator right after the marker
      {"", host::kIllegalFunctionCall},
      {"1E4000, 2, 3.  ", host::kOverflow},
      {"1.00, 2.00, 3.00.", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf([&] { Report(c.numbers); }), c.failure) << c.numbers;
  }
}

// A report read the plain way, step by step as the rules go: the separators
// with Find (the closing ".  " in the line with two blanks appended), the
// texts with Mid, their commas stripped, the full reader and the location
// rounding. Gives the failure raised, or the point.
struct Reading {
  int failure = 0;
  MapPoint point;
};
Reading ReadPlainly(const std::string& line, Int16 s) {
  Reading reading;
  reading.failure = FailureOf([&] {
    const Int16 c1 = host::Find(s, line, ", ");
    const Int16 c2 = host::Find(c1 + 1, line, ", ");
    const Int16 e = host::Find(c2 + 1, line + "  ", ".  ");
    const std::string first(host::Mid(line, s, c1 - s - 1));
    const std::string second(host::Mid(line, c1 + 2, c2 - c1 - 3));
    const std::string third(host::Mid(line, c2 + 2, e - c2 - 3));
    const auto coordinate = [](const std::string& text) {
      return host::RoundLocation(host::ParseNumber(StripCommas(text)));
    };
    reading.point = {coordinate(first), coordinate(second), coordinate(third)};
  });
  return reading;
}

// Random report tails, from everyday reports to bytes thrown together, cut
// and read by the handler as they are read the plain way.
TEST_F(LocationTest, CutsAsThePlainReadingDoes) {
  std::mt19937_64 random(7);
  const auto number = [&] {
    std::string text = random() % 3 == 0 ? "-" : "";
    const std::uint64_t whole = random() % 4 == 0 ? random() % 100000000 : random() % 3000;
    std::string digits = std::to_string(whole);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    text += digits + "." + std::to_string(random() % 10) + std::to_string(random() % 10);
    return text;
  };
  for (int i = 0; i < 100000; ++i) {
    std::string tail;
    if (i % 2 == 0) {
      tail = number() + ", " + number() + ", " + number() + ".  Your orientation is 1.00";
      if (random() % 4 == 0) tail.resize(random() % (tail.size() + 1));
      for (int changes = static_cast<int>(random() % 3); changes > 0 && !tail.empty(); --changes) {
        tail[random() % tail.size()] = "0123456789,. -x"[random() % 15];
      }
    } else {
      for (std::size_t length = random() % 40; length > 0; --length) {
        tail += "0123456789,,.. -x"[random() % 17];
      }
    }
    const std::string line = std::string(kPrefix) + tail;
    run.line = line;
    run.markers = run::FindMarkers(run.line);
    const Reading expected = ReadPlainly(line, run.markers.location.fieldStart);
    ASSERT_EQ(FailureOf([&] { HandleLocation(run); }), expected.failure) << tail;
    if (expected.failure != 0) continue;
    const MapPoint& point = run.draw.current;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(point.first),
              std::bit_cast<std::uint64_t>(expected.point.first))
        << tail;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(point.second),
              std::bit_cast<std::uint64_t>(expected.point.second))
        << tail;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(point.third),
              std::bit_cast<std::uint64_t>(expected.point.third))
        << tail;
  }
}

// The one-pass reading against the general one (and the plain reading
// above), bit for bit, on reports built from every shape a number of the
// report takes: signs, zero to nine whole digits with leading zeros, grouping
// commas in threes and out of them, no point, zero to six decimals with the
// halves and the values next to them, the values near 0 and -1, the
// separators and closing periods the rules know and ones they do not, and
// lines that end anywhere after the numbers. Wherever the one-pass reading
// gives a point, the general one must give the same and raise nothing; the
// numbers as the game writes them it must always take.
TEST(EverydayReportTest, ReadsAsTheGeneralReadingDoes) {
  std::mt19937_64 random(11);
  const auto pick = [&](std::initializer_list<const char*> texts) {
    return std::string(texts.begin()[random() % texts.size()]);
  };
  // A number and whether the game writes numbers so.
  const auto number = [&](bool& everyday) {
    std::string text;
    const int sign = static_cast<int>(random() % 16);
    if (sign == 15) {
      text += pick({"+", "--", " -", "- "});
      everyday = false;
    } else if (sign >= 8) {
      text += '-';
    }
    const int shape = static_cast<int>(random() % 16);
    if (shape < 4) {
      text += pick({"0", "1", "0", "00", "4", "9", "10", "99"});
    } else if (shape < 15) {
      const std::uint64_t limit = std::uint64_t{1} << (random() % 34);
      std::string digits = std::to_string(random() % limit);
      if (random() % 8 == 0) digits.insert(0, random() % 3 + 1, '0');
      if (random() % 2 == 0) {
        for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
      }
      if (digits.size() > 7 && digits.find(',') == std::string::npos) everyday = false;
      if (std::count(digits.begin(), digits.end(), ',') > 1) everyday = false;
      text += digits;
    } else {
      // Commas and digits thrown together.
      for (std::size_t length = random() % 8 + 1; length > 0; --length) {
        text += "0123456789,"[random() % 11];
      }
      everyday = false;
    }
    const int point = static_cast<int>(random() % 16);
    if (point == 0) {
      everyday = false;
      return text;
    }
    text += '.';
    if (point < 10) {
      text += pick({"50", "5", "500", "49", "499", "51", "501", "05", "00", "0", "99", "5000"});
    } else {
      for (std::size_t length = random() % 7; length > 0; --length) text += "0123456789"[random() % 10];
    }
    const std::size_t decimals = text.size() - text.rfind('.') - 1;
    if (decimals == 0 || decimals > 4) everyday = false;
    return text;
  };
  const auto separator = [&](bool& everyday) {
    if (random() % 16 != 0) return std::string(", ");
    everyday = false;
    return pick({",", ",,", " , ", ",  ", ",x", ". ", ""});
  };
  const auto closing = [&](bool& everyday) {
    if (random() % 4 != 0) return pick({".  Your orientation is 12.34, 0.00, 0.00", ".  ", "."});
    const std::string other = pick({". ", ".x", ". x", "..  ", ",  ", "", " .  ", ".\t "});
    if (other != ". ") everyday = false;
    return other;
  };
  int taken = 0;
  int everydayCount = 0;
  const int count = 400000 / kRandomScale;
  for (int i = 0; i < count; ++i) {
    bool everyday = true;
    std::string tail = number(everyday);
    tail += separator(everyday);
    tail += number(everyday);
    tail += separator(everyday);
    tail += number(everyday);
    tail += closing(everyday);
    if (random() % 16 == 0) {
      // The line cut short, or a byte of it changed.
      if (random() % 2 == 0) {
        tail.resize(random() % (tail.size() + 1));
      } else if (!tail.empty()) {
        tail[random() % tail.size()] = "0123456789,. -x\r"[random() % 16];
      }
      everyday = false;
    }
    const std::string line = std::string(kPrefix) + tail;
    const run::MarkerPositions markers = run::FindMarkers(line);
    const Int16 s = markers.location.fieldStart;
    const std::optional<MapPoint> quick =
        ReadEverydayReport(line, static_cast<std::size_t>(s.value() - 1));
    if (everyday) {
      ++everydayCount;
      ASSERT_TRUE(quick.has_value()) << tail;
    }
    if (!quick) continue;
    ++taken;
    MapPoint general;
    ASSERT_EQ(FailureOf([&] { general = ReadReport(line, s); }), 0) << tail;
    const Reading plain = ReadPlainly(line, s);
    ASSERT_EQ(plain.failure, 0) << tail;
    const MapPoint* const expectations[] = {&general, &plain.point};
    for (const MapPoint* expected : expectations) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(quick->first),
                std::bit_cast<std::uint64_t>(expected->first))
          << tail;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(quick->second),
                std::bit_cast<std::uint64_t>(expected->second))
          << tail;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(quick->third),
                std::bit_cast<std::uint64_t>(expected->third))
          << tail;
    }
  }
  // The generator makes both kinds often: the comparison above is no
  // comparison of a handful.
  EXPECT_GT(everydayCount, count / 20);
  EXPECT_LT(taken, count * 9 / 10);
}

// Reports at the edges of the one-pass reading: the shapes it takes, with
// the point they give, and next to each a shape it leaves to the general
// reading.
TEST(EverydayReportTest, TakesTheGamesShapesOnly) {
  struct Case {
    const char* numbers;
    bool taken;
    double first, second, third;
  } cases[] = {
      {"-1572.21, 117.69, -780.27.  Your orientation is 12.34", true, -1572, 118, -780},
      {"-1,234.56, 56.78, 901.23.  Your orientation", true, -1234, 57, 901},
      {"999,999.99, -999,999.99, 1,000.00.  ", true, 1000000, -1000000, 1000},
      {"1,234,567.89, 1.00, 1.00.  ", false, 0, 0, 0},
      {"1234567.59, -1234567.51, 0.00.  ", true, 1234568, -1234567, 0},
      {"12345678.00, 1.00, 1.00.  ", false, 0, 0, 0},
      {"2.55, -2.55, -2.56.  ", true, 3, -2, -2},
      {"-2.505, -2.5001, -2.5011.  ", true, -2, -2, -3},
      {"-0.45, -0.55, -0.65.  ", true, 0, 0, -1},
      {"-1.41, -0.61, -1.5.  ", true, -1, -1, -1},
      {"7.1, 8.1, 9.1.", true, 7, 8, 9},
      {"7.1, 8.1, 9.1. ", true, 7, 8, 9},
      {"7.1, 8.1, 9.1. x", false, 0, 0, 0},
      {"7, 8.1, 9.1.  ", false, 0, 0, 0},
      {"7.12345, 8.1, 9.1.  ", false, 0, 0, 0},
      {"+7.1, 8.1, 9.1.  ", false, 0, 0, 0},
      {"1,23.45, 8.1, 9.1.  ", false, 0, 0, 0},
      {"1,2345.6, 8.1, 9.1.  ", false, 0, 0, 0},
      {"0001.59, 0.99, 00.00.  ", true, 2, 1, 0},
  };
  for (const Case& c : cases) {
    const std::string line = std::string(kPrefix) + c.numbers;
    const std::optional<MapPoint> point = ReadEverydayReport(line, kPrefix.size());
    ASSERT_EQ(point.has_value(), c.taken) << c.numbers;
    if (!point) continue;
    EXPECT_EQ(point->first, c.first) << c.numbers;
    EXPECT_EQ(point->second, c.second) << c.numbers;
    EXPECT_EQ(point->third, c.third) << c.numbers;
    for (double coordinate : {point->first, point->second, point->third}) {
      EXPECT_FALSE(coordinate == 0 && std::signbit(coordinate)) << c.numbers;
    }
  }
}

TEST_F(LocationTest, ADrawingBecomesAChainOfSegments) {
  Report("5.00, 5.00, 5.00.  ");  // not drawing: only the current point moves
  EXPECT_FALSE(run.draw.previous.has_value());
  run.draw.mode = DrawMode::kPath;
  run.draw.colour = Colour{240, 160, 0};
  Report("1.00, 2.00, 3.00.  ");  // starts the chain
  EXPECT_FALSE(run.pendingSegments);
  Report("4.00, 5.00, 6.00.  ");
  EXPECT_TRUE(run.pendingSegments);
  Report("-1.20, 5.00, 6.00.  ");    // rounds to -1: a point like any other
  Report("-1.00, -1.00, -1.00.  ");  // the point -1, -1, -1 too
  Report("7.00, -9.00, 9.00.  ");
  EXPECT_EQ(Staged(),
            "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n"
            "L  4,  6,  5, -1,  6,  5,  240,  160,  0\r\n"
            "L -1,  6,  5, -1, -1, -1,  240,  160,  0\r\n"
            "L -1, -1, -1,  7,  9, -9,  240,  160,  0\r\n");
}

}  // namespace
}  // namespace cartrix::interpreter
