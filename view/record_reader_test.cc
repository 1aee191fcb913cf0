// Incremental reading: a reader that follows a growing file, asking after
// each growth for what came after its position, sees the same records as one
// reading of the whole file; a rewritten file is read again from its start.
#include "record_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "run_cartrix.h"

namespace cartrix::view {
namespace {

namespace fs = std::filesystem;

// The lines a reader has: whole ones, plus the unended one it was last told.
struct Reader {
  ReadPosition position;
  std::vector<std::string> lines;
  std::string unended;

  // One look at the file's first limit bytes; false when the reading
  // restarted.
  bool Look(const fs::path& path, std::uint64_t limit = UINT64_MAX) {
    const auto file = SharedFile::Open(path);
    EXPECT_NE(file, nullptr);
    ReadPlan plan;
    EXPECT_TRUE(PlanReading(*file, limit, position, plan));
    if (plan.restart) lines.clear();
    EXPECT_TRUE(ForEachLineBetween(*file, plan.from, plan.next.end,
                                   [&](std::string_view line) { lines.emplace_back(line); }));
    EXPECT_TRUE(ReadUnendedLine(*file, plan.next.end, plan.limit, unended));
    position = plan.next;
    return !plan.restart;
  }
};

// The lines of bytes as one reading sees them.
std::vector<std::string> WholeLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (std::size_t feed; (feed = bytes.find('\n', start)) != std::string::npos; start = feed + 1) {
    std::string line = bytes.substr(start, feed - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void Append(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app).write(bytes.data(),
                                                              static_cast<std::streamsize>(bytes.size()));
}

// Map-file-like text: records, blank and junk lines, CR LF and bare LF,
// a byte order mark now and then, lines that cross the reader's blocks.
std::string GeneratedFile(std::mt19937& random) {
  static const char* const kPieces[] = {
      "L  812,  42, -19,  846,  42, -19,  0,  0,  255", "P  791,  61, -20, 128, 127, 129, 1, Bank",
      "", "   ", "junk \r in the middle", "P 1,2,3,4,5,6,1, a, b, \"c\" <d>"};
  std::string bytes = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
  const int lines = static_cast<int>(random() % 40);
  for (int i = 0; i < lines; ++i) {
    if (random() % 25 == 0) {
      bytes += std::string(70000 + random() % 70000, 'x');  // longer than a block
    } else {
      bytes += kPieces[random() % std::size(kPieces)];
    }
    bytes += random() % 3 == 0 ? "\n" : "\r\n";
  }
  if (random() % 2 == 0) bytes += "L 1, 2, 3";  // an unended last line
  return bytes;
}

TEST(IncrementalReading, GrowingFileGivesTheLinesOfOneWholeReading) {
  std::mt19937 random(18);
  for (int round = 0; round < 60; ++round) {
    tests::ScratchFolder folder;
    const fs::path path = folder.run() / "ZONE.TXT";
    const std::string bytes = GeneratedFile(random);
    // Cut anywhere: inside lines, between CR and LF, inside the byte order mark.
    std::vector<std::size_t> cuts{0, bytes.size()};
    for (int i = 0; i < 6; ++i) cuts.push_back(bytes.empty() ? 0 : random() % bytes.size());
    std::sort(cuts.begin(), cuts.end());
    Append(path, "");
    Reader reader;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
      Append(path, std::string_view(bytes).substr(cuts[i - 1], cuts[i] - cuts[i - 1]));
      const bool continued = reader.Look(path);
      EXPECT_TRUE(continued || i == 1) << "round " << round << ", cut " << cuts[i];
      EXPECT_EQ(reader.lines, WholeLines(bytes.substr(0, cuts[i])))
          << "round " << round << ", cut " << cuts[i];
    }
    const std::size_t lastFeed = bytes.rfind('\n');
    std::string tail = bytes.substr(lastFeed == std::string::npos ? 0 : lastFeed + 1);
    if (lastFeed == std::string::npos && tail.starts_with("\xEF\xBB\xBF")) tail.erase(0, 3);
    if (!tail.empty() && tail.back() == '\r') tail.pop_back();
    EXPECT_EQ(reader.unended, tail) << "round " << round;
  }
}

TEST(IncrementalReading, RewrittenFileIsReadAgainFromItsStart) {
  tests::ScratchFolder folder;
  const fs::path path = folder.run() / "ZONE.TXT";
  const std::string first = "L 1,2,3,4,5,6,0,0,255\r\nP 1,2,3,4,5,6,1,a\r\n";
  tests::WriteBytes(path, first);
  Reader reader;
  reader.Look(path);
  ASSERT_EQ(reader.lines.size(), 2u);

  // The same length, other bytes at the head, the same file.
  std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).write("L 9", 3);
  EXPECT_FALSE(reader.Look(path));
  EXPECT_EQ(reader.lines.front(), "L 9,2,3,4,5,6,0,0,255");

