// Tests of opening and closing channels: numbers, shaped names held twice,
// modes, the host's open and create sequence, and the failure each refusal of
// the host raises.
#include "host/files/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "host/ending/failure.h"
#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"

namespace cartrix::host {
namespace {

using Call = FakePlatform::Call;
constexpr const char* kLog = "C:\\WORK\\LOG.TXT";
// Shaped form of "cartrixq.tmp", the name the kept-channel steps open in either case. Tests that
// prepare, refuse or inspect the staging file on the host use this full form.
constexpr const char* kStaging = "C:\\WORK\\CARTRIXQ.TMP";
// The order matches the read, write and append columns of the refusal tables below.
constexpr ChannelMode kModes[] = {ChannelMode::kRead, ChannelMode::kWrite, ChannelMode::kAppend};

class OpenChannelTest : public ::testing::Test {
 protected:
  // Only log.txt exists at the start, so a test that opens another name for Write also goes
  // through the create.
  OpenChannelTest() { fake.SetFile(kLog, "line\r\n"); }
  // Gives 0 when the open succeeds, and the channel then stays open. Later lines of a test build
  // on that.
  int OpenFailure(std::string_view name, int channel, ChannelMode mode) {
    return FailureOf([&] { files.OpenChannel(name, channel, mode); });
  }
  // Declared before files, which is built on it. Members are destroyed in reverse order, so the
  // platform outlives the channels that use it.
  FakePlatform fake;
  TextFiles files{fake};
};

TEST_F(OpenChannelTest, NumbersAndNames) {
  EXPECT_EQ(OpenFailure("", 1, ChannelMode::kRead), kBadFileNameOrNumber);
  EXPECT_EQ(OpenFailure("log.txt", 0, ChannelMode::kRead), kBadFileNameOrNumber);
  EXPECT_EQ(OpenFailure("log.txt", 256, ChannelMode::kRead), kBadFileNameOrNumber);
  EXPECT_EQ(OpenFailure("log.txt", -1, ChannelMode::kWrite), kBadFileNameOrNumber);
  EXPECT_EQ(OpenFailure("A+B.txt", 0, ChannelMode::kRead), kBadFileName);  // the name comes first
  // The five refusals above are settled from the name and the number alone, before the host is
  // asked for anything.
  EXPECT_EQ(fake.calls.opens, 0);
  // 255 is the highest number accepted, as 256 was refused above. The channel stays open for the
  // checks that follow.
  EXPECT_EQ(OpenFailure("log.txt", 255, ChannelMode::kRead), 0);
  EXPECT_EQ(files.ChannelName(255), kLog);
  // The file is a different one, so it is the channel number that is taken here. The same call
  // succeeds two steps later, once channel 255 is closed.
  EXPECT_EQ(OpenFailure("other.txt", 255, ChannelMode::kWrite), kFileAlreadyOpen);
  files.CloseChannel(255);
  EXPECT_EQ(files.ChannelName(255), "");
  EXPECT_EQ(OpenFailure("other.txt", 255, ChannelMode::kWrite), 0);
}

TEST_F(OpenChannelTest, AFileHeldByAChannelIsNotOpenedForWriting) {
  // Channel 1 opens log.txt in the first mode, then channel 2 opens the second name. A second open
  // for Write or Append fails however the name is spelled, since each spelling of the same file
  // shapes to C:\WORK\LOG.TXT. A second open for Read succeeds even beside a channel that writes,
  // and log2.txt shows that a similar name is no conflict.
  const struct {
    ChannelMode first;
    std::string second;
    ChannelMode mode;
    int failure;
  } kCases[] = {
      {ChannelMode::kRead, "LOG.TXT", ChannelMode::kWrite, kFileAlreadyOpen},
      {ChannelMode::kRead, "c:\\work\\log.txt", ChannelMode::kAppend, kFileAlreadyOpen},
      {ChannelMode::kRead, ".\\Log.txt", ChannelMode::kWrite, kFileAlreadyOpen},
      {ChannelMode::kRead, "SUB\\..\\LOG.TXT", ChannelMode::kAppend, kFileAlreadyOpen},
      {ChannelMode::kWrite, "log.txt", ChannelMode::kWrite, kFileAlreadyOpen},
      {ChannelMode::kAppend, "log.txt", ChannelMode::kWrite, kFileAlreadyOpen},
      {ChannelMode::kRead, "log.txt", ChannelMode::kRead, 0},
      {ChannelMode::kWrite, "log.txt", ChannelMode::kRead, 0},
      {ChannelMode::kRead, "log2.txt", ChannelMode::kWrite, 0},
  };
  for (const auto& c : kCases) {
    // Each case has its own host and channels rather than the fixture's, because channel 1 is
    // opened anew every time and would otherwise still be held.
    FakePlatform host;
    host.SetFile(kLog, "line\r\n");
    TextFiles channels(host);
    channels.OpenChannel("log.txt", 1, c.first);
    EXPECT_EQ(FailureOf([&] { channels.OpenChannel(c.second, 2, c.mode); }), c.failure) << c.second;
  }
}

TEST_F(OpenChannelTest, ModesOfUse) {
  fake.SetFile("C:\\WORK\\OUT.TXT", "");
  // Channel 3 is left out, and serves below as a valid number with nothing open on it.
  files.OpenChannel("log.txt", 1, ChannelMode::kRead);
  files.OpenChannel("out.txt", 2, ChannelMode::kWrite);
  files.OpenChannel("zone.txt", 4, ChannelMode::kAppend);
  // Shows at the end that a refused ReadLine leaves the caller's string as it was.
  std::string line = "kept";
  // The two reading calls differ on a channel that is open for writing: AtEndOfInput raises
  // kBadFileMode, ReadLine raises kInputPastEndOfFile. With nothing open, both raise
  // kBadFileNameOrNumber. CloseChannel is the exception that raises nothing, neither for a free
  // channel nor for numbers out of range such as 0 and 1000.
  const struct {
    const char* what;
    std::function<void()> action;
    int failure;
  } kCases[] = {
      {"AtEndOfInput on Write", [&] { files.AtEndOfInput(2); }, kBadFileMode},
      {"AtEndOfInput on Append", [&] { files.AtEndOfInput(4); }, kBadFileMode},
      {"ReadLine on Write", [&] { files.ReadLine(2, line); }, kInputPastEndOfFile},
      {"ReadLine on Append", [&] { files.ReadLine(4, line); }, kInputPastEndOfFile},
      {"FillTemplate on Read", [&] { files.FillTemplate(1, "&", {"x"}); }, kBadFileMode},
      {"AtEndOfInput, no channel", [&] { files.AtEndOfInput(3); }, kBadFileNameOrNumber},
      {"ReadLine, no channel", [&] { files.ReadLine(3, line); }, kBadFileNameOrNumber},
      {"FillTemplate, no channel", [&] { files.FillTemplate(3, "&", {"x"}); },
       kBadFileNameOrNumber},
      {"ReadLine, channel 0", [&] { files.ReadLine(0, line); }, kBadFileNameOrNumber},
      {"FillTemplate, channel 256", [&] { files.FillTemplate(256, "&", {"x"}); },
       kBadFileNameOrNumber},
      {"CloseChannel, no channel", [&] { files.CloseChannel(3); }, 0},
      {"CloseChannel, channel 0", [&] { files.CloseChannel(0); }, 0},
      {"CloseChannel, channel 1000", [&] { files.CloseChannel(1000); }, 0},
  };
  // Counted after the opens, because creating a missing file closes a handle of its own. An
  // unchanged sum at the end shows that no case reached the host with a read, a write or a close.
  const int calls = fake.calls.reads + fake.calls.writes + fake.calls.closes;
  for (const auto& c : kCases) {
    EXPECT_EQ(FailureOf(c.action), c.failure) << c.what;
  }
  EXPECT_EQ(line, "kept");
  EXPECT_EQ(fake.calls.reads + fake.calls.writes + fake.calls.closes, calls);
}

TEST_F(OpenChannelTest, ReadNeverCreates) {
  EXPECT_EQ(OpenFailure("missing.txt", 1, ChannelMode::kRead), kFileNotFound);
  EXPECT_FALSE(fake.HasFile("C:\\WORK\\MISSING.TXT"));
  EXPECT_EQ(fake.calls.creates, 0);
  // A failed open must leave the number free, or the next open on it would find the channel taken.
  EXPECT_EQ(files.ChannelName(1), "");
}

TEST_F(OpenChannelTest, WriteCreatesAMissingFile) {
  files.OpenChannel("Unknown0.txt", 2, ChannelMode::kWrite);
  // The first open finds no file, the create makes one and its handle is closed at once. The
  // channel then holds the handle of the second open, which is why exactly one is left below.
  const std::vector<std::string> expected = {
      "Open C:\\WORK\\UNKNOWN0.TXT write-only",
      "Create C:\\WORK\\UNKNOWN0.TXT",
      "Close C:\\WORK\\UNKNOWN0.TXT",
      "Open C:\\WORK\\UNKNOWN0.TXT write-only",
  };
  EXPECT_EQ(fake.log, expected);
  EXPECT_TRUE(fake.HasFile("C:\\WORK\\UNKNOWN0.TXT"));
  EXPECT_EQ(fake.OpenHandleCount(), 1u);
}

// A channel kept between uses (the staging file's): on a host that keeps
// handles its file stays open from a close to the next open of the same
// name, and every step gives what it gives on a host that closes: the same
// bytes, the same failures.
class KeptChannelTest : public ::testing::Test {
 protected:
  // An action gets both objects, so a step can either use the channels or change the host behind
  // their back. The text is held as a bare pointer and must outlive the run.
  struct Step {
    const char* what;
    std::function<void(TextFiles&, FakePlatform&)> action;
  };
  // Runs the steps on a fresh host that keeps handles or not; gives each
  // step's failure (0 for none) and the files as they stand at the end.
  static std::pair<std::vector<int>, std::map<std::string, std::string>> Run(
      const std::vector<Step>& steps, bool keep, std::function<void(FakePlatform&)> prepare,
      FakePlatform* seen = nullptr, std::size_t blockSize = TextFiles::kBlockSize) {
    FakePlatform local;
    // With seen given, the run happens on the caller's platform, whose counts, log and states can
    // be looked at afterwards. Otherwise the platform ends with the run.
    FakePlatform& host = seen != nullptr ? *seen : local;
    host.keepHandles = keep;
    prepare(host);
    std::vector<int> failures;
    {
      TextFiles files(host, blockSize);
      // Asked for on both kinds of host, so that keepHandles is the only difference between two
      // runs of the same steps.
      files.KeepBetweenUses(2);
      for (const Step& step : steps) {
        // A failure is noted and the next step still runs. The comparison therefore also covers
        // how a channel goes on after a refused open or write.
        failures.push_back(FailureOf([&] { step.action(files, host); }));
      }
      // Lets go of a file that is still kept, so that the contents gathered below are final and no
      // handle remains. It stands outside FailureOf, so a failure here is not among those
      // returned.
      files.CloseAll();
    }
    std::map<std::string, std::string> contents;
    for (const std::string& name : host.FileNames()) contents[name] = host.Contents(name);
    return {failures, contents};
  }
  // Every step uses channel 2, the one that Run asks to keep.
  static Step Open(const char* name, ChannelMode mode) {
    return {name, [=](TextFiles& files, FakePlatform&) { files.OpenChannel(name, 2, mode); }};
  }
  // The pointer is captured, not the text. A caller that builds records at run time has to keep
  // them in place until Run returns.
  static Step Write(const char* text) {
    return {text, [=](TextFiles& files, FakePlatform&) { files.FillTemplate(2, "&", {text}); }};
  }
  // Adds to the string and does not clear it, so several uses collect in one: records "L 1" and "L
  // 2" followed later by "P x" give "L 1|L 2|P x|".
  static Step ReadAll(std::string* into) {
    return {"read", [=](TextFiles& files, FakePlatform&) {
              std::string line;
              while (!files.AtEndOfInput(2)) {
                files.ReadLine(2, line);
                *into += line + "|";
              }
            }};
  }
  static Step Close() {
    return {"close", [](TextFiles& files, FakePlatform&) { files.CloseChannel(2); }};
  }
};

TEST_F(KeptChannelTest, ACommitCycleGivesTheSameBytesWithOneOpen) {
  // Indexed by keep: 0 for the host that closes, 1 for the host that keeps.
  std::string readBack[2];
  for (const bool keep : {false, true}) {
    // Five opens in turn: Write, Read, Write, Read, Write. The name changes case once, which must
    // still count as the same file. The last use writes no record, yet has to empty the file of
    // the "P x" left by the use before.
    const std::vector<Step> steps = {
        Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 1"), Write("L 2"), Close(),
        Open("CARTRIXQ.TMP", ChannelMode::kRead), ReadAll(&readBack[keep]), Close(),
        Open("cartrixq.tmp", ChannelMode::kWrite), Write("P x"), Close(),
        Open("cartrixq.tmp", ChannelMode::kRead), ReadAll(&readBack[keep]), Close(),
        Open("cartrixq.tmp", ChannelMode::kWrite), Close(),
    };
    FakePlatform host;
    const auto [failures, files] =
        Run(steps, keep, [](FakePlatform& fake) { fake.SetFile(kStaging, "old old old\r\n"); }, &host);
    EXPECT_EQ(failures, std::vector<int>(steps.size(), 0));
    EXPECT_EQ(files.at(kStaging), "");
    EXPECT_EQ(host.OpenHandleCount(), 0u);
    if (keep) {
      EXPECT_EQ(host.calls.opens, 1);
      // The five opens become one real open and four reopens. That first open is read-write
      // although the step asks for Write, so that the same handle can serve the Read uses too.
      EXPECT_EQ(host.calls.reopens, 4);
      EXPECT_EQ(host.calls.closes, 1);  // once, when CloseAll lets it go
      EXPECT_EQ(host.log.front(), "Open C:\\WORK\\CARTRIXQ.TMP read-write");
    } else {
      EXPECT_EQ(host.calls.opens, 5);
      EXPECT_EQ(host.calls.reopens, 0);
    }
  }
  EXPECT_EQ(readBack[0], "L 1|L 2|P x|");
  EXPECT_EQ(readBack[1], readBack[0]);
}

TEST_F(KeptChannelTest, StepsGiveWhatAClosingHostGives) {
  using Prepare = std::function<void(FakePlatform&)>;
  // The file may be written but not read, so the read-write open that a kept channel prefers is
  // refused. The uses for Write must still work, and the open for Read must still fail as on a
  // closing host.
  const Prepare writeOnly = [](FakePlatform& fake) {
    fake.SetFile(kStaging, "old\r\n");
    fake.SetPermissions(kStaging, false, true);
  };
  const Prepare missing = [](FakePlatform&) {};
  // 30 bytes, more than the 10 of the new content "L 1\r\nL 2\r\n". A write that stops after 7
  // bytes then leaves old bytes behind the new ones, and they must not remain where a closing host
  // would have cut them.
  const Prepare longer = [](FakePlatform& fake) {
    fake.SetFile(kStaging, "P old old old old old\r\nP old\r\n");
  };
  // 3 bytes, fewer than the new content, so here the 7 bytes that are written already reach past
  // the old end.
  const Prepare shorter = [](FakePlatform& fake) { fake.SetFile(kStaging, "P\r\n"); };
  // The write takes the first record and half the second.
  const Step fullDisk = {"full", [](TextFiles&, FakePlatform& fake) {
                           fake.LimitNextWrite(kStaging, 7);
                         }};
  // The refusal is used up by one write, so writes after it go through.
  const Step refusedWrite = {"refused", [](TextFiles&, FakePlatform& fake) {
                               fake.Refuse(FakePlatform::Call::kWrite, kStaging, HostError::kIoError);
                             }};
  // On a keeping host the file is renamed while its handle is still open. The next open of the old
  // name must make a new file: "L 2" written through the kept handle would land in the renamed
  // file that holds "L 1".
  const Step renamed = {"renamed", [](TextFiles&, FakePlatform& fake) {
                          ASSERT_TRUE(fake.RenameLong(kStaging, "C:\\WORK\\Zone 1.txt"));
                        }};
  // Puts a different file on the same channel, so the handle kept for the staging file may not be
  // reused for it. The Append that follows must find the staging file with its "L 1" again.
  const Step other = {"other", [](TextFiles& files, FakePlatform&) {
                        files.OpenChannel("other.tmp", 2, ChannelMode::kWrite);
                        files.FillTemplate(2, "&", {"other"});
                        files.CloseChannel(2);
                      }};
  // The lines read back are not compared here. The reads are there for the failures they may
  // raise.
  std::string ignored;
  const struct {
    const char* what;
    Prepare prepare;
    std::vector<Step> steps;
  } kCases[] = {
      {"a file that may be written but not read", writeOnly,
       {Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 1"), Close(),
        Open("cartrixq.tmp", ChannelMode::kRead), Open("cartrixq.tmp", ChannelMode::kWrite),
        Write("L 2"), Close()}},
      {"a missing file", missing,
       {Open("cartrixq.tmp", ChannelMode::kRead), Open("cartrixq.tmp", ChannelMode::kWrite),
        Write("L 1"), Close(), Open("cartrixq.tmp", ChannelMode::kRead), ReadAll(&ignored),
        Close()}},
      {"renamed away between uses", missing,
       {Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 1"), Close(), renamed,
        Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 2"), Close(),
        Open("cartrixq.tmp", ChannelMode::kRead), ReadAll(&ignored), Close()}},
      {"another file on the channel between uses", missing,
       {Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 1"), Close(), other,
        Open("cartrixq.tmp", ChannelMode::kAppend), Write("L 2"), Close()}},
      {"a full disk at the first write over a longer content", longer,
       {fullDisk, Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 1"), Write("L 2"), Close(),
        Open("cartrixq.tmp", ChannelMode::kRead), ReadAll(&ignored), Close()}},
      {"a full disk at the first write over a shorter content", shorter,
       {fullDisk, Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 1"), Write("L 2"), Close(),
        Open("cartrixq.tmp", ChannelMode::kRead), ReadAll(&ignored), Close()}},
      {"a refused write over a longer content", longer,
       {refusedWrite, Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 1"), Close(),
        Open("cartrixq.tmp", ChannelMode::kRead), ReadAll(&ignored), Close()}},
      {"a refused write over a shorter content", shorter,
       {refusedWrite, Open("cartrixq.tmp", ChannelMode::kWrite), Write("L 1"), Close(),
        Open("cartrixq.tmp", ChannelMode::kRead), ReadAll(&ignored), Close()}},
  };
  for (const auto& c : kCases) {
    // The run on the closing host is the reference. The table names no failures or contents of its
    // own, only the steps whose outcome must not depend on keeping.
    const auto closing = Run(c.steps, false, c.prepare);
    const auto keeping = Run(c.steps, true, c.prepare);
    EXPECT_EQ(keeping.first, closing.first) << c.what;
    EXPECT_EQ(keeping.second, closing.second) << c.what;
  }
}

// A kept Write channel writes over the old content and cuts only what the
// new records leave of it: the file holds the same bytes at the end of each
// use as on a host that closes, and whenever it is looked at, the old
// content or whole records at the start of the new one, as with the cut at
// the first write. With records written at the close, the cuts left are the
// uses whose records are shorter than those before; with blocks smaller
// than the records, a use takes several writes.
TEST_F(KeptChannelTest, WritingOverTheOldContentCutsOnlyWhatIsLeftOfIt) {
  // A fixed seed repeats the same rounds on every run, so the round printed with a failure can be
  // found again. The generator is not reset for the second block size, which gets rounds of its
  // own.
  std::mt19937 random(20);
  for (const std::size_t blockSize : {TextFiles::kBlockSize, std::size_t{16}}) {
    for (int round = 0; round < 40; ++round) {
      // Lengths of 0, 9, 18 or 27 bytes, and 0 stands for no file at all. With the line end the
      // old content has 11, 20 or 29 bytes.
      const std::string old =
          std::string(std::uniform_int_distribution<std::size_t>(0, 3)(random) * 9, 'o');
      const std::string oldContent = old.empty() ? "" : old + "\r\n";
      const auto prepare = [&](FakePlatform& fake) {
        if (!oldContent.empty()) fake.SetFile(kStaging, oldContent);
      };
      std::vector<std::string> contents = {oldContent};
      std::vector<std::string> records;
      // At most 6 uses of 4 records make 24, so the vector does not grow past its 32. If it did,
      // the strings would move, and a short one that holds its text inside itself would leave its
      // step with a dangling pointer.
      records.reserve(32);  // the steps hold pointers to them
      std::vector<Step> steps;
      std::string ignored;
      const int uses = std::uniform_int_distribution<int>(1, 6)(random);
      for (int use = 0; use < uses; ++use) {
        steps.push_back(Open("cartrixq.tmp", ChannelMode::kWrite));
        std::string content;
        const int count = std::uniform_int_distribution<int>(0, 4)(random);
        for (int r = 0; r < count; ++r) {
          const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 30)(random);
          // Each use has its own letter, from 'a' to 'f', so bytes left over from an earlier use
          // cannot pass for those of a later one.
          records.push_back("L " + std::string(length, static_cast<char>('a' + use)));
          steps.push_back(Write(records.back().c_str()));
          content += records.back() + "\r\n";
        }
        // contents[0] is the old content and contents[n] what the n-th use must leave, so
        // neighbours in the vector are the before and after of one use.
        contents.push_back(content);
        steps.push_back(Close());
        steps.push_back(Open("cartrixq.tmp", ChannelMode::kRead));
        steps.push_back(ReadAll(&ignored));
        steps.push_back(Close());
      }
      const auto closing = Run(steps, false, prepare, nullptr, blockSize);
      FakePlatform host;
      // Has the fake record the files as they stand along the way, for the checks of the states
      // below. Run sets keepHandles but not this.
      host.keepStates = true;
      const auto keeping = Run(steps, true, prepare, &host, blockSize);
      EXPECT_EQ(keeping, closing) << round;

      // Only with the default block do all records of a use, at most 4 of 34 bytes, fit in one
      // write at the close, which makes the number of cuts exact. Blocks of 16 bytes split a use
      // into several writes, so nothing is counted there.
      if (blockSize == TextFiles::kBlockSize) {
        int shorter = 0;
        for (std::size_t use = 1; use < contents.size(); ++use) {
          // Adds 1 for a use that leaves less than it found. Sizes of 29, 5 and 20 bytes in turn
          // make one cut, for the step from 29 to 5. Equal sizes need none.
          shorter += contents[use].size() < contents[use - 1].size();
        }
        EXPECT_EQ(host.calls.cuts, shorter) << round;
      }
      for (const auto& state : host.states) {
        const auto staging = state.find(kStaging);
        // With no old content the file is missing from the states before the first create.
        if (staging == state.end()) continue;
        const std::string& bytes = staging->second;
        EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << round << ": " << bytes;
        // Together with the check above, this rules out a half record as well as new records
        // followed by old ones. An empty file passes, since every content starts with it.
        EXPECT_TRUE(std::any_of(contents.begin(), contents.end(),
                                [&](const std::string& content) {
                                  return content.starts_with(bytes);
                                }))
            << round << ": " << bytes;
      }
    }
  }
}

// Refusals of the open, for an existing file, by mode.
TEST(OpenFailureTest, RefusedOpen) {
  // Three errors, kTooManyOpenFiles, kDiskFull and kOther, give a failure that depends on the
  // mode: 53, 67 or 75. kDirectoryFull differs from them only for Append, where it gives 67. The
  // other errors give the same failure in all three modes.
  const struct {
    HostError error;
    int read, write, append;
  } kCases[] = {
      {HostError::kPathNotFound, 76, 76, 76},     {HostError::kAccessDenied, 75, 75, 75},
      {HostError::kTooManyOpenFiles, 53, 67, 75}, {HostError::kDirectoryFull, 53, 67, 67},
      {HostError::kWriteProtected, 70, 70, 70},   {HostError::kSharingViolation, 70, 70, 70},
      {HostError::kLockViolation, 70, 70, 70},    {HostError::kDiskFull, 53, 67, 75},
      {HostError::kIoError, 57, 57, 57},          {HostError::kOther, 53, 67, 75},
  };
  for (const auto& c : kCases) {
    for (ChannelMode mode : kModes) {
      FakePlatform fake;
      fake.SetFile(kLog, "old");
      // Refused every time, because an Append open that is denied tries once more with write-only
      // access. A single refusal would let that second try through.
      fake.Refuse(Call::kOpen, kLog, c.error, FakePlatform::kEveryTime);
      TextFiles files(fake);
      const int expected = mode == ChannelMode::kRead    ? c.read
                           : mode == ChannelMode::kWrite ? c.write
                                                         : c.append;
      EXPECT_EQ(FailureOf([&] { files.OpenChannel(kLog, 3, mode); }), expected)
          << static_cast<int>(c.error) << " mode " << static_cast<int>(mode);
      EXPECT_EQ(files.ChannelName(3), "");
      EXPECT_EQ(fake.OpenHandleCount(), 0u);
      // A refused open for Write must not have touched the old content.
      EXPECT_EQ(fake.Contents(kLog), "old");
    }
  }
}

// Refusals of the create, for a missing file.
TEST(OpenFailureTest, RefusedCreate) {
  // There is no column for Read, which does not create files.
  const struct {
    HostError error;
    int write, append;
  } kCases[] = {
      {HostError::kDirectoryFull, 67, 67},    {HostError::kAccessDenied, 75, 75},
      {HostError::kTooManyOpenFiles, 67, 75}, {HostError::kDiskFull, 67, 75},
      {HostError::kWriteProtected, 70, 70},   {HostError::kIoError, 57, 57},
  };
  for (const auto& c : kCases) {
    for (ChannelMode mode : {ChannelMode::kWrite, ChannelMode::kAppend}) {
      // No file is set up, so the open finds none and goes on to the create that is refused.
      FakePlatform fake;
      fake.Refuse(Call::kCreate, "", c.error);
      TextFiles files(fake);
      EXPECT_EQ(FailureOf([&] { files.OpenChannel("new.txt", 3, mode); }),
                mode == ChannelMode::kWrite ? c.write : c.append)
          << static_cast<int>(c.error) << " mode " << static_cast<int>(mode);
      EXPECT_EQ(files.ChannelName(3), "");
      EXPECT_FALSE(fake.HasFile("C:\\WORK\\NEW.TXT"));
    }
  }
}

// Refusals that come from the state of the files themselves.
TEST(OpenFailureTest, FilesThatCannotBeOpened) {
  // A 0 means that the open succeeds. The rights are set on log.txt in every case, and matter only
  // in the last three, which open it.
  const struct {
    const char* what;
    std::string name;
    bool mayRead, mayWrite;
    int read, write, append;
  } kCases[] = {
      {"missing directory", "C:\\NODIR\\X.TXT", true, true, 76, 76, 76},
      {"drive without directories", "X:\\X.TXT", true, true, 76, 76, 76},
      {"a directory", "C:\\WORK\\MAPS", true, true, 75, 75, 75},
      {"read-only file", kLog, true, false, 0, 75, 75},
      {"write-only file", kLog, false, true, 75, 0, 75},
      {"no rights", kLog, false, false, 75, 75, 75},
  };
  for (const auto& c : kCases) {
    for (ChannelMode mode : kModes) {
      FakePlatform fake;
      fake.SetFile(kLog, "old");
      fake.SetPermissions(kLog, c.mayRead, c.mayWrite);
      fake.AddDirectory("C:\\WORK\\MAPS");
      TextFiles files(fake);
      const int expected = mode == ChannelMode::kRead    ? c.read
                           : mode == ChannelMode::kWrite ? c.write
                                                         : c.append;
      EXPECT_EQ(FailureOf([&] { files.OpenChannel(c.name, 3, mode); }), expected)
          << c.what << " mode " << static_cast<int>(mode);
      // A successful open still holds its handle at this point, as the channels live until the end
      // of the loop body.
      EXPECT_EQ(fake.OpenHandleCount(), expected == 0 ? 1u : 0u) << c.what;
      // This holds after a successful open for Write too, as with the write-only file: opening
      // alone does not empty the file.
      EXPECT_EQ(fake.Contents(kLog), "old");
    }
  }
}

TEST(OpenFailureTest, AppendToAFileThatCanOnlyBeWritten) {
  FakePlatform fake;
  fake.SetFile(kLog, "old");
  fake.SetPermissions(kLog, false, true);
  TextFiles files(fake);
  EXPECT_EQ(FailureOf([&] { files.OpenChannel(kLog, 4, ChannelMode::kAppend); }),
            kPathFileAccessError);
  // Append first asks for read-write access, as it scans the file before it writes. The write-only
  // retry does succeed here, but its handle is closed again and the open still fails, leaving the
  // channel free.
  const std::vector<std::string> expected = {
      "Open C:\\WORK\\LOG.TXT read-write",
      "Open C:\\WORK\\LOG.TXT write-only",
      "Close C:\\WORK\\LOG.TXT",
  };
  EXPECT_EQ(fake.log, expected);
  EXPECT_EQ(files.ChannelName(4), "");
}

TEST(OpenFailureTest, AppendRetryRefusedToo) {
  FakePlatform fake;
  fake.SetFile(kLog, "old");
  // The two refusals are used up in order, the first by the read-write open and the second by the
  // write-only retry. The failure raised is that of the second: the first alone would stand for
  // kPathFileAccessError.
  fake.Refuse(Call::kOpen, kLog, HostError::kAccessDenied);
  fake.Refuse(Call::kOpen, kLog, HostError::kSharingViolation);
  TextFiles files(fake);
  EXPECT_EQ(FailureOf([&] { files.OpenChannel(kLog, 4, ChannelMode::kAppend); }),
            kPermissionDenied);
  EXPECT_EQ(fake.calls.opens, 2);
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
}

// Refusals after opening: reading, the Append scan, writing, cutting and
// closing. Each failure leaves no handle open behind a dropped channel.
TEST(TransferFailureTest, RefusedCalls) {
  // kOther is the error whose failure depends on the use: 75 when reading or closing a Read
  // channel, 61 when writing. The others give one failure wherever they appear, such as 57 for
  // kIoError in a read, a seek, a write or a close.
  const struct {
    const char* what;
    ChannelMode mode;
    Call call;
    HostError error;
    int failure;
  } kCases[] = {
      {"read, sharing", ChannelMode::kRead, Call::kRead, HostError::kSharingViolation, 70},
      {"read, lock", ChannelMode::kRead, Call::kRead, HostError::kLockViolation, 70},
      {"read, device", ChannelMode::kRead, Call::kRead, HostError::kIoError, 57},
      {"read, denied", ChannelMode::kRead, Call::kRead, HostError::kAccessDenied, 75},
      {"read, other", ChannelMode::kRead, Call::kRead, HostError::kOther, 75},
      {"append scan, seek", ChannelMode::kAppend, Call::kSeek, HostError::kIoError, 57},
      {"append scan, read", ChannelMode::kAppend, Call::kRead, HostError::kOther, 75},
      {"write, full", ChannelMode::kWrite, Call::kWrite, HostError::kDiskFull, 61},
      {"write, other", ChannelMode::kAppend, Call::kWrite, HostError::kOther, 61},
      {"write, device", ChannelMode::kWrite, Call::kWrite, HostError::kIoError, 57},
      {"write, lock", ChannelMode::kAppend, Call::kWrite, HostError::kLockViolation, 70},
      {"write, protected", ChannelMode::kWrite, Call::kWrite, HostError::kWriteProtected, 70},
      {"write, denied", ChannelMode::kWrite, Call::kWrite, HostError::kAccessDenied, 75},
      {"cut, protected", ChannelMode::kWrite, Call::kCut, HostError::kWriteProtected, 70},
      {"cut, full", ChannelMode::kWrite, Call::kCut, HostError::kDiskFull, 61},
      {"close, device", ChannelMode::kWrite, Call::kClose, HostError::kIoError, 57},
      {"close, read channel", ChannelMode::kRead, Call::kClose, HostError::kOther, 75},
      {"close, full", ChannelMode::kAppend, Call::kClose, HostError::kDiskFull, 61},
  };
  for (const auto& c : kCases) {
    FakePlatform fake;
    // The old content gives a Write channel something to cut, which the two cut cases need.
    fake.SetFile(kLog, "line\r\n");
    // Set before the open, so it meets the first call of its kind. For Append, a refused seek or
    // read therefore falls in the scan made while opening.
    fake.Refuse(c.call, kLog, c.error);
    TextFiles files(fake);
    // One failure is taken for the whole sequence, since a refused write or cut may show only at
    // CloseChannel, when the records held back go to the host.
    const int failure = FailureOf([&] {
      files.OpenChannel(kLog, 3, c.mode);
      if (c.mode == ChannelMode::kRead) {
        // Opening alone reads nothing for a Read channel. This call makes it fetch the first
        // block.
        files.AtEndOfInput(3);
      } else {
        files.FillTemplate(3, "&", {"new"});
      }
      files.CloseChannel(3);
    });
    EXPECT_EQ(failure, c.failure) << c.what;
    // A refused read on a Read channel is left out: the failure leaves the lambda before
    // CloseChannel is reached, so nothing is expected of the channel. The refused read of the
    // Append scan is still checked.
    if (c.call != Call::kRead || c.mode != ChannelMode::kRead) {
      EXPECT_EQ(files.ChannelName(3), "") << c.what;
      EXPECT_EQ(fake.OpenHandleCount(), 0u) << c.what;
    }
  }
}

}  // namespace
}  // namespace cartrix::host
