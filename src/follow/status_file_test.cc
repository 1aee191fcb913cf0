// The live status file is replaced whole, and a refused rename keeps the
// last one.
#include "follow/status_file.h"

#include <gtest/gtest.h>

#include "host/testing/fake_platform.h"

namespace cartrix::follow {
namespace {

using host::FakePlatform;

TEST(StatusFile, EachUpdateIsWrittenWholeAndRenamedOverTheLast) {
  FakePlatform fake;
  host::Host host(fake);
  StatusFile status(host);
  status.Replace("{\"sequence\":1}");
  EXPECT_EQ(fake.Contents("C:\\WORK\\CARTRIX.JSN"), "{\"sequence\":1}\r\n");
  status.Replace("{\"sequence\":2}");
  EXPECT_EQ(fake.Contents("C:\\WORK\\CARTRIX.JSN"), "{\"sequence\":2}\r\n");
  EXPECT_FALSE(fake.HasFile("C:\\WORK\\CARTRIXS.TMP"));
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  // The status file is never written in place: only the rename reaches it.
  for (const std::string& call : fake.log) {
    if (call.find("CARTRIX.JSN") != std::string::npos) {
      EXPECT_TRUE(call.starts_with("Replace C:\\WORK\\CARTRIXS.TMP ")) << call;
    }
  }
}

TEST(StatusFile, ARefusedRenameKeepsTheLastStatus) {
  FakePlatform fake;
  host::Host host(fake);
  StatusFile status(host);
  status.Replace("{\"sequence\":1}");
  fake.Refuse(FakePlatform::Call::kRename, "C:\\WORK\\CARTRIXS.TMP",
              host::HostError::kSharingViolation);
  status.Replace("{\"sequence\":2}");
  EXPECT_EQ(fake.Contents("C:\\WORK\\CARTRIX.JSN"), "{\"sequence\":1}\r\n");
  status.Replace("{\"sequence\":3}");
  EXPECT_EQ(fake.Contents("C:\\WORK\\CARTRIX.JSN"), "{\"sequence\":3}\r\n");
}

}  // namespace
}  // namespace cartrix::follow