  // Another file put in its place with the same bytes and more.
  const fs::path other = folder.run() / "OTHER.TXT";
  tests::WriteBytes(other, tests::ReadBytes(path) + "L 7,7,7,7,7,7,1,1,1\r\n");
  fs::rename(other, path);
  EXPECT_FALSE(reader.Look(path));
  EXPECT_EQ(reader.lines.size(), 3u);

  // Cut shorter than the reader's position.
  fs::resize_file(path, 5);
  EXPECT_FALSE(reader.Look(path));
  EXPECT_TRUE(reader.lines.empty());
  EXPECT_EQ(reader.unended, "L 9,2");
}

TEST(IncrementalReading, PositionInsideALineIsNoPosition) {
  tests::ScratchFolder folder;
  const fs::path path = folder.run() / "ZONE.TXT";
  tests::WriteBytes(path, "L 1,2,3,4,5,6,0,0,255\r\nL 2,2,3,4,5,6,0,0,255\r\n");
  Reader reader;
  reader.Look(path);
  // A position the file never gave (a page that asks for byte 10) is read
  // from the start, not from the middle of a line.
  reader.position.end = 10;
  EXPECT_FALSE(reader.Look(path));
  EXPECT_EQ(reader.lines.size(), 2u);
}

TEST(IncrementalReading, LimitKeepsToTheBytesThatBelongToTheZone) {
  tests::ScratchFolder folder;
  const fs::path path = folder.run() / "CARTRIXQ.TMP";
  const std::string first = "L 1,2,3,4,5,6,0,0,255\r\n";
  const std::string second = "L 2,2,3,4,5,6,0,0,255\r\n";
  tests::WriteBytes(path, first + second);
  Reader reader;
  reader.Look(path, first.size());
  EXPECT_EQ(reader.lines, std::vector<std::string>{"L 1,2,3,4,5,6,0,0,255"});
  EXPECT_EQ(reader.unended, "");
  reader.Look(path, first.size() + 5);
  EXPECT_EQ(reader.lines.size(), 1u);
  EXPECT_EQ(reader.unended, "L 2,2");
  EXPECT_TRUE(reader.Look(path, first.size() + second.size()));
  EXPECT_EQ(reader.lines.size(), 2u);
}

TEST(SharedFile, OpensRegularFilesOnly) {
  tests::ScratchFolder folder;
  const fs::path file = folder.run() / "ZONE.TXT";
  tests::WriteBytes(file, "L 1,2,3,4,5,6,0,0,255\r\n");
  fs::create_directory(folder.run() / "FOLDER.TXT");
  fs::create_symlink(file, folder.run() / "LINK.TXT");
  EXPECT_NE(SharedFile::Open(file), nullptr);
  EXPECT_EQ(SharedFile::Open(folder.run() / "FOLDER.TXT"), nullptr);
  EXPECT_EQ(SharedFile::Open(folder.run() / "LINK.TXT"), nullptr);
  EXPECT_EQ(SharedFile::Open(folder.run() / "MISSING.TXT"), nullptr);
  fs::remove(folder.run() / "LINK.TXT");
  fs::remove(folder.run() / "FOLDER.TXT");
}

}  // namespace
}  // namespace cartrix::view
