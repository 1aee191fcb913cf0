// The follow loop on the fake host, with a scripted reading: the live status
// after each batch that handled lines, the waits between looks, the stop by
// a break in a wait or in a batch, and the ends by a deleted, replaced or
// shortened log.
#include "follow/follow_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/testing/fake_platform.h"
#include "interpreter/map_records.h"

namespace cartrix::follow {
namespace {

using host::FakePlatform;

constexpr std::string_view kLog = "C:\\WORK\\LOG.TXT";
constexpr std::string_view kStatus = "C:\\WORK\\CARTRIX.JSN";
constexpr std::string_view kStaging = "C:\\WORK\\CARTRIXQ.TMP";

// Each call handles the next step's lines; after the last step, none.
class ScriptedInput final : public FollowedInput {
 public:
  std::vector<std::function<std::size_t(LocationTrail&)>> steps;
  int handled = 0;
  int rearmed = 0;
  std::size_t HandleWholeLines(LocationTrail& trail) override {
    const int step = handled++;
    return step < static_cast<int>(steps.size()) ? steps[step](trail) : 0;
  }
  void Rearm() override { ++rearmed; }
};

class FollowLoopTest : public testing::Test {
 protected:
  FollowLoopTest() : run(fake) {
    fake.SetFile(kLog, "A\r\nB\r\n");
    run.zone.currentZone = "Qeynos Harbor";
    run.host.files.OpenChannel("LOG.TXT", run::kLogChannel, host::ChannelMode::kRead);
    run.host.files.OpenChannel(run::kStagingFileName, run::kStagingChannel,
                               host::ChannelMode::kWrite);
  }
  // A segment record to the staging file, as the location handler writes it.
  void WriteSegment() {
    interpreter::WriteSegmentRecord(run.host.files, run::kStagingChannel, {1, 2, 3}, {4, 5, 6},
                                    {0, 0, 255}, run.segmentTexts);
  }
  std::string Status() const { return fake.Contents(kStatus); }

  FakePlatform fake;
  run::RunState run;
  ScriptedInput input;
};

const std::string kSegment = "L  1,  3,  2,  4,  6,  5,  0,  0,  255\r\n";

TEST_F(FollowLoopTest, EachBatchHandsOverTheStagingFileAndReplacesTheStatus) {
  FollowLoop loop(run, "log.txt");
  EXPECT_TRUE(run.host.holdBreaks);
  input.steps = {
      [&](LocationTrail& trail) {
        WriteSegment();
        trail.Record("(7)[x] Your orientation is 3.50, x", {4, 5, 6});
        return std::size_t{2};
      },
      [&](LocationTrail&) { return std::size_t{0}; },  // nothing new
      [&](LocationTrail&) {
        // The status of the first batch, and the staging file as it stands.
        EXPECT_EQ(Status(),
                  "{\"format\":1,\"sequence\":1,\"following\":true,\"log\":\"log.txt\","
                  "\"zone\":\"Qeynos Harbor\",\"zoneFile\":\"Qeynos Harbor.txt\","
                  "\"staging\":\"CARTRIXQ.TMP\",\"stagingBytes\":" +
                      std::to_string(kSegment.size()) +
                      ",\"drawing\":\"none\",\"colour\":[0,0,0],\"locations\":["
                      "{\"point\":[4,6,5],\"time\":7,\"heading\":3.50}]}\r\n");
        EXPECT_EQ(fake.Contents(kStaging), kSegment);
        run.zone.currentZone = "Antonica";
        WriteSegment();
        return std::size_t{1};
      },
      [&](LocationTrail&) {
        EXPECT_NE(Status().find("\"sequence\":2,"), std::string::npos);
        EXPECT_NE(Status().find("\"zone\":\"Antonica\",\"zoneFile\":\"ANTONICA.TXT\","),
                  std::string::npos);
        EXPECT_EQ(fake.Contents(kStaging), kSegment + kSegment);
        fake.breakEvents = {2};  // the next wait ends at once
        return std::size_t{0};
      },
  };
  EXPECT_EQ(loop.Follow(input), FollowEnd::kStopped);
  EXPECT_EQ(input.handled, 4);
  EXPECT_EQ(input.rearmed, 3);  // after each look, not after the stop
  EXPECT_EQ(fake.calls.waits, 4);
  EXPECT_EQ(run.host.heldBreak, 2);
  EXPECT_NE(Status().find("\"sequence\":2,\"following\":true"), std::string::npos);
  loop.LastUpdate();
  EXPECT_NE(Status().find("\"sequence\":3,\"following\":false"), std::string::npos) << Status();
  EXPECT_NE(Status().find("\"stagingBytes\":0,"), std::string::npos);
}

TEST_F(FollowLoopTest, TheFirstLookShowsTheStartEvenWithoutLines) {
  FollowLoop loop(run, "log.txt");
  input.steps = {[&](LocationTrail&) {
    run.host.heldBreak = 15;  // a stop during the catching up
    return std::size_t{0};
  }};
  EXPECT_EQ(loop.Follow(input), FollowEnd::kStopped);
  EXPECT_EQ(fake.calls.waits, 0);
  EXPECT_NE(Status().find("\"sequence\":1,\"following\":true"), std::string::npos);
  EXPECT_NE(Status().find("\"locations\":[]"), std::string::npos);
}

TEST_F(FollowLoopTest, ABreakInABatchStopsBeforeTheNextWait) {
  FollowLoop loop(run, "log.txt");
  input.steps = {[&](LocationTrail&) {
    WriteSegment();
    run.host.heldBreak = 2;
    return std::size_t{1};
  }};
  EXPECT_EQ(loop.Follow(input), FollowEnd::kStopped);
  EXPECT_EQ(fake.calls.waits, 0);
  EXPECT_EQ(fake.Contents(kStaging), kSegment);  // handed over before the stop
  EXPECT_NE(Status().find("\"stagingBytes\":" + std::to_string(kSegment.size())),
            std::string::npos);
}

TEST_F(FollowLoopTest, TheLogGoneReplacedOrShorterEndsIt) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> change;
    FollowEnd end;
    int looks;  // until the change is seen: the name is looked at every fourth look
  };
  const Case cases[] = {
      {"deleted", [](FakePlatform& f) { f.Delete(kLog); }, FollowEnd::kGone, 4},
      {"replaced", [](FakePlatform& f) { f.NewIdentity(kLog); }, FollowEnd::kGone, 4},
      {"shorter", [](FakePlatform& f) { f.SetFile(kLog, "A\r\n"); }, FollowEnd::kShrunk, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.SetFile(kLog, "A\r\nB\r\n");
    run::RunState run(fake);
    run.host.files.OpenChannel("LOG.TXT", run::kLogChannel, host::ChannelMode::kRead);
    run.host.files.OpenChannel(run::kStagingFileName, run::kStagingChannel,
                               host::ChannelMode::kWrite);
    FollowLoop loop(run, "log.txt");
    ScriptedInput input;
    input.steps = {[](LocationTrail&) { return std::size_t{0}; },
                   [&](LocationTrail&) {
                     fake.SetFile(kLog, "A\r\nB\r\nC\r\n");  // growth is no end
                     return std::size_t{0};
                   },
                   [&](LocationTrail&) {
                     c.change(fake);
                     return std::size_t{0};
                   }};
    EXPECT_EQ(loop.Follow(input), c.end);
    EXPECT_EQ(input.handled, c.looks);
    EXPECT_EQ(input.rearmed, c.looks - 1);
    EXPECT_EQ(run.host.heldBreak, 0);
  }
}

}  // namespace
}  // namespace cartrix::follow
