// The looks at a followed log: growth is no change; a deleted, replaced or
// shortened log is; a look the host refuses tells nothing.
#include "follow/log_watch.h"

#include <gtest/gtest.h>

#include "host/testing/fake_platform.h"

namespace cartrix::follow {
namespace {

using Change = LogWatch::Change;
using host::FakePlatform;
using host::HostError;

constexpr std::string_view kLog = "C:\\WORK\\LOG.TXT";

TEST(LogWatch, GrowthIsNoChangeAndShrinkingIs) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\n");
  LogWatch watch(fake, kLog);
  EXPECT_EQ(watch.Look(), Change::kNone);
  fake.SetFile(kLog, "A\r\nB\r\n");
  EXPECT_EQ(watch.Look(), Change::kNone);
  fake.SetFile(kLog, "A\r\n");  // shorter than at the last look
  EXPECT_EQ(watch.Look(), Change::kShrunk);
  EXPECT_EQ(watch.Look(), Change::kNone);  // and no shorter since
}

TEST(LogWatch, ADeletedOrReplacedLogIsGone) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\n");
  LogWatch deleted(fake, kLog);
  ASSERT_EQ(fake.Delete(kLog), HostError::kNone);
  EXPECT_EQ(deleted.Look(), Change::kGone);
  // Another file under the name, even with the same bytes.
  fake.SetFile(kLog, "A\r\n");
  LogWatch replaced(fake, kLog);
  fake.NewIdentity(kLog);
  EXPECT_EQ(replaced.Look(), Change::kGone);
}

TEST(LogWatch, ARefusedLookTellsNothing) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\nB\r\n");
  LogWatch watch(fake, kLog);
  fake.Refuse(FakePlatform::Call::kFacts, kLog, HostError::kSharingViolation);
  EXPECT_EQ(watch.Look(), Change::kNone);
  fake.SetFile(kLog, "A\r\n");
  EXPECT_EQ(watch.Look(), Change::kShrunk);
}

TEST(LogWatch, NothingToWatchWhereTheHostTellsNoIdentity) {
  FakePlatform fake;
  fake.Refuse(FakePlatform::Call::kFacts, kLog, HostError::kOther);
  fake.SetFile(kLog, "A\r\n");
  LogWatch watch(fake, kLog);
  ASSERT_EQ(fake.Delete(kLog), HostError::kNone);
  EXPECT_EQ(watch.Look(), Change::kNone);
}

}  // namespace
}  // namespace cartrix::follow
