// A follow run on the Windows host stopped by each console control event:
// Ctrl-C, Ctrl-Break, closing the window, logging off and shutting down all
// file the pending records, print the one line that says so and end with
// status 0, without *Break* and without a key prompt, also alone on the
// console as when started from Explorer.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "driver/run_driver.h"
#include "host/testing/log_line.h"
#include "host/windows/control_events.h"
#include "host/windows/testing/fake_console.h"
#include "host/windows/testing/test_folder.h"
#include "host/windows/windows_platform.h"

namespace cartrix::host {
namespace {

std::string Contents(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  file << bytes;
}

class FollowStopTest : public ::testing::TestWithParam<DWORD> {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Enter(L"cxfollow", static_cast<int>(GetParam()))); }
  void TearDown() override { folder_.Leave(); }

  TestFolder folder_;
};

TEST_P(FollowStopTest, FilesThePendingRecordsAndEndsWithZero) {
  WriteFile(folder_.path() + L"\\LOG.TXT",
            testing::LogLine("You have entered Antonica.") +
                testing::LogLine("You say, \"BEGIN PATH\"") +
                testing::LogLine("Your location is 1.00, 2.00, 3.00.  Your orientation is 1") +
                testing::LogLine("Your location is 4.00, 5.00, 6.00.  Your orientation is 1"));
  FakeConsole console;
  console.processes = 1;  // alone on the console, as from Explorer
  console.inputs = {ConsoleDevice::Input::kKeyPress};
  const wchar_t* argv[] = {L"cartrix.exe", L"--follow", L"log.txt"};
  WindowsPlatform platform(3, argv, &console);
  int status = -1;
  std::thread run([&] { status = driver::RunCartrix(platform); });
  // Once the live status is there, the run follows; then the event, and
  // another right after it, which changes nothing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::GetFileAttributesW((folder_.path() + L"\\CARTRIX.JSN").c_str()) == INVALID_FILE_ATTRIBUTES &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ControlEvents::Record(GetParam());
  ControlEvents::Record(GetParam());
  run.join();
  platform.PauseIfAlone();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(console.output, "Stopped following; every whole line of the log is filed.\r\n");
  EXPECT_EQ(console.inputsTaken, 0);
  EXPECT_EQ(Contents(folder_.path() + L"\\ANTONICA.TXT"), "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n");
  EXPECT_NE(Contents(folder_.path() + L"\\CARTRIX.JSN").find("\"following\":false"), std::string::npos);
  ControlEvents::Take();
}

INSTANTIATE_TEST_SUITE_P(ControlEvents, FollowStopTest,
                         ::testing::Values(CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT,
                                           CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT),
                         [](const ::testing::TestParamInfo<DWORD>& info) -> std::string {
                           switch (info.param) {
                             case CTRL_C_EVENT:
                               return "CtrlC";
                             case CTRL_BREAK_EVENT:
                               return "CtrlBreak";
                             case CTRL_CLOSE_EVENT:
                               return "WindowClosed";
                             case CTRL_LOGOFF_EVENT:
                               return "Logoff";
                             default:
                               return "Shutdown";
                           }
                         });

}  // namespace
}  // namespace cartrix::host
