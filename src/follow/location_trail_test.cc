// What a location line gives the trail (its time and its heading), and the
// trail as a ring of the last 64 locations.
#include "follow/location_trail.h"

#include <gtest/gtest.h>

#include <string>

#include "host/testing/log_line.h"

namespace cartrix::follow {
namespace {

TEST(LocationTrail, TheTimeIsTheNumberInTheLeadingParentheses) {
  struct Case {
    std::string line;
    bool found;
    std::uint64_t time;
  };
  const Case cases[] = {
      {host::testing::LogLinePrefix() + "Your location is 1.00, 2.00, 3.00.", true, 1354411987},
      {"(0001)[x] y", true, 1},
      {"(999999999999999999)", true, 999999999999999999u},  // 18 digits
      {"(1234567890123456789)", false, 0},                  // 19
      {"()[Sun Dec 02 12:33:07 2012] ", false, 0},
      {"(12a)", false, 0},
      {"(12", false, 0},
      {" (12)", false, 0},  // not leading
      {"[Sun Dec 02 12:33:07 2012] Your location is 1.00, 2.00, 3.00.", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t time = 77;
    EXPECT_EQ(LineTime(c.line, &time), c.found) << c.line;
    if (c.found) {
      EXPECT_EQ(time, c.time) << c.line;
    }
  }
}

TEST(LocationTrail, TheHeadingIsTheOrientationAsAJsonNumber) {
  const std::string report = "(1)[x] Your location is 1.00, 2.00, 3.00.  ";
  const std::pair<std::string, std::string> cases[] = {
      {"Your orientation is 12.34, your pitch is 0.00, and your roll is 0.00", "12.34"},
      {"Your orientation is -179.50, 0.00, 0.00", "-179.50"},
      {"Your orientation is 1", "1"},  // the line ends with it
      {"Your orientation is 0.00 and more", "0.00"},
      {"Your orientation is 007.5, x", "7.5"},  // no leading zeros in JSON
      {"Your orientation is -00.25, x", "-0.25"},
      {"Your orientation is 12., x", ""},
      {"Your orientation is .5, x", ""},
      {"Your orientation is 1e5, x", ""},
      {"Your orientation is 1,234.00, x", "1"},  // the comma ends it
      {"Your orientation is abc", ""},
      {"Your orientation is ", ""},
      {"your orientation is 12.00, x", ""},  // the game's own spelling only
      {"Your orientation is 123456789012345678901, x", ""},  // too long to be one
      {"", ""},
  };
  for (const auto& [tail, heading] : cases) {
    EXPECT_EQ(LineHeading(report + tail).view(), heading) << tail;
  }
}

TEST(LocationTrail, KeepsTheLast64InOrder) {
  LocationTrail trail;
  EXPECT_EQ(trail.size(), 0u);
  for (int i = 1; i <= 200; ++i) {
    // Built piece by piece: GCC 12 warns falsely (-Wrestrict) about the sum.
    std::string line = "(";
    line.append(std::to_string(i)).append(")[x] Your location is ...  ");
    if (i % 2 == 0) {
      line.append("Your orientation is ").append(std::to_string(i)).append(".5, x");
    }
    trail.Record(line, interpreter::MapPoint{double(i), double(-i), double(2 * i)});
    const std::size_t expected = i < 64 ? static_cast<std::size_t>(i) : 64;
    ASSERT_EQ(trail.size(), expected);
    // Oldest first: entry k holds location i - size + 1 + k.
    for (std::size_t k = 0; k < trail.size(); ++k) {
      const int n = i - static_cast<int>(trail.size()) + 1 + static_cast<int>(k);
      const LocationTrail::Entry& entry = trail[k];
      ASSERT_EQ(entry.point.first, n);
      ASSERT_EQ(entry.point.second, -n);
      ASSERT_EQ(entry.point.third, 2 * n);
      ASSERT_TRUE(entry.hasTime);
      ASSERT_EQ(entry.time, static_cast<std::uint64_t>(n));
      ASSERT_EQ(entry.heading.view(), n % 2 == 0 ? std::to_string(n) + ".5" : "");
    }
  }
}

TEST(LocationTrail, AnEntryReusedForALineWithoutTimeOrHeadingHasNeither) {
  LocationTrail trail;
  for (int i = 0; i < 64; ++i) {
    trail.Record("(5)[x] Your orientation is 1.00, x", {});
  }
  trail.Record("Your location is 1, 2, 3.", {});
  const LocationTrail::Entry& newest = trail[63];
  EXPECT_FALSE(newest.hasTime);
  EXPECT_EQ(newest.heading.view(), "");
}

}  // namespace
}  // namespace cartrix::follow
