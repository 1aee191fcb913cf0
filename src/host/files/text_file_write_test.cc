// Tests of writing: template-filled lines, when a Write file loses its old
// content, where an Append file is written and how it ends an unended last
// line, and writes the disk refuses or takes in part.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ending/failure.h"
#include "host/files/file_failures.h"
#include "host/files/text_file.h"
#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"

namespace cartrix::host {
namespace {

constexpr const char* kOut = "C:\\WORK\\OUT.TXT";
constexpr const char* kPlace = "P &, &, &, 80, 200, 80, 3, &";

TEST(FillTemplateTest, FillsPlaces) {
  const std::string longItem(1000, 'z');
  const struct {
    std::string_view templ;
    std::initializer_list<std::string_view> items;
    std::string line;
  } kCases[] = {
      {kPlace, {" 1", " 2", " 3", "Gate"}, "P  1,  2,  3, 80, 200, 80, 3, Gate"},
      {kPlace, {"a", "b", "c", "d", "e"}, "P a, b, c, 80, 200, 80, 3, dP e, "},
      {kPlace, {"a", "b"}, "P a, b, "},
      {kPlace,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i"},
       "P a, b, c, 80, 200, 80, 3, dP e, f, g, 80, 200, 80, 3, hP i, "},
      {"&", {""}, ""},
      {"&", {longItem}, longItem},
      {"&", {"a", "b"}, "ab"},
      {"x&y", {"1", "2"}, "x1yx2y"},
      {"L &, &, &, &, &, &, &, &, &",
       {" 1", " 2", " 3", " 4", " 5", " 6", " 0", " 1", " 0"},
       "L  1,  2,  3,  4,  5,  6,  0,  1,  0"},
      {"P &, &, &, 128, 127, 129, 1, &",
       {"-5", " 0", " 12", "Gate of \"Ro\""},
       "P -5,  0,  12, 128, 127, 129, 1, Gate of \"Ro\""},
  };
  for (const auto& c : kCases) {
    for (std::size_t blockSize : {std::size_t{7}, TextFiles::kBlockSize}) {
      FakePlatform fake;
      TextFiles files(fake, blockSize);
      files.OpenChannel(kOut, 2, ChannelMode::kWrite);
      files.FillTemplate(2, c.templ, c.items);
      files.CloseChannel(2);
      EXPECT_EQ(fake.Contents(kOut), c.line + "\r\n") << c.templ << " in blocks of " << blockSize;
    }
  }
}

// Items are copied whole whatever their length, one byte or many, beside
// each other and at a block's end.
TEST(FillTemplateTest, ItemsOfEveryLength) {
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string item;
    for (std::size_t i = 0; i < length; ++i) item += static_cast<char>('A' + i % 26);
    const std::string other(item.rbegin(), item.rend());
    for (std::size_t blockSize : {std::size_t{7}, std::size_t{64}, TextFiles::kBlockSize}) {
      FakePlatform fake;
      TextFiles files(fake, blockSize);
      files.OpenChannel(kOut, 2, ChannelMode::kWrite);
      files.FillTemplate(2, "<&|&>", {item, other});
      files.FillTemplate(2, "&&", {other, item});
      files.CloseChannel(2);
      EXPECT_EQ(fake.Contents(kOut), "<" + item + "|" + other + ">\r\n" + other + item + "\r\n")
          << length << " in blocks of " << blockSize;
    }
  }
}

TEST(FillTemplateTest, LinesFollowEachOther) {
  FakePlatform fake;
  TextFiles files(fake, 5);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  files.FillTemplate(2, "&", {"first"});
  files.FillTemplate(2, "&", {""});
  files.FillTemplate(2, "&-&", {"se", "cond"});
  files.CloseChannel(2);
  EXPECT_EQ(fake.Contents(kOut), "first\r\n\r\nse-cond\r\n");
}

TEST(FillTemplateTest, BlocksGoOutWhenFull) {
  FakePlatform fake;
  TextFiles files(fake, 512);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  for (int i = 0; i < 100; ++i) files.FillTemplate(2, "&", {"0123456789"});  // 1200 bytes
  EXPECT_EQ(fake.calls.writes, 2);
  EXPECT_EQ(fake.Contents(kOut).size(), 1024u);
  files.CloseChannel(2);
  EXPECT_EQ(fake.calls.writes, 3);
  EXPECT_EQ(fake.Contents(kOut).size(), 1200u);
}

// A buffer holds a bounded number of lines: one that ends that many goes
// out before it is full. Records are too long for that to happen to them.
TEST(FillTemplateTest, ManyShortLinesGoOutBeforeTheBlockIsFull) {
  FakePlatform fake;
  TextFiles files(fake);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  for (std::size_t i = 0; i <= TextFiles::kMostBufferedLines; ++i) files.FillTemplate(2, "&", {""});
  EXPECT_EQ(fake.calls.writes, 1);
  EXPECT_EQ(fake.Contents(kOut).size(), 2 * TextFiles::kMostBufferedLines);
  files.CloseChannel(2);

  // The shortest L record: blocks of them go out full.
  const std::string record = "L  1,  3,  2,  4,  6,  5,  0,  0,  0";
  files.OpenChannel(kOut, 4, ChannelMode::kWrite);
  for (std::size_t i = 0; i < TextFiles::kMostBufferedLines; ++i)
    files.FillTemplate(4, "&", {record});
  EXPECT_EQ(fake.calls.writes, 3);
  EXPECT_EQ(fake.Contents(kOut).size(), TextFiles::kBlockSize);
  files.CloseChannel(4);
}

// Blocks overwrite the old content in place; what lies behind the written
// bytes is cut off when the channel closes. (Emptying the file first and
// writing it anew makes some file systems flush it to disk at the close.)
TEST(WriteChannelTest, OldContentIsOverwrittenAndCutAtClose) {
  FakePlatform fake;
  fake.SetFile(kOut, std::string(1000, 'o'));
  TextFiles files(fake, 8);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  EXPECT_EQ(fake.Contents(kOut), std::string(1000, 'o'));
  files.FillTemplate(2, "&", {"abcdefghij"});
  EXPECT_EQ(fake.Contents(kOut), "abcdefgh" + std::string(992, 'o'));
  files.CloseChannel(2);
  EXPECT_EQ(fake.Contents(kOut), "abcdefghij\r\n");
  EXPECT_EQ(fake.calls.cuts, 1);
}

TEST(WriteChannelTest, OldContentGoesAtClose) {
  const struct {
    std::vector<std::string> lines;
    std::string contents;
  } kCases[] = {
      {{"short"}, "short\r\n"},
      {{}, ""},
  };
  for (const auto& c : kCases) {
    FakePlatform fake;
    fake.SetFile(kOut, std::string(1000, 'o'));
    TextFiles files(fake);
    files.OpenChannel("out.txt", 2, ChannelMode::kWrite);
    for (const std::string& line : c.lines) files.FillTemplate(2, "&", {line});
    EXPECT_EQ(fake.Contents(kOut).size(), 1000u);
    files.CloseChannel(2);
    EXPECT_EQ(fake.Contents(kOut), c.contents);
  }
}

TEST(AppendChannelTest, WritingStartsAtTheEndOrAtTheMark) {
  const std::string before200 = std::string(50, 'a') + "\x1A" + std::string(199, 'b');
  const std::string at128 = std::string(172, 'a') + "\x1A" + std::string(127, 'b');
  const std::string at129 = std::string(171, 'a') + "\x1A" + std::string(128, 'b');
  const std::string at128LineEnd = std::string(170, 'a') + "\r\n\x1A" + std::string(127, 'b');
  const struct {
    const char* what;
    std::optional<std::string> file;  // nothing: missing
    std::string contents;             // after appending "XY" CR LF
  } kCases[] = {
      // A last line without its line end gets one first (see
      // UnendedLastLineTest); these files end their lines.
      {"missing file", std::nullopt, "XY\r\n"},
      {"empty file", "", "XY\r\n"},
      {"no mark", "abc\r\n", "abc\r\nXY\r\n"},
      {"no mark, a lone LF ends the line", "abc\n", "abc\nXY\r\n"},
      {"ends in a mark", "abc\r\n\x1A", "abc\r\nXY\r\n"},
      {"only a mark", "\x1A", "XY\r\n"},
      {"mark 200 bytes before the end", before200, before200 + "\r\nXY\r\n"},
      {"mark 128 bytes before the end", at128,
       std::string(172, 'a') + "\r\nXY\r\n" + std::string(122, 'b')},
      {"mark 128 bytes before the end after a line end", at128LineEnd,
       std::string(170, 'a') + "\r\nXY\r\n" + std::string(124, 'b')},
      {"mark 129 bytes before the end", at129, at129 + "\r\nXY\r\n"},
      {"bytes after the mark stay",
       "abc\r\n\x1A"
       "defghij",
       "abc\r\nXY\r\nghij"},
      {"the first mark counts",
       "ab\n\x1A"
       "c\x1A"
       "de",
       "ab\nXY\r\ne"},
  };
  for (const auto& c : kCases) {
    FakePlatform fake;
    if (c.file) fake.SetFile(kOut, *c.file);
    TextFiles files(fake);
    files.OpenChannel("Out.Txt", 4, ChannelMode::kAppend);
    files.FillTemplate(4, "&", {"XY"});
    files.CloseChannel(4);
    EXPECT_EQ(fake.Contents(kOut), c.contents) << c.what;
    EXPECT_EQ(fake.calls.cuts, 0) << c.what;
  }
}

// The last 128 bytes, where an end-of-file mark counts, and the byte before
// them, which tells whether a mark at their start follows a line end.
TEST(AppendChannelTest, ReadsOnlyTheLast129Bytes) {
  FakePlatform fake;
  fake.SetFile(kOut, std::string(100000, 'a'));
  TextFiles files(fake);
  files.OpenChannel(kOut, 4, ChannelMode::kAppend);
  EXPECT_EQ(fake.calls.reads, 1);
  EXPECT_EQ(fake.log.back(), "Read C:\\WORK\\OUT.TXT 129");
  files.CloseChannel(4);
}

TEST(AppendChannelTest, MissingFileIsCreatedThenOpened) {
  FakePlatform fake;
  TextFiles files(fake);
  files.OpenChannel("unknown0.txt", 4, ChannelMode::kAppend);
  EXPECT_EQ(fake.FileNames(), std::vector<std::string>{"C:\\WORK\\UNKNOWN0.TXT"});
  const std::vector<std::string> expected = {
      "Open C:\\WORK\\UNKNOWN0.TXT read-write", "Create C:\\WORK\\UNKNOWN0.TXT",
      "Close C:\\WORK\\UNKNOWN0.TXT",           "Open C:\\WORK\\UNKNOWN0.TXT read-write",
      "Seek C:\\WORK\\UNKNOWN0.TXT 0 from end",
  };
  EXPECT_EQ(fake.log, expected);
}

// A disk that takes only part of a block: 61, and the channel is gone with
// its pending bytes; the piece of the line the host took is cut off again.
TEST(DiskFullTest, ShortWriteAtClose) {
  FakePlatform fake;
  TextFiles files(fake);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  files.FillTemplate(2, "&", {"first line"});
  fake.LimitNextWrite(kOut, 3);
  EXPECT_EQ(FailureOf([&] { files.CloseChannel(2); }), kDiskFull);
  EXPECT_EQ(files.ChannelName(2), "");
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  EXPECT_EQ(fake.Contents(kOut), "");
  files.CloseChannel(2);  // nothing left to close
  EXPECT_EQ(fake.calls.writes, 1);
  files.OpenChannel(kOut, 2, ChannelMode::kAppend);  // the number is free again
}

TEST(DiskFullTest, AFullDiskLeavesNoOldContentBehindTheWrittenBytes) {
  FakePlatform fake;
  fake.SetFile(kOut, std::string(1000, 'o'));
  TextFiles files(fake);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  files.FillTemplate(2, "&", {"first"});
  fake.LimitNextWrite(kOut, 3);
  EXPECT_EQ(FailureOf([&] { files.CloseChannel(2); }), kDiskFull);
  EXPECT_EQ(fake.Contents(kOut), "");
}

TEST(DiskFullTest, ShortWriteOfAFullBlock) {
  FakePlatform fake;
  TextFiles files(fake, 8);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  fake.LimitNextWrite(kOut, 0);
  EXPECT_EQ(FailureOf([&] { files.FillTemplate(2, "&", {"0123456789abcdef"}); }), kDiskFull);
  EXPECT_EQ(files.ChannelName(2), "");
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  EXPECT_EQ(FailureOf([&] { files.FillTemplate(2, "&", {"more"}); }), kBadFileNameOrNumber);
}

// --- Writes that fail part-way ----------------------------------------------

// Lines for the torn-write tests: records, an empty line, one longer than the
// small blocks, and copied lines whose label holds an LF and even a CR LF, so
// that only the channel's own count of the lines it wrote tells where a line
// ends.
const std::vector<std::string> kTornLines = {"L  1,  3,  2,  4,  6,  5,  0,  0,  0",
                                             "P  1,  3,  2, 80, 200, 80, 3, a\nb",
                                             "",
                                             std::string(23, 'x'),
                                             "P  0,  0,  0, 80, 200, 80, 3, A\n\r\nB",
                                             "L  9,  9,  9"};

std::string WithLineEnds(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The first lines, each with its CR LF, that lie wholly in the first `taken`
// bytes of what the lines write.
std::string WholeLinesIn(const std::vector<std::string>& lines, std::size_t taken) {
  std::string whole;
  for (const std::string& line : lines) {
    if (whole.size() + line.size() + 2 > taken) break;
    whole += line + "\r\n";
  }
  return whole;
}

struct TornCase {
  const char* what;
  std::optional<std::string> before;  // the file before the channel opens; nothing: missing
  ChannelMode mode;
  std::string kept;        // what stays of it once the channel has written anything
  std::string lead;        // the line end the channel writes first, when the line is open
  std::size_t overwrites;  // bytes of it the channel writes over (no room needed)
};

const TornCase kTornCases[] = {
    {"write to a new file", std::nullopt, ChannelMode::kWrite, "", "", 0},
    {"write over old content", std::string(10, 'o'), ChannelMode::kWrite, "", "", 10},
    {"append to an empty file", "", ChannelMode::kAppend, "", "", 0},
    {"append to a file", "old\r\n", ChannelMode::kAppend, "old\r\n", "", 0},
    {"append to an unended line", "old", ChannelMode::kAppend, "old", "\r\n", 0},
    {"append at a mark",
     "old\r\n\x1A"
     "after",
     ChannelMode::kAppend, "old\r\n", "", 6},
};

// What a channel of the case leaves when the host took only `taken` bytes of
// what it wrote: nothing changed when it took none; otherwise the lines it
// took whole, and no byte of a line it did not.
std::string LeftBehind(const TornCase& c, std::size_t taken) {
  std::vector<std::string> lines = kTornLines;
  if (!c.lead.empty()) lines.insert(lines.begin(), "");  // the lead is a line of its own
  if (taken == 0 && c.mode == ChannelMode::kAppend) return c.before.value_or("");
  return c.kept + WholeLinesIn(lines, taken);
}

// Writes the lines on channel 4 and closes it; gives the failure number.
int WriteTornLines(TextFiles& files, ChannelMode mode) {
  return FailureOf([&] {
    files.OpenChannel(kOut, 4, mode);
    for (const std::string& line : kTornLines) files.FillTemplate(4, "&", {line});
    files.CloseChannel(4);
  });
}

// Once room is freed, the next append to what a failed write left gives
// whole lines after it: after a torn line it would glue two into one.
void ExpectWholeAppendAfter(FakePlatform& fake, const std::string& left, const std::string& what) {
  fake.diskRoom.reset();
  TextFiles files(fake);
  ASSERT_EQ(WriteTornLines(files, ChannelMode::kAppend), 0) << what;
  const std::string old = left.substr(0, left.find('\x1A'));
  const std::string lead = old.empty() || old.back() == '\n' ? "" : "\r\n";
  EXPECT_EQ(fake.Contents(kOut), old + lead + WithLineEnds(kTornLines)) << what;
}

// A disk that fills up at every byte of what the channel writes: a POSIX
// host takes what fits and then refuses the write.
TEST(TornWriteTest, AFullDiskLeavesOnlyWholeLines) {
  const std::size_t size = WithLineEnds(kTornLines).size();
  for (const TornCase& c : kTornCases) {
    for (std::size_t blockSize : {std::size_t{7}, std::size_t{64}, TextFiles::kBlockSize}) {
      for (std::size_t room = 0; room + c.overwrites < size + c.lead.size(); ++room) {
        const std::string what = std::string(c.what) + ", room for " + std::to_string(room) +
                                 ", blocks of " + std::to_string(blockSize);
        FakePlatform fake;
        if (c.before) fake.SetFile(kOut, *c.before);
        fake.diskRoom = room;
        TextFiles files(fake, blockSize);
        EXPECT_EQ(WriteTornLines(files, c.mode), kDiskFull) << what;
        const std::string left = LeftBehind(c, room + c.overwrites);
        EXPECT_EQ(fake.Contents(kOut), left) << what;
        EXPECT_EQ(fake.OpenHandleCount(), 0u) << what;
        ExpectWholeAppendAfter(fake, left, what);
      }
    }
  }
}

// A host that refuses the nth write of a block outright: the blocks before
// it went whole, and the line they end inside is cut off.
TEST(TornWriteTest, ARefusedNthWriteLeavesOnlyWholeLines) {
  constexpr std::size_t kBlock = 7;
  const std::size_t size = WithLineEnds(kTornLines).size();
  for (const TornCase& c : kTornCases) {
    for (int nth = 1; static_cast<std::size_t>(nth - 1) * kBlock < size + c.lead.size(); ++nth) {
      for (HostError error : {HostError::kDiskFull, HostError::kIoError}) {
        const std::string what = std::string(c.what) + ", write " + std::to_string(nth) +
                                 " refused with " + std::to_string(static_cast<int>(error));
        FakePlatform fake;
        if (c.before) fake.SetFile(kOut, *c.before);
        fake.Refuse(FakePlatform::Call::kWrite, kOut, error, 1, nth - 1);
        TextFiles files(fake, kBlock);
        EXPECT_EQ(WriteTornLines(files, c.mode), FileFailure(FileCall::kWrite, error)) << what;
        const std::string left = LeftBehind(c, static_cast<std::size_t>(nth - 1) * kBlock);
        EXPECT_EQ(fake.Contents(kOut), left) << what;
        ExpectWholeAppendAfter(fake, left, what);
      }
    }
  }
}

// A write taken in part without an error: the same cut.
TEST(TornWriteTest, APartWrittenBlockKeepsTheLinesItHoldsWhole) {
  FakePlatform fake;
  fake.SetFile(kOut, "old\r\n");
  TextFiles files(fake);
  files.OpenChannel(kOut, 4, ChannelMode::kAppend);
  for (const char* line : {"one", "two", "three"}) files.FillTemplate(4, "&", {line});
  fake.LimitNextWrite(kOut, 12);  // "one" CR LF "two" CR LF "th"
  EXPECT_EQ(FailureOf([&] { files.CloseChannel(4); }), kDiskFull);
  EXPECT_EQ(fake.Contents(kOut), "old\r\none\r\ntwo\r\n");
}

// A cut the host refuses too: the write's failure is the one reported.
TEST(TornWriteTest, ARefusedCutStillReportsTheWrite) {
  FakePlatform fake;
  fake.SetFile(kOut, "old\r\n");
  TextFiles files(fake);
  files.OpenChannel(kOut, 4, ChannelMode::kAppend);
  files.FillTemplate(4, "&", {"one"});
  fake.LimitNextWrite(kOut, 2);
  fake.Refuse(FakePlatform::Call::kCut, kOut, HostError::kIoError);
  EXPECT_EQ(FailureOf([&] { files.CloseChannel(4); }), kDiskFull);
  EXPECT_EQ(fake.Contents(kOut), "old\r\non");
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
}

// --- Appending after a last line without its line end ---------------------

TEST(UnendedLastLineTest, TheFirstLineWrittenEndsItFirst) {
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> lines;  // appended, each with "&"
    std::string contents;
  } kCases[] = {
      {"unended line", "P  1", {"L  2"}, "P  1\r\nL  2\r\n"},
      {"two lines appended", "P  1", {"a", "b"}, "P  1\r\na\r\nb\r\n"},
      {"a lone CR does not end it", "P  1\r", {"a"}, "P  1\r\r\na\r\n"},
      {"a lone LF ends it", "P  1\n", {"a"}, "P  1\na\r\n"},
      {"an empty line appended", "P  1", {""}, "P  1\r\n\r\n"},
      {"nothing appended", "P  1", {}, "P  1"},
      {"unended line before a mark",
       "P  1\x1A"
       "xyz",
       {"a"},
       "P  1\r\na\r\n"},
      {"line end before a mark",
       "P  1\r\n\x1A"
       "xyz",
       {"a"},
       "P  1\r\na\r\nz"},
      {"nothing appended at a mark",
       "P  1\x1A"
       "xyz",
       {},
       "P  1\x1A"
       "xyz"},
      {"a mark alone", "\x1A", {"a"}, "a\r\n"},
  };
  for (const auto& c : kCases) {
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{3}, TextFiles::kBlockSize}) {
      FakePlatform fake;
      fake.SetFile(kOut, c.file);
      TextFiles files(fake, blockSize);
      files.OpenChannel(kOut, 4, ChannelMode::kAppend);
      for (const std::string& line : c.lines) files.FillTemplate(4, "&", {line});
      files.CloseChannel(4);
      EXPECT_EQ(fake.Contents(kOut), c.contents) << c.what << " in blocks of " << blockSize;
      if (c.lines.empty()) {
        EXPECT_EQ(fake.calls.writes, 0) << c.what;
      }
    }
  }
}

