// cartrix-view --follow LOG and cartrix-view LOG with the real cartrix: the
// cartrix beside the viewer files the log in the served folder, the live
// state follows it, and stopping the viewer stops cartrix as its follow mode
// ends, with cartrix's status.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "run_cartrix.h"
#include "view_server.h"

namespace cartrix::view::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::ReadBytes;
using cartrix::tests::ScratchFolder;
using cartrix::tests::WriteBytes;
using Json = nlohmann::json;

// Runs the viewer with a real cartrix on a small log and checks both ends of the path: the live
// state served over HTTP during the run, and the map file left after the stop. LiveZone polls
// until the zone is named, which shows that the log has been read, so the tests that follow a log
// wait for it before they go on. The last test runs a lone copy of the viewer and expects it to
// fail. This log enters one zone, starts an outline and gives two locations, enough for one
// segment.
constexpr std::string_view kLog =
    "(1355315663)[Wed Dec 12 12:34:23 2012] You have entered Qeynos Harbor.\r\n"
    "(1355315682)[Wed Dec 12 12:34:42 2012] You say, \"BEGIN OUTLINE COLOR 0 0 255\"\r\n"
    "(1355315695)[Wed Dec 12 12:34:55 2012] Your location is 812.40, -18.65, 42.10.  Your "
    "orientation is 87.10, your pitch is 0.00, and your roll is 0.00\r\n"
    "(1355315709)[Wed Dec 12 12:35:09 2012] Your location is 845.92, -18.71, 42.33.  Your "
    "orientation is 87.10, your pitch is 0.00, and your roll is 0.00\r\n";

// The live state once it names the zone, or null after a few seconds.
Json LiveZone(int port, const std::string& zone) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const Response response = Get(port, "/api/live");
    if (response.status == 200) {
      const Json live = Json::parse(response.body);
      // An answer that is not live yet, or names another zone, is asked for again after 50 ms.
      if (live["live"] == true && live["zone"] == zone) return live;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

class Follow : public testing::TestWithParam<bool> {};

TEST_P(Follow, FilesTheLogAndStopsWithCartrix) {
  const bool asOperand = GetParam();
  ScratchFolder maps;
  ScratchFolder logs;
  const fs::path log = logs.run() / "eq2log_Bob.txt";
  WriteBytes(log, kLog);
  std::vector<std::string> args;
  if (!asOperand) args.push_back("--follow");
  args.push_back(log.string());
  ViewServer server(maps.run(), args);
  ASSERT_NE(server.port(), 0);
  const Json live = LiveZone(server.port(), "Qeynos Harbor");
  ASSERT_FALSE(live.is_null()) << "the live state never named the zone";
  // The log's second and third coordinates change places and each is rounded to the nearest whole
  // number: 812.40, -18.65, 42.10 becomes 812, 42, -19. The colour 0, 0, 255 comes from the
  // outline line.
  EXPECT_EQ(live["staging"]["segments"], Json::parse("[812,42,-19,846,42,-19,0,0,255]"));
  EXPECT_EQ(live["locations"].back()["point"], Json::parse("[846,42,-19]"));

  EXPECT_EQ(server.Stop(SIGTERM), 0);
  EXPECT_NE(server.output(), "") << "nothing of what cartrix said was shown";
  // Read only after Stop has returned, when the segment that was in staging must have reached the
  // zone's file.
  EXPECT_EQ(ReadBytes(maps.run() / "Qeynos Harbor.txt"),
            "L  812,  42, -19,  846,  42, -19,  0,  0,  255\r\n");
}

INSTANTIATE_TEST_SUITE_P(LogGiven, Follow, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AsOperand" : "WithFollow");
                         });

TEST(FollowEnd, CartrixEndingEndsTheViewerWithItsStatus) {
  ScratchFolder maps;
  ScratchFolder logs;
  const fs::path log = logs.run() / "eq2log_Bob.txt";
  WriteBytes(log, kLog);
  ViewServer server(maps.run(), {"--follow", log.string()});
  ASSERT_NE(server.port(), 0);
  // The cut below ends the following only if cartrix has already read past byte 40, so wait for
  // its result first.
  ASSERT_FALSE(LiveZone(server.port(), "Qeynos Harbor").is_null());
  // A log cut shorter than what was filed ends following with status 1.
  WriteBytes(log, kLog.substr(0, 40));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The viewer has to end by itself here. A request that gets no answer has status 0, and the
  // deadline keeps a viewer that goes on serving from hanging the test.
  while (Get(server.port(), "/").status == 200 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Get(server.port(), "/").status, 0) << "the viewer went on serving";
  // The viewer should have ended already, so Stop gives the status it ended with: cartrix's 1, not
  // the 0 of a normal stop.
  EXPECT_EQ(server.Stop(SIGTERM), 1);
}

TEST(FollowEnd, WithoutCartrixBesideItTheViewerCannotServe) {
  ScratchFolder alone;
  fs::copy_file(CARTRIX_VIEW_BINARY, alone.run() / "cartrix-view");
  ScratchFolder logs;
  const fs::path log = logs.run() / "eq2log_Bob.txt";
  WriteBytes(log, kLog);
  const cartrix::tests::RunResult result = cartrix::tests::RunProgram(
      (alone.run() / "cartrix-view").string(), logs.run(), {"--no-open", "--port", "0", "--follow", log.string()},
      std::chrono::seconds(10));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("cartrix-view: cartrix is not beside cartrix-view")) << result.err;
  fs::remove(alone.run() / "cartrix-view");
}

}  // namespace
}  // namespace cartrix::view::tests
