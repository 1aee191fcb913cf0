// Tests of writing: template-filled lines, when a Write file loses its old
// content, where an Append file is written, and writes the disk refuses.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ending/failure.h"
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
  const struct {
    const char* what;
    std::optional<std::string> file;  // nothing: missing
    std::string contents;             // after appending "XY" CR LF
  } kCases[] = {
      {"missing file", std::nullopt, "XY\r\n"},
      {"empty file", "", "XY\r\n"},
      {"no mark", "abc\r\n", "abc\r\nXY\r\n"},
      {"ends in a mark", "abc\r\n\x1A", "abc\r\nXY\r\n"},
      {"only a mark", "\x1A", "XY\r\n"},
      {"mark 200 bytes before the end", before200, before200 + "XY\r\n"},
      {"mark 128 bytes before the end", at128,
       std::string(172, 'a') + "XY\r\n" + std::string(124, 'b')},
      {"mark 129 bytes before the end", at129, at129 + "XY\r\n"},
      {"bytes after the mark stay",
       "abc\x1A"
       "defghij",
       "abcXY\r\nghij"},
      {"the first mark counts",
       "ab\x1A"
       "c\x1A"
       "de",
       "abXY\r\ne"},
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

TEST(AppendChannelTest, ReadsOnlyTheLast128Bytes) {
  FakePlatform fake;
  fake.SetFile(kOut, std::string(100000, 'a'));
  TextFiles files(fake);
  files.OpenChannel(kOut, 4, ChannelMode::kAppend);
  EXPECT_EQ(fake.calls.reads, 1);
  EXPECT_EQ(fake.log.back(), "Read C:\\WORK\\OUT.TXT 128");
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
// its pending bytes.
TEST(DiskFullTest, ShortWriteAtClose) {
  FakePlatform fake;
  TextFiles files(fake);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  files.FillTemplate(2, "&", {"first line"});
  fake.LimitNextWrite(kOut, 3);
  EXPECT_EQ(FailureOf([&] { files.CloseChannel(2); }), kDiskFull);
  EXPECT_EQ(files.ChannelName(2), "");
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  EXPECT_EQ(fake.Contents(kOut), "fir");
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
  EXPECT_EQ(fake.Contents(kOut), "fir");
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
  EXPECT_EQ(fake.Contents("C:\\WORK\\B.TXT"), "li");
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