// The line end goes before the first line only, also when the lines are
// longer than the room the buffer has left or than a block.
TEST(UnendedLastLineTest, LongLinesAfterAnUnendedLine) {
  const std::string longLine(100, 'z');
  FakePlatform fake;
  fake.SetFile(kOut, "old");
  TextFiles files(fake, 8);
  files.OpenChannel(kOut, 4, ChannelMode::kAppend);
  files.FillTemplate(4, "&", {longLine});
  files.FillTemplate(4, "&", {longLine});
  files.CloseChannel(4);
  EXPECT_EQ(fake.Contents(kOut), "old\r\n" + longLine + "\r\n" + longLine + "\r\n");
}

TEST(CloseAllTest, GoesOnAfterAFailingChannel) {
  FakePlatform fake;
  fake.SetFile("C:\\WORK\\C.TXT", "old\r\n");
  TextFiles files(fake);
  files.OpenChannel("a.txt", 1, ChannelMode::kWrite);
  files.OpenChannel("b.txt", 2, ChannelMode::kWrite);
  files.OpenChannel("c.txt", 4, ChannelMode::kAppend);
  for (int channel : {1, 2, 4}) files.FillTemplate(channel, "&", {"line"});
  fake.LimitNextWrite("C:\\WORK\\B.TXT", 2);
  EXPECT_EQ(FailureOf([&] { files.CloseAll(); }), kDiskFull);
  EXPECT_EQ(fake.Contents("C:\\WORK\\A.TXT"), "line\r\n");
  EXPECT_EQ(fake.Contents("C:\\WORK\\B.TXT"), "");
  EXPECT_EQ(files.ChannelName(1), "");
  EXPECT_EQ(files.ChannelName(2), "");
  EXPECT_EQ(files.ChannelName(4), "C:\\WORK\\C.TXT");
  EXPECT_EQ(fake.Contents("C:\\WORK\\C.TXT"), "old\r\n");
  files.CloseAll();
  EXPECT_EQ(fake.Contents("C:\\WORK\\C.TXT"), "old\r\nline\r\n");
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  files.CloseAll();                     // nothing open: nothing happens
  EXPECT_EQ(fake.calls.closes, 2 + 3);  // two created files closed, three channels
}

TEST(CloseTest, DestructionClosesWithoutWriting) {
  FakePlatform fake;
  fake.SetFile(kOut, "old");
  {
    TextFiles files(fake);
    files.OpenChannel(kOut, 2, ChannelMode::kWrite);
    files.FillTemplate(2, "&", {"new"});
  }
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  EXPECT_EQ(fake.Contents(kOut), "old");
  EXPECT_EQ(fake.calls.writes, 0);
}

}  // namespace
}  // namespace cartrix::host
