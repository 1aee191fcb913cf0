// The check comment, the test for files this tool wrote, and the safe
// replacement of a file.
#include "output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace cartrix::svg {
namespace {

namespace fs = std::filesystem;

// Runs the sink on string streams and the file functions in a folder made afresh for each test and
// removed after it. Write makes files as a stranger would, without the sink, while Text supplies
// the callback that WriteFileSafely expects. Several tests end by counting the folder's entries,
// which would show a temporary file left behind.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test runs that happen at the same time out of each other's folder.
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("cartrix-svg-output-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  }
  static void Write(const fs::path& file, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes can be read back in the
    // next one.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::function<bool(OutputSink&)> Text(const std::string& text) {
    // Captures text by copy, because the function is called after the argument may be gone.
    return [text](OutputSink& sink) {
      sink.text() += text;
      return true;
    };
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, FinishEndsTheTextWithItsCheckComment) {
  std::ostringstream stream;
  OutputSink sink(stream);
  sink.text() += "<svg/>\n";
  ASSERT_TRUE(sink.Finish());
  // FNV-1a of "<svg/>\n", worked out apart from this code.
  EXPECT_EQ(stream.str(), "<svg/>\n<!-- cartrix-svg check: 6269d2f765d99eb8 -->\n");
}

// The lines come to 528890 bytes, so Commit passes on eight pieces of a little over 64 KiB and
// Finish the rest. The other sink holds everything until Finish; equal results show that the hash
// carries over from piece to piece.
TEST_F(OutputFileTest, TheHashCoversEveryPieceHandedOn) {
  std::ostringstream whole;
  OutputSink once(whole);
  std::ostringstream pieces;
  OutputSink often(pieces);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "<polyline points=\"" + std::to_string(i) + "\"/>\n";
    once.text() += line;
    often.text() += line;
    often.Commit();
  }
  ASSERT_TRUE(once.Finish());
  ASSERT_TRUE(often.Finish());
  EXPECT_EQ(whole.str(), pieces.str());
}

TEST_F(OutputFileTest, OwnFilesAreKnownUntilABytesChanges) {
  const fs::path file = dir_ / "zone.svg";
  ASSERT_EQ(WriteFileSafely(file, false, Text("<svg>\n</svg>\n")), WriteOutcome::kWritten);
  EXPECT_TRUE(IsOwnUnchangedFile(file));
  const std::string bytes = Read(file);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    // Flipping one bit changes every byte for certain. In the check comment it turns the hex
    // letters into capitals, which must be refused as well.
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    Write(file, changed);
    EXPECT_FALSE(IsOwnUnchangedFile(file)) << "byte " << at;
  }
  // One more byte at the end shifts the place where the comment is looked for.
  Write(file, bytes + "\n");
  EXPECT_FALSE(IsOwnUnchangedFile(file));
  // Here the comment is intact, but the text before it no longer fits the hash.
  Write(file, bytes.substr(1));
  EXPECT_FALSE(IsOwnUnchangedFile(file));
  Write(file, "");
  EXPECT_FALSE(IsOwnUnchangedFile(file));
  EXPECT_FALSE(IsOwnUnchangedFile(dir_ / "missing.svg"));
}

TEST_F(OutputFileTest, ReplacesOwnFilesAndOthersOnlyWhenForced) {
  const fs::path file = dir_ / "zone.svg";
  ASSERT_EQ(WriteFileSafely(file, false, Text("one\n")), WriteOutcome::kWritten);
  // The second write needs no force, since the first left a file with a valid comment.
  ASSERT_EQ(WriteFileSafely(file, false, Text("two\n")), WriteOutcome::kWritten);
  EXPECT_EQ(Read(file).substr(0, 4), "two\n");

  Write(file, "<svg>touched up</svg>\n");
  EXPECT_EQ(WriteFileSafely(file, false, Text("three\n")), WriteOutcome::kNotOurs);
  EXPECT_EQ(Read(file), "<svg>touched up</svg>\n");
  EXPECT_EQ(WriteFileSafely(file, true, Text("three\n")), WriteOutcome::kWritten);
  EXPECT_EQ(Read(file).substr(0, 6), "three\n");
  // One entry means that neither the writes nor the refusal left a temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The callback adds text before it gives up, so this also shows that the half-made text does not
// reach the target.
TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  const fs::path file = dir_ / "zone.svg";
  ASSERT_EQ(WriteFileSafely(file, false, Text("old\n")), WriteOutcome::kWritten);
  const std::string old = Read(file);
  EXPECT_EQ(WriteFileSafely(file, false,
                            [](OutputSink& sink) {
                              sink.text() += "half a pict";
                              return false;
                            }),
            WriteOutcome::kFailed);
  EXPECT_EQ(Read(file), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(OutputFileTest, AFolderInThePlaceOfTheTargetIsAFailure) {
  fs::create_directory(dir_ / "zone.svg");
  EXPECT_EQ(WriteFileSafely(dir_ / "zone.svg", true, Text("x\n")), WriteOutcome::kFailed);
  // The parent folder is missing, so the temporary file cannot be opened; the folder is not
  // created.
  EXPECT_EQ(WriteFileSafely(dir_ / "no folder" / "zone.svg", true, Text("x\n")),
            WriteOutcome::kFailed);
}

}  // namespace
}  // namespace cartrix::svg
