// DOS-name tables of directories, kept while a directory stays unchanged, so
// that a repeated lookup in an unchanged folder costs one fstat, and brought
// up to date, not rebuilt, when it changes, so that its aliases hold.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/names/dos_names.h"

namespace cartrix::host {

// Whether a listing taken at listedAt (the coarse real-time clock that file
// timestamps are taken from) can be reused while the directory keeps the
// modification time modified: false while a later change could still get
// that same timestamp, that is within its timestamp step.
bool ListingTrusted(const timespec& listedAt, const timespec& modified);

// When a listing may be reused while its directory keeps its timestamps:
// once ListingTrusted says so, or never, so that every lookup lists again and
// what runs does not depend on the clock (for the fuzz target, whose coverage
// must be the same on every run of the same inputs).
enum class ListingReuse { kOnceTrusted, kNever };

class DirectoryCache {
 public:
  explicit DirectoryCache(ListingReuse reuse = ListingReuse::kOnceTrusted) : reuse_(reuse) {}

  // The table of the directory open as dirFd (any descriptor that names it,
  // O_PATH included); nothing when it cannot be listed. The table stays valid
  // until the next call.
  const DosNameTable* TableOf(int dirFd);
  // Makes the next call list that directory again and update its table: for
  // changes made by this process.
  void Relist(int dirFd);

  // How many times a directory was listed: for tests of the reuse.
  std::size_t listings() const { return listings_; }

 private:
  struct Kept {
    dev_t device;
    ino_t inode;
    timespec modified;
    timespec changed;
    bool trusted;  // false while a change with the same timestamp could hide
    std::uint64_t lastUse;
    std::unique_ptr<DosNameTable> table;
  };

  ListingReuse reuse_;
  std::vector<Kept> kept_;
  std::uint64_t uses_ = 0;
  std::size_t listings_ = 0;
};

}  // namespace cartrix::host
