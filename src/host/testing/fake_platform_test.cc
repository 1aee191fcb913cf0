// The fake host's file identity, replacing rename, delete, flush, timed wait
// and crash: the other tests trust them to behave as a real host would.
#include "host/testing/fake_platform.h"

#include <gtest/gtest.h>

#include <string>

namespace cartrix::host {
namespace {

// Each test sets up its own fake host with SetFile, makes host calls on it and checks the returned
// error, the file contents and the fake's own records. FactsAt looks facts up by name; a failed
// lookup is reported with that name, but the test runs on with default facts. Identity is checked
// by keeping facts from before a change and comparing them with SameFile afterwards, so the order
// of lookup and change matters in each test.
FileFacts FactsAt(FakePlatform& fake, std::string_view name) {
  FileFacts facts;
  EXPECT_EQ(fake.FactsAt(name, &facts), HostError::kNone) << name;
  return facts;
}

TEST(FakePlatformTest, AFileKeepsItsIdentityThroughWritesAndRenames) {
  FakePlatform fake;
  fake.SetFile("C:\\WORK\\A.TXT", "abc");
  fake.SetFile("C:\\WORK\\B.TXT", "");
  // Set in upper case and looked up in lower case: the fake matches names whatever their letter
  // case.
  const FileFacts a = FactsAt(fake, "c:\\work\\a.txt");
  EXPECT_TRUE(a.onDisk);
  EXPECT_EQ(a.size, 3u);
  EXPECT_FALSE(a.SameFile(FactsAt(fake, "C:\\WORK\\B.TXT")));

  fake.SetFile("C:\\WORK\\A.TXT", "abcdef");  // written in place
  EXPECT_TRUE(a.SameFile(FactsAt(fake, "C:\\WORK\\A.TXT")));
  EXPECT_EQ(FactsAt(fake, "C:\\WORK\\A.TXT").size, 6u);
  // Name and content stay the same here, so the SameFile that now fails shows identity to be a
  // thing of its own.
  fake.NewIdentity("C:\\WORK\\A.TXT");  // a copy put in its place
  EXPECT_FALSE(a.SameFile(FactsAt(fake, "C:\\WORK\\A.TXT")));
  EXPECT_EQ(fake.Contents("C:\\WORK\\A.TXT"), "abcdef");

  // Taken before the rename, because afterwards this name no longer leads to a file.
  const FileFacts b = FactsAt(fake, "C:\\WORK\\B.TXT");
  EXPECT_EQ(fake.RenameReplacing("C:\\WORK\\B.TXT", "C:\\WORK\\A.TXT"), HostError::kNone);
  EXPECT_EQ(fake.log.back(), "Replace C:\\WORK\\B.TXT C:\\WORK\\A.TXT");
  EXPECT_FALSE(fake.HasFile("C:\\WORK\\B.TXT"));
  EXPECT_EQ(fake.Contents("C:\\WORK\\A.TXT"), "");
  EXPECT_TRUE(b.SameFile(FactsAt(fake, "C:\\WORK\\A.TXT")));

  FileFacts none;
  EXPECT_EQ(fake.FactsAt("C:\\WORK\\B.TXT", &none), HostError::kFileNotFound);
  // C:\WORK still holds A.TXT, so a missing name there is kFileNotFound; nothing was ever put
  // under C:\NODIR, so there the path itself is missing.
  EXPECT_EQ(fake.FactsAt("C:\\NODIR\\B.TXT", &none), HostError::kPathNotFound);
  EXPECT_EQ(fake.RenameReplacing("C:\\WORK\\B.TXT", "C:\\WORK\\C.TXT"), HostError::kFileNotFound);
  EXPECT_EQ(fake.Delete("C:\\WORK\\B.TXT"), HostError::kFileNotFound);
}

// A handle stays with its file when the name is renamed away, replaced or
// deleted, as on a POSIX host.
TEST(FakePlatformTest, AHandleKeepsItsFileWhenTheNameGoes) {
  FakePlatform fake;
  fake.SetFile("C:\\WORK\\LOG.TXT", "old");
  fake.SetFile("C:\\WORK\\NEW.TXT", "new");
  FileHandle handle;
  ASSERT_EQ(fake.Open("C:\\WORK\\LOG.TXT", Access::kReadWrite, &handle), HostError::kNone);
  FileFacts open;
  ASSERT_EQ(fake.FactsOf(handle, &open), HostError::kNone);
  ASSERT_EQ(fake.RenameReplacing("C:\\WORK\\NEW.TXT", "C:\\WORK\\LOG.TXT"), HostError::kNone);
  // The name now leads to the file that was NEW.TXT, while the handle still reads "old" below.
  EXPECT_FALSE(open.SameFile(FactsAt(fake, "C:\\WORK\\LOG.TXT")));
  char bytes[8];
  std::size_t got = 0;
  ASSERT_EQ(fake.Read(handle, bytes, sizeof bytes, &got), HostError::kNone);
  // Read adds no terminating NUL to rely on, so the text is built from the count got.
  EXPECT_EQ(std::string(bytes, got), "old");
  FileFacts still;
  ASSERT_EQ(fake.FactsOf(handle, &still), HostError::kNone);
  EXPECT_TRUE(still.SameFile(open));

  // This deletes the former NEW.TXT; the handle's file already lost its name in the rename, and
  // can still be flushed and closed.
  ASSERT_EQ(fake.Delete("C:\\WORK\\LOG.TXT"), HostError::kNone);
  EXPECT_FALSE(fake.HasFile("C:\\WORK\\LOG.TXT"));
  EXPECT_EQ(fake.FlushToDisk(handle), HostError::kNone);
  EXPECT_EQ(fake.Close(handle), HostError::kNone);
  EXPECT_EQ(fake.calls.flushes, 1);
  EXPECT_EQ(fake.calls.deletes, 1);
  EXPECT_EQ(fake.calls.renames, 1);
}

TEST(FakePlatformTest, RefusalsOfTheNewCalls) {
  FakePlatform fake;
  fake.SetFile("C:\\WORK\\A.TXT", "a");
  // The refusal is set for the name the file is renamed from, not the one it is to get.
  fake.Refuse(FakePlatform::Call::kRename, "C:\\WORK\\A.TXT", HostError::kSharingViolation);
  fake.Refuse(FakePlatform::Call::kDelete, "", HostError::kAccessDenied);
  fake.Refuse(FakePlatform::Call::kFacts, "", HostError::kIoError);
  EXPECT_EQ(fake.RenameReplacing("C:\\WORK\\A.TXT", "C:\\WORK\\B.TXT"),
            HostError::kSharingViolation);
  EXPECT_EQ(fake.Delete("C:\\WORK\\A.TXT"), HostError::kAccessDenied);
  FileFacts facts;
  EXPECT_EQ(fake.FactsAt("C:\\WORK\\A.TXT", &facts), HostError::kIoError);
  // Each refusal was for one call.
  EXPECT_EQ(fake.RenameReplacing("C:\\WORK\\A.TXT", "C:\\WORK\\B.TXT"), HostError::kNone);
  EXPECT_EQ(fake.Delete("C:\\WORK\\B.TXT"), HostError::kNone);
  // The one file moved to B.TXT and was deleted there, so the refused calls before left no stray
  // name.
  EXPECT_EQ(fake.FileNames(), std::vector<std::string>{});
}

TEST(FakePlatformTest, TimedWaitCountsItsTimeAndEndsAtABreak) {
  FakePlatform fake;
  EXPECT_EQ(fake.Wait(std::chrono::milliseconds(250)), HostError::kNone);
  EXPECT_EQ(fake.Wait(std::chrono::milliseconds(250)), HostError::kNone);
  EXPECT_EQ(fake.waited, std::chrono::milliseconds(500));
  fake.breakEvents.push_back(2);
  EXPECT_EQ(fake.Wait(std::chrono::milliseconds(250)), HostError::kInterrupted);
  // The interrupted wait adds nothing: the total stays 500 ms instead of reaching 750.
  EXPECT_EQ(fake.waited, std::chrono::milliseconds(500));
  // Wait reports the break but leaves it queued, so it can still be taken here.
  EXPECT_EQ(fake.TakeBreakEvent(), 2);
}

// The crash comes at the call after the last that goes through; that call
// and every later one change nothing, and a restart works on the files as
// the calls before left them.
TEST(FakePlatformTest, ACrashStopsAtItsCallAndLeavesTheFilesAsTheyWere) {
  FakePlatform fake;
  fake.SetFile("C:\\WORK\\A.TXT", "");
  fake.folderHeld = true;
  // Open and the write of "AB" are calls 1 and 2; the write of "CD" would be the third and throws.
  fake.CrashAfter(2);
  FileHandle handle;
  ASSERT_EQ(fake.Open("C:\\WORK\\A.TXT", Access::kReadWrite, &handle), HostError::kNone);
  std::size_t written = 0;
  ASSERT_EQ(fake.Write(handle, "AB", 2, &written), HostError::kNone);
  EXPECT_EQ(fake.CallsMade(), 2);
  EXPECT_THROW(fake.Write(handle, "CD", 2, &written), FakePlatform::Crash);
  EXPECT_TRUE(fake.Crashed());
  EXPECT_FALSE(fake.folderHeld);
  // Only the crashing call throws. Later ones return kOther, so cleanup during unwinding can still
  // call the host without a second exception.
  EXPECT_EQ(fake.Write(handle, "EF", 2, &written), HostError::kOther);
  EXPECT_EQ(fake.Delete("C:\\WORK\\A.TXT"), HostError::kOther);
  EXPECT_EQ(fake.Close(handle), HostError::kOther);
  // Close was refused, so it was the crash that dropped the handle.
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  EXPECT_EQ(fake.Contents("C:\\WORK\\A.TXT"), "AB");

  fake.Restart();
  EXPECT_FALSE(fake.Crashed());
  EXPECT_EQ(fake.Delete("C:\\WORK\\A.TXT"), HostError::kNone);
  // Restart keeps the count: two calls before the crash and this delete make 3, and the calls that
  // failed in between are not counted.
  EXPECT_EQ(fake.CallsMade(), 3);
}

}  // namespace
}  // namespace cartrix::host
