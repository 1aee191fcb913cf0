// The DOS view of the POSIX file system: one drive C: whose root is "/",
// each entry known by its DOS name (names/dos_names.h). Resolves DOS names to
// open directories, gives the DOS form of a long or short name, and renames a
// file to a long name without replacing anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/platform.h"
#include "host/posix/directory_cache.h"
#include "host/posix/unique_fd.h"

namespace cartrix::host {

class DosView {
 public:
  // Captures the working directory: relative names are resolved against it
  // for the whole life of the view, wherever the process goes later. reuse
  // tells when a directory's listing is used again.
  explicit DosView(ListingReuse reuse = ListingReuse::kOnceTrusted);

  // A directory descriptor that the view either lends (its working
  // directory, open for the view's whole life, so that a lookup there opens
  // nothing) or opened for its holder, who then owns it.
  class Directory {
   public:
    Directory() = default;
    explicit Directory(UniqueFd opened) : opened_(std::move(opened)), fd_(opened_.get()) {}
    static Directory Lent(int fd);
    Directory(Directory&& other) noexcept;
    Directory& operator=(Directory&& other) noexcept;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

   private:
    UniqueFd opened_;
    int fd_ = -1;
  };

  // The DOS form of the working directory without drive, leading or trailing
  // "\" ("HOME\ME\MAPS~1", "" for the root); nothing when it has no name.
  const std::optional<std::string>& WorkingDirectory() const { return workingDosForm_; }
  // The working directory as captured (an O_PATH descriptor, -1 when it could
  // not be opened).
  int WorkingFd() const { return workingFd_.get(); }

  // An absolute DOS name ("C:\WORK\CARTRIXQ.TMP", "\" or "/" between the
  // components) split into the open directory that holds its last component
  // and that component ("" when the name ends in a separator). A drive other
  // than C: or a directory on the way that does not exist: kPathNotFound.
  struct Target {
    Directory directory;
    std::string leaf;
  };
  HostError ResolveDosName(std::string_view dosName, Target* target);

  // The name of the entry of directory dirFd that component designates: the
  // entry of exactly that name, else the first (in byte order) whose
  // upper-case form equals the component's, else the one whose DOS name
  // does. Nothing when there is none.
  std::optional<std::string> FindEntry(int dirFd, std::string_view component);
  // The same answer taken from the directory's table alone, which holds the
  // entry of exactly that name too: for a component whose exact name was
  // just found missing, or that mostly is not there as it is. Only a
  // directory that cannot be listed is asked for the exact name.
  std::optional<std::string> FindListedEntry(int dirFd, std::string_view component);

  // The absolute DOS path ("C:\HOME\ME\FOREST~1.TXT") of an existing file or
  // directory given by a long or short name: relative to the working
  // directory, or absolute ("/...", "C:\..."); letter case not minded.
  std::optional<std::string> ShortPath(std::string_view name);

  // Renames the entry oldName (found as ShortPath finds it) to newName, which
  // keeps its own letter case. Refused (false, nothing changed) when newName
  // exists in its directory under any letter case, its directory is missing
  // or not writable, or its last component is empty, ".", ".." or too long.
  bool RenameLong(std::string_view oldName, std::string_view newName);

  // Tells that an entry was added to or removed from directory dirFd.
  void Changed(int dirFd) { cache_.Relist(dirFd); }

  // The table cache, for tests of its reuse.
  const DirectoryCache& cache() const { return cache_; }

 private:
  struct Step {
    std::string posixName;
    std::string dosName;
  };
  // An existing entry found by its long or short name: the steps from the
  // root to it (none for the root), and the open directory holding it.
  struct Located {
    std::vector<Step> steps;
    Directory parent;
  };
  std::optional<Located> Locate(std::string_view name);
  std::string DosNameIn(int dirFd, const std::string& posixName);
  // The entry FindEntry gives, when it leads somewhere: a link that leads
  // nowhere is no entry here.
  std::optional<std::string> FindReachable(int dirFd, std::string_view component);
  Directory OpenSteps(const std::vector<Step>& steps, std::size_t count);
  Directory LentWorkingDirectory() const { return Directory::Lent(workingFd_.get()); }
  // True when the components begin with the working directory's DOS names.
  bool StartsAtWorkingDirectory(const std::vector<std::string_view>& components) const;

  DirectoryCache cache_;
  UniqueFd workingFd_;
  std::vector<Step> workingSteps_;
  std::optional<std::string> workingDosForm_;
};

}  // namespace cartrix::host
