// Tests of the record lines: the segment record, which is made whole in one
// pass and takes over the texts of the record before where they serve, is the
// line its template gives with the same number texts, for everyday
// coordinates and for every form a number text can take, in chains and not.
#include "interpreter/map_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/numbers/number_text.h"
#include "host/testing/fake_platform.h"

namespace cartrix::interpreter {
namespace {

using host::FormatInteger;
using host::FormatNumber;
using host::Int16;

constexpr const char* kOut = "C:\\WORK\\OUT.TXT";

// The segment record as its template fills it.
std::string TemplateLine(const MapPoint& from, const MapPoint& to, const Colour& colour) {
  host::FakePlatform fake;
  host::TextFiles files(fake);
  files.OpenChannel(kOut, 2, host::ChannelMode::kWrite);
  const std::string texts[] = {
      FormatNumber(from.first), FormatNumber(from.third), FormatNumber(from.second),
      FormatNumber(to.first),   FormatNumber(to.third),   FormatNumber(to.second),
      FormatInteger(colour.red), FormatInteger(colour.green), FormatInteger(colour.blue)};
  files.FillTemplate(2, "L &, &, &, &, &, &, &, &, &",
                     {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6],
                      texts[7], texts[8]});
  files.CloseChannel(2);
  return fake.Contents(kOut);
}

std::string SegmentLine(const MapPoint& from, const MapPoint& to, const Colour& colour,
                        SegmentTexts& texts) {
  host::FakePlatform fake;
  host::TextFiles files(fake);
  files.OpenChannel(kOut, 2, host::ChannelMode::kWrite);
  WriteSegmentRecord(files, 2, from, to, colour, texts);
  files.CloseChannel(2);
  return fake.Contents(kOut);
}

TEST(SegmentRecordTest, WritesTheRecordOfAWalk) {
  const MapPoint from{100, -21, 3001};
  const MapPoint to{-4567, 0, 32767};
  const Colour colour{Int16(255), Int16(0), Int16(128)};
  SegmentTexts texts;
  EXPECT_EQ(SegmentLine(from, to, colour, texts),
            "L  100,  3001, -21, -4567,  32767,  0,  255,  0,  128\r\n");
  // The next of the chain begins where this one ended.
  EXPECT_EQ(SegmentLine(to, from, colour, texts),
            "L -4567,  32767,  0,  100,  3001, -21,  255,  0,  128\r\n");
}

// Coordinates of every kind: the whole numbers of location reports, and
// values with fractions, exponents, signed zeros and the widest texts, which
// no report gives but which the record must still write as its template does.
TEST(SegmentRecordTest, EqualsTheTemplateLineForEveryKindOfNumber) {
  std::mt19937_64 random(20);
  const double kSpecial[] = {0.0,
                             -0.0,
                             -1.0,
                             0.5,
                             -0.25,
                             1e16,
                             1.5e16,
                             123456789012345678.0,
                             1e-17,
                             1.25e-15,
                             0.1,
                             2.0 / 3.0,
                             -1.234567890123e-5,
                             1e308,
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min()};
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<std::size_t> special(0, std::size(kSpecial) - 1);
  std::uniform_real_distribution<double> walk(-40000, 40000);
  std::uniform_int_distribution<std::uint64_t> bits;
  std::uniform_int_distribution<int> channel(-32768, 32767);
  const auto coordinate = [&]() -> double {
    switch (pick(random)) {
      case 0:
        return std::floor(walk(random));
      case 1:
        return kSpecial[special(random)];
      case 2: {
        const double any = std::bit_cast<double>(bits(random));
        return std::isfinite(any) ? any : 7.0;
      }
      default:
        return walk(random);
    }
  };
  // Chains, cut now and then, with a colour kept for a while: the texts of
  // the record before serve again only where they are the same.
  SegmentTexts texts;
  MapPoint from{coordinate(), coordinate(), coordinate()};
  Colour colour{Int16(channel(random)), Int16(channel(random)), Int16(channel(random))};
  for (int round = 0; round < 4000; ++round) {
    if (pick(random) == 0) {
      // The chain is cut: it starts again elsewhere, or where the last record
      // ended but for one coordinate (its sign, say), which must not take the
      // last record's texts over.
      switch (pick(random)) {
        case 0:
          from = MapPoint{coordinate(), coordinate(), coordinate()};
          break;
        case 1:
          from.first = pick(random) == 0 ? -from.first : coordinate();
          break;
        case 2:
          from.second = pick(random) == 0 ? -from.second : coordinate();
          break;
        default:
          from.third = pick(random) == 0 ? -from.third : coordinate();
          break;
      }
    }
    if (pick(random) == 0) {
      colour = Colour{Int16(channel(random)), Int16(channel(random)), Int16(channel(random))};
    }
    const MapPoint to{coordinate(), coordinate(), coordinate()};
    ASSERT_EQ(SegmentLine(from, to, colour, texts), TemplateLine(from, to, colour))
        << "round " << round;
    from = to;
  }
}


// A walk's records into one channel, in blocks of several sizes: the records
// are made in the channel's buffer where it has their room and on their own
// where it has not, and either way the file and the host's writes are those
// of the same lines handed to the template "&" one by one.
TEST(SegmentRecordTest, AWalkWritesWhatItsLinesWrite) {
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> walk(-40000, 40000);
  std::vector<MapPoint> points;
  for (int i = 0; i < 600; ++i) {
    const double first = std::floor(walk(random));
    // Now and then a value no report gives, for the longest texts.
    points.push_back({first, i % 50 == 0 ? walk(random) : std::floor(walk(random) / 100),
                      std::floor(walk(random))});
  }
  const Colour colour{Int16(10), Int16(20), Int16(30)};
  for (std::size_t blockSize : {std::size_t{7}, std::size_t{100}, std::size_t{512},
                                std::size_t{4096}, host::TextFiles::kBlockSize}) {
    host::FakePlatform made;
    host::FakePlatform filled;
    {
      host::TextFiles madeFiles(made, blockSize);
      host::TextFiles filledFiles(filled, blockSize);
      madeFiles.OpenChannel(kOut, 2, host::ChannelMode::kWrite);
      filledFiles.OpenChannel(kOut, 2, host::ChannelMode::kWrite);
      SegmentTexts texts;
      for (std::size_t i = 1; i < points.size(); ++i) {
        WriteSegmentRecord(madeFiles, 2, points[i - 1], points[i], colour, texts);
        std::string line = TemplateLine(points[i - 1], points[i], colour);
        line.resize(line.size() - 2);  // the line end comes with the template
        filledFiles.FillTemplate(2, "&", {line});
      }
      madeFiles.CloseChannel(2);
      filledFiles.CloseChannel(2);
    }
    EXPECT_EQ(made.Contents(kOut), filled.Contents(kOut)) << "blocks of " << blockSize;
    EXPECT_EQ(made.log, filled.log) << "blocks of " << blockSize;
  }
}

}  // namespace
}  // namespace cartrix::interpreter
