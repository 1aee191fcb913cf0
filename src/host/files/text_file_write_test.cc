// Tests of writing: template-filled lines, when a Write file loses its old
// content, where an Append file is written and how it ends an unended last
// line, and writes the disk refuses or takes in part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// A full buffer goes out up to its last line end; the line that does not fit
// waits in the buffer for the next write or the close.
TEST(FillTemplateTest, BlocksGoOutUpToTheirLastLineEnd) {
  FakePlatform fake;
  TextFiles files(fake, 512);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  for (int i = 0; i < 100; ++i) files.FillTemplate(2, "&", {"0123456789"});  // 1200 bytes
  EXPECT_EQ(fake.calls.writes, 2);
  EXPECT_EQ(fake.Contents(kOut).size(), 2 * 42 * 12u);  // 42 lines of 12 bytes fill a block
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

  // The shortest L record: blocks of them go out as full as whole records
  // make them.
  const std::string record = "L  1,  3,  2,  4,  6,  5,  0,  0,  0";
  files.OpenChannel(kOut, 4, ChannelMode::kWrite);
  for (std::size_t i = 0; i < TextFiles::kMostBufferedLines; ++i)
    files.FillTemplate(4, "&", {record});
  EXPECT_EQ(fake.calls.writes, 3);
  const std::size_t recordSize = record.size() + 2;
  EXPECT_EQ(fake.Contents(kOut).size(), TextFiles::kBlockSize / recordSize * recordSize);
  files.CloseChannel(4);
}

