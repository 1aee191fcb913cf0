// The whole way from the bundled sample log: cartrix makes the zone files,
// cartrix-svg draws them, and the pictures are the kept ones, as is the
// picture of Qeynos Harbor the README shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "svg_runs.h"

namespace cartrix::svg::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::CompareEntries;
using cartrix::tests::DescribeEnd;
using cartrix::tests::DescribeMismatch;
using cartrix::tests::ListEntries;
using cartrix::tests::ReadBytes;
using cartrix::tests::RunCartrix;
using cartrix::tests::ScratchFolder;
using cartrix::tests::WriteBytes;

TEST(SampleLog, GivesTheKeptPictures) {
  const std::string log = ReadBytes(SourceFile("examples/sample-eq2log.txt"));
  ScratchFolder scratch;
  WriteBytes(scratch.run() / "sample-eq2log.txt", log);
  const auto made = RunCartrix(scratch.run(), {"sample-eq2log.txt"});
  ASSERT_TRUE(made.exited && made.exitStatus == 0) << DescribeEnd(made);

  const auto drawn = RunSvg(scratch.run(), {"--all"});
  ASSERT_TRUE(drawn.exited) << DescribeEnd(drawn);
  EXPECT_EQ(drawn.exitStatus, 0);
  EXPECT_EQ(drawn.out, "");
  EXPECT_EQ(drawn.err, "");

  Entries expected = SampleZoneFiles();
  expected["sample-eq2log.txt"] = log;
  for (const auto& [name, bytes] : ListEntries(FixtureFolder("sample-all"))) {
    expected[name] = bytes;
  }
  EXPECT_EQ(CompareEntries(expected, ListEntries(scratch.run())), "");
}

TEST(SampleLog, TheReadmePictureIsTheKeptOne) {
  EXPECT_EQ(DescribeMismatch(ReadBytes(FixtureFolder("sample-all") / "Qeynos Harbor.svg"),
                             ReadBytes(SourceFile("examples/qeynos-harbor.svg"))),
            "");
}

TEST(SampleLog, TheReadmeGameMapIsTheKeptOne) {
  EXPECT_EQ(DescribeMismatch(
                ReadBytes(FixtureFolder("eq2-harbor") / "map_qeynos_harbor_0.png"),
                ReadBytes(SourceFile("examples/map_qeynos_harbor_0.png"))),
            "");
}

}  // namespace
}  // namespace cartrix::svg::tests
