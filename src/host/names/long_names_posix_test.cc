// Tests of the short path, the trimming of path buffers and the rename to a
// long name, over the POSIX host on real temp directories.
#include "host/names/long_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "host/ending/failure.h"
#include "host/files/file_name.h"
#include "host/posix/posix_platform.h"
#include "host/posix/testing/temp_dir.h"
#include "host/testing/failure_of.h"

namespace cartrix::host {
namespace {

using testing::TempDir;
using testing::WorkingDirectory;

class LongNames : public ::testing::Test {
 protected:
  TempDir temp;
  // Built from temp's path, so temp must stay declared above it: members are constructed in this
  // order and destroyed in reverse.
  WorkingDirectory stay{temp.path()};
  std::unique_ptr<PosixPlatform> platform;
  std::string here;  // "C:\" and the DOS form of the temp dir

  void SetUp() override {
    // Static, so that the array outlives SetUp: the platform is used until the end of the test.
    static const char* const argv[] = {"cartrix", nullptr};
    platform = std::make_unique<PosixPlatform>(1, argv, nullptr);
    const std::optional<std::string> directory = platform->CurrentDirectory('C');
    ASSERT_TRUE(directory.has_value());
    // CurrentDirectory gives the folder without drive or leading separator, so both are put in
    // front here.
    here = "C:\\" + *directory;
  }