// The old content goes right before the first write reaches the host, so
// that new lines never stand before old ones; the cut is not made again.
TEST(WriteChannelTest, OldContentIsCutRightBeforeTheFirstWrite) {
  FakePlatform fake;
  fake.SetFile(kOut, std::string(1000, 'o'));
  TextFiles files(fake, 8);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  EXPECT_EQ(fake.Contents(kOut), std::string(1000, 'o'));
  const std::size_t opened = fake.log.size();
  files.FillTemplate(2, "&", {"abcdefghij"});
  files.FillTemplate(2, "&", {"k"});
  EXPECT_EQ(fake.Contents(kOut), "abcdefghij\r\n");
  files.CloseChannel(2);
  EXPECT_EQ(fake.Contents(kOut), "abcdefghij\r\nk\r\n");
  const std::vector<std::string> calls(fake.log.begin() + static_cast<std::ptrdiff_t>(opened),
                                       fake.log.end());
  const std::vector<std::string> expected = {
      "Cut C:\\WORK\\OUT.TXT 0", "Write C:\\WORK\\OUT.TXT 12", "Write C:\\WORK\\OUT.TXT 3",
      "Close C:\\WORK\\OUT.TXT"};
  EXPECT_EQ(calls, expected);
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

TEST(FlushTest, HandsOverTheLinesSoFarWithoutTheOldContentAndTellsTheCount) {
  FakePlatform fake;
  fake.SetFile(kOut, std::string(1000, 'o'));
  TextFiles files(fake);
  files.OpenChannel(kOut, 2, ChannelMode::kWrite);
  EXPECT_EQ(files.Flush(2), 0u);
  EXPECT_EQ(fake.Contents(kOut), "");
  files.FillTemplate(2, "&", {"one"});
  files.FillTemplate(2, "&", {"two"});
  EXPECT_EQ(files.Flush(2), 10u);
  EXPECT_EQ(fake.Contents(kOut), "one\r\ntwo\r\n");
  files.FillTemplate(2, "&", {"three"});
  EXPECT_EQ(files.Flush(2), 17u);
  EXPECT_EQ(files.Flush(2), 17u);
  files.CloseChannel(2);
  EXPECT_EQ(fake.Contents(kOut), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(fake.calls.cuts, 1);

  // An Append channel counts from where it began writing.
  files.OpenChannel(kOut, 4, ChannelMode::kAppend);
  files.FillTemplate(4, "&", {"four"});
  EXPECT_EQ(files.Flush(4), 6u);
  EXPECT_EQ(fake.Contents(kOut), "one\r\ntwo\r\nthree\r\nfour\r\n");
  files.CloseChannel(4);

  files.OpenChannel(kOut, 1, ChannelMode::kRead);
  EXPECT_EQ(FailureOf([&] { files.Flush(1); }), kBadFileMode);
  EXPECT_EQ(FailureOf([&] { files.Flush(3); }), kBadFileNameOrNumber);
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

// The sizes of the writes that a channel of the case makes, in blocks of
// blockSize, when the host takes them all.
std::vector<std::size_t> WriteSizes(const TornCase& c, std::size_t blockSize) {
  FakePlatform fake;
  if (c.before) fake.SetFile(kOut, *c.before);
  TextFiles files(fake, blockSize);
  EXPECT_EQ(WriteTornLines(files, c.mode), 0) << c.what;
  std::vector<std::size_t> sizes;
  const std::string prefix = std::string("Write ") + kOut + " ";
  for (const std::string& call : fake.log) {
    if (call.starts_with(prefix)) sizes.push_back(std::stoul(call.substr(prefix.size())));
  }
  return sizes;
}

// A host that refuses the nth write outright: the writes before it went
// whole, and nothing of the refused one stays.
TEST(TornWriteTest, ARefusedNthWriteLeavesOnlyWholeLines) {
  constexpr std::size_t kBlock = 7;
  for (const TornCase& c : kTornCases) {
    const std::vector<std::size_t> sizes = WriteSizes(c, kBlock);
    std::size_t taken = 0;  // by the writes before the nth
    for (std::size_t nth = 1; nth <= sizes.size(); taken += sizes[nth - 1], ++nth) {
      for (HostError error : {HostError::kDiskFull, HostError::kIoError}) {
        const std::string what = std::string(c.what) + ", write " + std::to_string(nth) +
                                 " refused with " + std::to_string(static_cast<int>(error));
        FakePlatform fake;
        if (c.before) fake.SetFile(kOut, *c.before);
        fake.Refuse(FakePlatform::Call::kWrite, kOut, error, 1, static_cast<int>(nth) - 1);
        TextFiles files(fake, kBlock);
        EXPECT_EQ(WriteTornLines(files, c.mode), FileFailure(FileCall::kWrite, error)) << what;
        const std::string left = LeftBehind(c, taken);
        EXPECT_EQ(fake.Contents(kOut), left) << what;
        ExpectWholeAppendAfter(fake, left, what);
      }
    }
  }
}

// Lines of every length from none to a few blocks, some holding an LF or an
// LF and CR LF as copied labels do, in a fixed pseudo-random order.
std::vector<std::string> GeneratedLines(unsigned seed, std::size_t blockSize) {
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
  const auto next = [&](std::size_t below) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((state >> 33) % below);
  };
  std::vector<std::string> lines(40);
  for (std::string& line : lines) {
    const std::size_t length = next(10) == 0 ? next(3 * blockSize + 1) : next(60);
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + next(26));
    if (line.size() > 4 && next(4) == 0) line[line.size() / 2] = '\n';
    if (line.size() > 4 && next(4) == 0) {
      const std::size_t at = line.size() / 3;
      line[at] = '\n';
      line[at + 1] = '\r';
      line[at + 2] = '\n';
    }
  }
  return lines;
}

// Every write hands the host whole lines, none larger than the buffer but a
// single line longer than it; a run that ends after any host call leaves the
// file as it was, or what the channel keeps of it and whole lines after it.
// A Write file never shows old bytes after new ones; an Append file keeps
// what lies after its mark until written over.
TEST(WholeLineWriteTest, EveryStateOfTheFileEndsInAWholeLine) {
  for (const TornCase& c : kTornCases) {
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64},
                                  std::size_t{512}, TextFiles::kBlockSize}) {
      for (unsigned seed = 0; seed < 8; ++seed) {
        const std::string what = std::string(c.what) + ", blocks of " + std::to_string(blockSize) +
                                 ", lines " + std::to_string(seed);
        const std::vector<std::string> lines = GeneratedLines(seed, blockSize);
        std::string stream = c.lead;          // every byte the channel writes
        std::vector<std::size_t> ends = {0};  // where in it each line ends
        if (!c.lead.empty()) ends.push_back(stream.size());
        for (const std::string& line : lines) {
          stream += line + "\r\n";
          ends.push_back(stream.size());
        }
        FakePlatform fake;
        if (c.before) fake.SetFile(kOut, *c.before);
        fake.keepStates = true;
        TextFiles files(fake, blockSize);
        files.OpenChannel(kOut, 4, c.mode);
        for (const std::string& line : lines) files.FillTemplate(4, "&", {line});
        files.CloseChannel(4);
        const std::string before = c.before.value_or("");
        // What the file holds once the first end bytes of the stream are in.
        const auto withFirst = [&](std::size_t end) {
          std::string bytes = c.kept + stream.substr(0, end);
          if (c.mode == ChannelMode::kAppend && bytes.size() < before.size()) {
            bytes += before.substr(bytes.size());
          }
          return bytes;
        };
        EXPECT_EQ(fake.Contents(kOut), withFirst(stream.size())) << what;
        for (const auto& state : fake.states) {
          const auto file = state.find(kOut);
          if (file == state.end() || file->second == before) continue;
          bool whole = false;
          for (std::size_t end : ends) whole = whole || file->second == withFirst(end);
          if (!whole) {
            ADD_FAILURE() << what << ": the file held\n" << file->second;
            break;
          }
        }
        const std::string prefix = std::string("Write ") + kOut + " ";
        std::size_t at = 0;
        for (const std::string& call : fake.log) {
          if (!call.starts_with(prefix)) continue;
          const std::size_t size = std::stoul(call.substr(prefix.size()));
          const bool oneLine = std::find(ends.begin(), ends.end(), at + size) -
                                   std::find(ends.begin(), ends.end(), at) ==
                               1;
          if (std::find(ends.begin(), ends.end(), at + size) == ends.end() ||
              (size > blockSize && !oneLine)) {
            ADD_FAILURE() << what << ": a write of " << size << " bytes at " << at
                          << " ends inside a line or holds more lines than a block";
            break;
          }
          at += size;
        }
        EXPECT_EQ(at, stream.size()) << what << ": what the writes gave the host";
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
