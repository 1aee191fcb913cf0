// Directory listings turned into DOS-name tables, kept per directory identity
// and timestamps.
#include "host/posix/directory_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/posix/unique_fd.h"

namespace cartrix::host {
namespace {

// At most this many tables are kept, the least recently used one going first,
// except those that gave an alias: they stay for the run.
constexpr std::size_t kMaxKept = 64;

constexpr long long kNanosecondsPerSecond = 1'000'000'000;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The entry names of a directory, "." and ".." left out; false when it cannot
// be read.
bool ListNames(int dirFd, std::vector<std::string>* names) {
  UniqueFd readable(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!readable.valid()) return false;
  DIR* directory = ::fdopendir(readable.get());
  if (directory == nullptr) return false;
  readable.Release();  // now owned by directory
  while (const dirent* entry = ::readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names->emplace_back(entry->d_name);
  }
  ::closedir(directory);
  return true;
}

}  // namespace

bool ListingTrusted(const timespec& listedAt, const timespec& modified) {
  // Timestamps that carry no fraction count whole seconds (FAT counts in
  // steps of 2); ones in whole milliseconds come in steps of up to 10 ms.
  // Finer ones are taken from the clock tick, which listedAt reads.
  const long long step = modified.tv_nsec == 0               ? 3 * kNanosecondsPerSecond
                         : modified.tv_nsec % 1'000'000 == 0 ? 20'000'000
                                                             : 0;
  const long long age =
      (static_cast<long long>(listedAt.tv_sec) - modified.tv_sec) * kNanosecondsPerSecond +
      (listedAt.tv_nsec - modified.tv_nsec);
  return age > step;
}

const DosNameTable* DirectoryCache::TableOf(int dirFd) {
  struct stat status;
  if (::fstat(dirFd, &status) != 0 || !S_ISDIR(status.st_mode)) return nullptr;
  ++uses_;
  const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
    return k.device == status.st_dev && k.inode == status.st_ino;
  });
  if (kept != kept_.end() && kept->trusted && SameTime(kept->modified, status.st_mtim) &&
      SameTime(kept->changed, status.st_ctim)) {
    kept->lastUse = uses_;
    return kept->table.get();
  }

  timespec listedAt{};
  if (reuse_ == ListingReuse::kOnceTrusted) ::clock_gettime(CLOCK_REALTIME_COARSE, &listedAt);
  std::vector<std::string> names;
  if (!ListNames(dirFd, &names)) return nullptr;
  ++listings_;
  const bool trusted =
      reuse_ == ListingReuse::kOnceTrusted && ListingTrusted(listedAt, status.st_mtim);
  if (kept != kept_.end()) {
    kept->table->Update(std::move(names));
    kept->modified = status.st_mtim;
    kept->changed = status.st_ctim;
    kept->trusted = trusted;
    kept->lastUse = uses_;
    return kept->table.get();
  }
  if (kept_.size() >= kMaxKept) {
    auto oldest = kept_.end();
    for (auto k = kept_.begin(); k != kept_.end(); ++k) {
      if (!k->table->handedOutAlias() && (oldest == kept_.end() || k->lastUse < oldest->lastUse)) {
        oldest = k;
      }
    }
    if (oldest != kept_.end()) kept_.erase(oldest);
  }
  kept_.push_back(Kept{status.st_dev, status.st_ino, status.st_mtim, status.st_ctim, trusted, uses_,
                       std::make_unique<DosNameTable>(std::move(names))});
  return kept_.back().table.get();
}

void DirectoryCache::Relist(int dirFd) {
  struct stat status;
  if (::fstat(dirFd, &status) != 0) return;
  for (Kept& k : kept_) {
    if (k.device == status.st_dev && k.inode == status.st_ino) k.trusted = false;
  }
}

}  // namespace cartrix::host
