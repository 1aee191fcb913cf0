// The looks at a followed log: growth is no change; a shortened log is, at
// once; a deleted or replaced one is at the next look at its name; a look
// the host refuses tells nothing.
#include "follow/log_watch.h"

#include <gtest/gtest.h>

#include "host/testing/fake_platform.h"

namespace cartrix::follow {
namespace {

using Change = LogWatch::Change;
using host::FakePlatform;
using host::HostError;

constexpr std::string_view kLog = "C:\\WORK\\LOG.TXT";
constexpr int kEvery = LogWatch::kLooksPerNameLook;

host::FileHandle OpenLog(FakePlatform& fake) {
  host::FileHandle handle = -1;
  EXPECT_EQ(fake.Open(kLog, host::Access::kReadOnly, &handle), HostError::kNone);
  return handle;
}

// Looks until the next look at the name is done; the changes seen.
std::vector<Change> LooksThroughTheNextNameLook(LogWatch& watch) {
  std::vector<Change> changes;
  for (int i = 0; i < kEvery; ++i) changes.push_back(watch.Look());
  return changes;
}

TEST(LogWatch, GrowthIsNoChangeAndShrinkingIsAtOnce) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\n");
  LogWatch watch(fake, kLog, OpenLog(fake));
  EXPECT_EQ(watch.Look(), Change::kNone);
  fake.SetFile(kLog, "A\r\nB\r\n");
  EXPECT_EQ(LooksThroughTheNextNameLook(watch), std::vector<Change>(kEvery, Change::kNone));
  fake.SetFile(kLog, "A\r\n");  // shorter than at the last look
  EXPECT_EQ(watch.Look(), Change::kShrunk);
  EXPECT_EQ(watch.Look(), Change::kNone);  // and no shorter since
}

TEST(LogWatch, ADeletedOrReplacedLogIsGoneAtTheNextLookAtItsName) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\n");
  LogWatch deleted(fake, kLog, OpenLog(fake));
  ASSERT_EQ(fake.Delete(kLog), HostError::kNone);
  std::vector<Change> expected(kEvery, Change::kNone);
  expected.back() = Change::kGone;
  EXPECT_EQ(LooksThroughTheNextNameLook(deleted), expected);
  // Another file under the name, even with the same bytes.
  fake.SetFile(kLog, "A\r\n");
  LogWatch replaced(fake, kLog, OpenLog(fake));
  fake.NewIdentity(kLog);
  EXPECT_EQ(LooksThroughTheNextNameLook(replaced), expected);
}

TEST(LogWatch, ARefusedLookTellsNothing) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\nB\r\n");
  LogWatch watch(fake, kLog, OpenLog(fake));
  fake.Refuse(FakePlatform::Call::kFacts, kLog, HostError::kSharingViolation, kEvery + 1);
  EXPECT_EQ(LooksThroughTheNextNameLook(watch), std::vector<Change>(kEvery, Change::kNone));
  fake.SetFile(kLog, "A\r\n");
  EXPECT_EQ(watch.Look(), Change::kShrunk);
}

TEST(LogWatch, NothingToWatchWhereTheHostTellsNoIdentity) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\n");
  const host::FileHandle handle = OpenLog(fake);
  fake.Refuse(FakePlatform::Call::kFacts, kLog, HostError::kOther);
  LogWatch watch(fake, kLog, handle);
  ASSERT_EQ(fake.Delete(kLog), HostError::kNone);
  EXPECT_EQ(LooksThroughTheNextNameLook(watch), std::vector<Change>(kEvery, Change::kNone));
}

}  // namespace
}  // namespace cartrix::follow