  // Every entry under the temp dir with its content, to see that nothing
  // changed.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path())) {
      const std::string relative = entry.path().string().substr(temp.path().size());
      // A folder is listed with nothing after the "=", just like an empty file, so files that a
      // test wants to tell from folders need some content.
      entries.push_back(relative + "=" + (entry.is_regular_file() ? temp.Contents(relative) : ""));
    }
    // The directory iterator promises no order, and two snapshots are compared element by element.
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  // The content of a file as the file services read it through its name.
  std::string ReadThrough(std::string_view name) {
    FileHandle handle;
    if (platform->Open(ShapeFileName(name, *platform), Access::kReadOnly, &handle) !=
        HostError::kNone) {
      return "(cannot open)";
    }
    // One read of at most 256 bytes, so a longer file would come back cut; the contents used here
    // are far shorter.
    std::string bytes(256, '\0');
    // Starting at 0 makes a read that fails without setting the count yield an empty string.
    std::size_t got = 0;
    platform->Read(handle, bytes.data(), bytes.size(), &got);
    platform->Close(handle);
    bytes.resize(got);
    return bytes;
  }
};

TEST_F(LongNames, ShortPathOfExistingNames) {
  temp.MakeFile("Forest Ruins 4.txt", "forest");
  temp.MakeDirectory("Long Directory");
  temp.MakeFile("Long Directory/Zone Map 2.txt", "zone");
  // The target is relative and so is looked up in the folder that holds the link.
  ASSERT_EQ(::symlink("Forest Ruins 4.txt", temp.At("link to forest").c_str()), 0);
  struct Case {
    std::string name;
    std::string expected;  // after here; "" for here itself
    const char* content;   // what the path reads as, nullptr for a directory
  };
  // Each alias here is the first six characters of the name without its blanks, in capitals, then
  // "~" and a number, then the extension: "Zone Map 2.txt" becomes ZONEMA~1.TXT. The rows reach
  // the same entries by long name, alias, either separator, "..", a drive prefix and an absolute
  // path, and must all end in the same spelling.
  const std::vector<Case> cases = {
      {"Forest Ruins 4.txt", "\\FOREST~1.TXT", "forest"},
      {"FOREST RUINS 4.TXT", "\\FOREST~1.TXT", "forest"},
      {"forest~1.txt", "\\FOREST~1.TXT", "forest"},
      {"./Forest Ruins 4.txt", "\\FOREST~1.TXT", "forest"},
      {"LONG DIRECTORY\\..\\Forest Ruins 4.txt", "\\FOREST~1.TXT", "forest"},
      {"c:forest ruins 4.txt", "\\FOREST~1.TXT", "forest"},
      {temp.At("Forest Ruins 4.txt"), "\\FOREST~1.TXT", "forest"},
      {here + "\\FOREST~1.TXT", "\\FOREST~1.TXT", "forest"},
      {"LONG DIRECTORY\\ZONE MAP 2.TXT", "\\LONGDI~1\\ZONEMA~1.TXT", "zone"},
      {"long directory//zonema~1.txt", "\\LONGDI~1\\ZONEMA~1.TXT", "zone"},
      // A link is named by its own name and reaches its target.
      {"link to forest", "\\LINKTO~1", "forest"},
      {"Long Directory", "\\LONGDI~1", nullptr},
      {".", "", nullptr},
  };
  for (const Case& c : cases) {
    std::string buffer = NewPathBuffer();
    // The added NUL is the end mark that GetShortPath cuts the source at.
    ASSERT_EQ(GetShortPath(*platform, buffer, c.name + '\0'), Int16(0)) << c.name;
    const std::string path = here + c.expected;
    // Holds while the path and its NUL fit in 260 bytes; a longer path would lengthen the buffer.
    ASSERT_EQ(buffer.size(), kPathBufferSize);
    EXPECT_EQ(buffer.substr(0, path.size()), path) << c.name;
    // Searching from the end of the path shows that the closing NUL and all bytes after it are
    // NUL.
    EXPECT_EQ(buffer.find_first_not_of('\0', path.size()), std::string::npos) << c.name;
    EXPECT_EQ(TrimNul(buffer), path) << c.name;
    if (c.content != nullptr) {
      EXPECT_EQ(ReadThrough(TrimNul(buffer)), c.content) << c.name;
    }
  }
  EXPECT_EQ(here.substr(0, 3), "C:\\");
}

TEST_F(LongNames, ShortPathOfMissingNamesLeavesTheBuffer) {
  temp.MakeFile("Forest Ruins 4.txt", "forest");
  temp.MakeDirectory("Long Directory");
  ASSERT_EQ(::symlink("nowhere", temp.At("dangling").c_str()), 0);
  // Besides plain missing names, these go through a file as if it were a folder, through a missing
  // folder, to another drive, and to a link whose target does not exist. The empty name fails too
  // and does not stand for the current folder.
  for (const std::string& name :
       {std::string("missing.txt"), std::string("Long Directory/missing"),
        std::string("Forest Ruins 4.txt/x"), std::string("No Dir/Forest Ruins 4.txt"),
        std::string("D:\\Forest Ruins 4.txt"), std::string("dangling"), std::string("DANGLING"),
        std::string(""), temp.At("missing.txt")}) {
    std::string buffer = NewPathBuffer();
    EXPECT_EQ(GetShortPath(*platform, buffer, name + '\0'), Int16(-1)) << name;
    EXPECT_EQ(buffer, NewPathBuffer()) << name;
  }
}

TEST_F(LongNames, ShortPathFollowsChangesOfTheFolder) {
  temp.MakeFile("Forest Ruins 4.txt", "forest");
  // Uses a fresh buffer for each call, so no result carries over. "(none)" can't be mistaken for a
  // path, since those begin with "C:\".
  const auto shortPath = [&](const std::string& name) {
    std::string buffer = NewPathBuffer();
    if (GetShortPath(*platform, buffer, name + '\0') != Int16(0)) return std::string("(none)");
    return TrimNul(buffer);
  };
  EXPECT_EQ(shortPath("Forest Ruins 4.txt"), here + "\\FOREST~1.TXT");
  EXPECT_EQ(shortPath("Forest Glade.txt"), "(none)");
  // A new entry that comes first in byte order takes the first free number;
  // the alias already given stays with its file.
  temp.MakeFile("Forest Glade.txt", "glade");
  EXPECT_EQ(shortPath("Forest Glade.txt"), here + "\\FOREST~2.TXT");
  EXPECT_EQ(shortPath("Forest Ruins 4.txt"), here + "\\FOREST~1.TXT");
  EXPECT_EQ(ReadThrough(shortPath("Forest Ruins 4.txt")), "forest");
  EXPECT_EQ(ReadThrough(shortPath("Forest Glade.txt")), "glade");
  // A removed entry gives its number up for the next new one.
  ASSERT_EQ(::unlink(temp.At("Forest Glade.txt").c_str()), 0);
  EXPECT_EQ(shortPath("Forest Ruins 4.txt"), here + "\\FOREST~1.TXT");
  EXPECT_EQ(shortPath("Forest Glade.txt"), "(none)");
  temp.MakeFile("Forest Alley.txt", "alley");
  EXPECT_EQ(shortPath("Forest Alley.txt"), here + "\\FOREST~2.TXT");
  EXPECT_EQ(shortPath("Forest Ruins 4.txt"), here + "\\FOREST~1.TXT");
}

TEST_F(LongNames, ShortPathLongerThanTheBufferStillFits) {
  std::string relative;
  // Each level shortens to nine characters, "\DEEPFO~1", so 40 levels take 360 and pass the 260
  // bytes of a fresh buffer whatever the temp dir is called.
  for (int depth = 0; depth < 40; ++depth) relative += "Deep Folder " + std::to_string(depth) + "/";
  temp.MakeDirectory(relative);
  temp.MakeFile(relative + "Forest Ruins 4.txt", "deep");
  std::string buffer = NewPathBuffer();
  ASSERT_EQ(GetShortPath(*platform, buffer, relative + "Forest Ruins 4.txt" + '\0'), Int16(0));
  const std::string path = TrimNul(buffer);
  EXPECT_GT(path.size(), kPathBufferSize);
  // The buffer grows just enough for the path and one closing NUL.
  EXPECT_EQ(buffer.size(), path.size() + 1);
  // 13 is the length of "\FOREST~1.TXT".
  EXPECT_EQ(path.substr(path.size() - 13), "\\FOREST~1.TXT");
  EXPECT_EQ(ReadThrough(path), "deep");
}

TEST(TrimNul, Cases) {
  struct Case {
    std::string text;
    std::string expected;
  };
  using namespace std::string_literals;
  // NULs are dropped before blanks, and only once. In "ab\0 " the last byte is a blank, so the NUL
  // behind it is not at the end when NULs are dropped, and it stays. " \0" gives an empty text
  // without failure, because the check for emptiness comes right after the leading NULs are gone.
  // The s suffix keeps the NULs inside the literals.
  const std::vector<Case> cases = {
      {"\0\0C:\\MAPS\\A.TXT\0\0\0"s, "C:\\MAPS\\A.TXT"},
      {"abc  \0\0"s, "abc"},
      {"\0  abc"s, "abc"},
      {"ab\0 "s, "ab\0"s},  // the NUL before the trailing blank stays
      {"a\0b"s, "a\0b"s},
      {"   "s, ""},
      {" \0"s, ""},
      {"x"s, "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimNul(c.text), c.expected);
  for (const std::string& empty : {std::string(), std::string(260, '\0')}) {
    EXPECT_EQ(FailureOf([&] { TrimNul(empty); }), kIllegalFunctionCall);
  }
}

TEST_F(LongNames, RenameGivesTheLongName) {
  temp.MakeDirectory("Long Directory");
  struct Case {
    std::string oldName;  // made as "cartrixq.tmp" unless it says otherwise
    std::string newName;
    std::string lands;  // where the file is afterwards
  };
  // The colon in "Shard of Love: Tallon Zek.txt" belongs to the name, whereas "C:" before "Drive
  // Zone.txt" is a drive and is taken off. The last row changes only letter case: the name it
  // finds taken is the file's own, which must not count as a refusal.
  const std::vector<Case> cases = {
      {"cartrixq.tmp", "Forest Ruins 4.txt", "Forest Ruins 4.txt"},
      {"CARTRIXQ.TMP", "Shard of Love: Tallon Zek.txt", "Shard of Love: Tallon Zek.txt"},
      {"cartrixq.tmp", "long directory/Zone Map.txt", "Long Directory/Zone Map.txt"},
      {"cartrixq.tmp", temp.At("Absolute Zone.txt"), "Absolute Zone.txt"},
      {"cartrixq.tmp", "C:Drive Zone.txt", "Drive Zone.txt"},
      {"cartrixq.tmp", "CartrixQ.tmp", "CartrixQ.tmp"},
  };
  for (const Case& c : cases) {
    // Made anew for each row, since the row before moved it away. The content carries the new
    // name, so a file left by an earlier row can't pass for this one.
    temp.MakeFile("cartrixq.tmp", "records of " + c.newName);
    ASSERT_EQ(LFNRen(*platform, c.oldName, c.newName), Int16(0)) << c.newName;
    EXPECT_FALSE(temp.Exists("cartrixq.tmp")) << c.newName;
    EXPECT_EQ(temp.Contents(c.lands), "records of " + c.newName);
  }
}

TEST_F(LongNames, RefusedRenameChangesNothing) {
  temp.MakeFile("forest ruins 4.TXT", "old forest");
  temp.MakeDirectory("Long Directory");
  temp.MakeFile("cartrixq.tmp", "records");
  const std::vector<std::string> before = Snapshot();
  struct Case {
    std::string oldName;
    std::string newName;
  };
  // The row of 300 letters makes a name of 304 bytes, above the 255 that POSIX file systems
  // commonly allow.
  const std::vector<Case> cases = {
      {"cartrixq.tmp", "Forest Ruins 4.txt"},  // taken under another letter case
      {"cartrixq.tmp", "FOREST~1.TXT"},        // taken as a DOS name
      {"cartrixq.tmp", "LONG DIRECTORY"},      // a directory holds the name
      {"cartrixq.tmp", "No Such Dir/Zone.txt"},
      {"cartrixq.tmp", "Hall/Annex.txt"},  // a zone name holding a separator
      {"cartrixq.tmp", "Hall\\Annex.txt"},
      {"cartrixq.tmp", std::string(300, 'a') + ".txt"},
      {"cartrixq.tmp", "Long Directory/"},
      {"cartrixq.tmp", ""},
      {"cartrixq.tmp", "."},
      {"cartrixq.tmp", ".."},
      {"cartrixq.tmp", "D:Zone.txt"},
      {"nothere.tmp", "Zone.txt"},
      {"", "Zone.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LFNRen(*platform, c.oldName, c.newName), Int16(-1)) << c.newName;
    // Compared after each row, not once at the end: the same cartrixq.tmp serves the next row, so
    // an unwanted change must show at the row that caused it.
    EXPECT_EQ(Snapshot(), before) << c.newName;
  }
}

TEST_F(LongNames, RenameIntoAnUnwritableDirectoryIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  temp.MakeDirectory("locked");
  temp.MakeFile("cartrixq.tmp", "records");
  // 0500 lets the owner list and enter the folder but not add entries, which is what a rename into
  // it needs.
  ASSERT_EQ(::chmod(temp.At("locked").c_str(), 0500), 0);
  EXPECT_EQ(LFNRen(*platform, "cartrixq.tmp", "locked/Zone.txt"), Int16(-1));
  EXPECT_TRUE(temp.Exists("cartrixq.tmp"));
}

}  // namespace
}  // namespace cartrix::host
