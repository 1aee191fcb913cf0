// Tests of the reuse and renewal of kept directory tables.
#include "host/posix/directory_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/posix/testing/temp_dir.h"
#include "host/posix/unique_fd.h"

namespace cartrix::host {
namespace {

using testing::TempDir;

// Longer than a tick of the clock that file timestamps come from.
constexpr std::chrono::milliseconds kPastAClockTick{30};

// Sets a directory's modification time an hour back, as for a folder nobody
// has touched lately.
void AgeDirectory(const std::string& path) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DirectoryCache, ListingsAreTrustedOnceTheTimestampStepIsPast) {
  struct Case {
    timespec listedAt;
    timespec modified;
    bool trusted;
  };
  const std::vector<Case> cases = {
      // Fine timestamps: within the same clock tick a change could hide.
      {{100, 4'000'001}, {100, 4'000'001}, false},
      {{100, 8'000'001}, {100, 4'000'001}, true},
      {{100, 4'000'000}, {100, 4'000'123}, false},  // taken finer than the tick
      {{99, 0}, {100, 1}, false},                   // from the future
      // Whole seconds: for 3 seconds.
      {{102, 999'999'999}, {100, 0}, false},
      {{103, 1}, {100, 0}, true},
      // Whole milliseconds: for 20 ms.
      {{100, 29'000'000}, {100, 10'000'000}, false},
      {{100, 31'000'000}, {100, 10'000'000}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListingTrusted(c.listedAt, c.modified), c.trusted)
        << c.listedAt.tv_sec << "." << c.listedAt.tv_nsec << " after " << c.modified.tv_sec << "."
        << c.modified.tv_nsec;
  }
}

TEST(DirectoryCache, ReusesAnUnchangedDirectoryAndRenewsAChangedOne) {
  TempDir temp;
  temp.MakeFile("Forest Ruins 4.txt");
  AgeDirectory(temp.path());
  UniqueFd directory(::open(temp.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  DirectoryCache cache;

  const DosNameTable* table = cache.TableOf(directory.get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(*table->DosNameOf("Forest Ruins 4.txt"), "FOREST~1.TXT");
  EXPECT_EQ(cache.listings(), 1u);
  for (int i = 0; i < 3; ++i) ASSERT_NE(cache.TableOf(directory.get()), nullptr);
  EXPECT_EQ(cache.listings(), 1u);
  cache.Relist(directory.get());
  ASSERT_NE(cache.TableOf(directory.get()), nullptr);
  EXPECT_EQ(cache.listings(), 2u);

  // An added entry changes the directory: it is listed again, the entries
  // already there keep their aliases, and the new entry takes the first free
  // number of its stem, although it comes first in byte order.
  temp.MakeFile("Forest Glade.txt");
  table = cache.TableOf(directory.get());
  EXPECT_EQ(cache.listings(), 3u);
  EXPECT_EQ(*table->DosNameOf("Forest Ruins 4.txt"), "FOREST~1.TXT");
  EXPECT_EQ(*table->DosNameOf("Forest Glade.txt"), "FOREST~2.TXT");

  // A change hidden behind a restored modification time still shows in the
  // change time, once the clock has moved on from the last one.
  AgeDirectory(temp.path());
  ASSERT_NE(cache.TableOf(directory.get()), nullptr);
  const std::size_t before = cache.listings();
  std::this_thread::sleep_for(kPastAClockTick);
  timespec times[2];
  struct stat status;
  ASSERT_EQ(::stat(temp.path().c_str(), &status), 0);
  times[0] = status.st_atim;
  times[1] = status.st_mtim;
  temp.MakeFile("Another.txt");
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.path().c_str(), times, 0), 0);
  table = cache.TableOf(directory.get());
  EXPECT_EQ(cache.listings(), before + 1);
  EXPECT_NE(table->DosNameOf("Another.txt"), nullptr);
}

// A folder untouched for an hour: the clock-trusting cache lists it once,
// the never-reusing one at every lookup, while its entries keep the aliases
// they were first given.
TEST(DirectoryCache, NeverReuseListsAnUnchangedDirectoryAtEveryLookup) {
  struct Case {
    ListingReuse reuse;
    std::size_t listings;
  };
  for (const Case& c : {Case{ListingReuse::kOnceTrusted, 1}, Case{ListingReuse::kNever, 4}}) {
    SCOPED_TRACE(c.reuse == ListingReuse::kNever ? "never" : "once trusted");
    TempDir temp;
    temp.MakeFile("Forest Ruins 4.txt");
    AgeDirectory(temp.path());
    UniqueFd directory(::open(temp.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    DirectoryCache cache(c.reuse);
    for (int i = 0; i < 4; ++i) {
      const DosNameTable* table = cache.TableOf(directory.get());
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(*table->DosNameOf("Forest Ruins 4.txt"), "FOREST~1.TXT");
    }
    EXPECT_EQ(cache.listings(), c.listings);
  }
}

TEST(DirectoryCache, CoarseTimestampsAreNotTrustedWhileFresh) {
  // With timestamps in whole seconds, a change within the same second as a
  // listing would go unseen: such a listing is not reused for a while.
  TempDir temp;
  temp.MakeFile("a.txt");
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.path().c_str(), times, 0), 0);
  UniqueFd directory(::open(temp.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  DirectoryCache cache;
  ASSERT_NE(cache.TableOf(directory.get()), nullptr);
  ASSERT_NE(cache.TableOf(directory.get()), nullptr);
  EXPECT_EQ(cache.listings(), 2u);
  // Fine timestamps: reused once the clock has moved on.
  temp.MakeFile("b.txt");
  std::this_thread::sleep_for(kPastAClockTick);
  ASSERT_NE(cache.TableOf(directory.get()), nullptr);
  ASSERT_NE(cache.TableOf(directory.get()), nullptr);
  EXPECT_EQ(cache.listings(), 3u);
}

// The cache lets the least recently used tables go beyond its bound, but
// keeps every table that gave an alias, so that the alias holds.
TEST(DirectoryCache, KeepsItsSizeBoundedSaveForTablesThatGaveAnAlias) {
  for (const bool withAlias : {false, true}) {
    SCOPED_TRACE(withAlias ? "folders holding a long name" : "empty folders");
    TempDir temp;
    std::vector<UniqueFd> directories;
    for (int i = 0; i < 80; ++i) {
      std::string name = "d";
      name += std::to_string(i);
      temp.MakeDirectory(name);
      if (withAlias) temp.MakeFile(name + "/Forest Ruins 4.txt");
      AgeDirectory(temp.At(name));
      directories.emplace_back(::open(temp.At(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    DirectoryCache cache;
    for (const UniqueFd& directory : directories) {
      ASSERT_NE(cache.TableOf(directory.get()), nullptr);
    }
    EXPECT_EQ(cache.listings(), 80u);
    // The most recent ones are still kept; the first ones were let go only
    // when they gave no alias.
    ASSERT_NE(cache.TableOf(directories.back().get()), nullptr);
    EXPECT_EQ(cache.listings(), 80u);
    ASSERT_NE(cache.TableOf(directories.front().get()), nullptr);
    EXPECT_EQ(cache.listings(), withAlias ? 80u : 81u);
  }
}

TEST(DirectoryCache, UnreadableDirectoryHasNoTable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  TempDir temp;
  temp.MakeDirectory("locked");
  ASSERT_EQ(::chmod(temp.At("locked").c_str(), 0300), 0);
  UniqueFd directory(::open(temp.At("locked").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  DirectoryCache cache;
  EXPECT_EQ(cache.TableOf(directory.get()), nullptr);
}

}  // namespace
}  // namespace cartrix::host
