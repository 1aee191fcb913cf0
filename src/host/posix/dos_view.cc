// Resolution of DOS and long names over the POSIX file system, component by
// component from the root or from the working directory.
#include "host/posix/dos_view.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/names/path_parts.h"
#include "host/posix/errno_map.h"
#include "host/text.h"

namespace cartrix::host {
namespace {


// O_PATH gives a descriptor that only names the directory, so directories that may be entered but
// not read still resolve.
DosView::Directory OpenRoot() {
  return DosView::Directory(UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)));
}

// Symbolic links are followed here. A missing name or a plain file gives an invalid Directory,
// which callers test before going on.
DosView::Directory OpenDirectoryAt(int dirFd, const std::string& name) {
  return DosView::Directory(
      UniqueFd(::openat(dirFd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
}

// Descriptor numbers differ even for one directory, so identity is device plus inode. A failed
// fstat counts as different, which makes RenameLong refuse.
bool SameDirectory(int a, int b) {
  struct stat first, second;
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Renames without ever replacing an entry: renameat2 where the file system
// knows RENAME_NOREPLACE, else a new link and the removal of the old one.
bool RenameNoReplace(int oldDir, const std::string& oldName, int newDir,
                     const std::string& newName) {
  if (::renameat2(oldDir, oldName.c_str(), newDir, newName.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // Only errors that can mean the flag or call is unsupported lead to the fallback. Others, such
  // as EEXIST for a taken name, are final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // linkat fails when the new name exists, which keeps the promise not to replace. It does not
  // link directories, so those are renamed by renameat2 alone.
  if (::linkat(oldDir, oldName.c_str(), newDir, newName.c_str(), 0) != 0) return false;
  // Both names exist for a moment. If the old one cannot be removed, the new link is taken back
  // before failure is reported.
  if (::unlinkat(oldDir, oldName.c_str(), 0) == 0) return true;
  ::unlinkat(newDir, newName.c_str(), 0);
  return false;
}

}  // namespace

// opened_ stays empty, so destroying the result closes nothing. The lender must keep fd open as
// long as the result is used.
DosView::Directory DosView::Directory::Lent(int fd) {
  Directory lent;
  lent.fd_ = fd;
  return lent;
}

// fd_ is a plain int that a default move would leave behind in the source, so it is reset to -1
// and the source reads as invalid.
DosView::Directory::Directory(Directory&& other) noexcept
    : opened_(std::move(other.opened_)), fd_(std::exchange(other.fd_, -1)) {}

DosView::Directory& DosView::Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    opened_ = std::move(other.opened_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DosView::DosView(ListingReuse reuse) : cache_(reuse) {
  workingFd_ = UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::vector<char> path(PATH_MAX);
  while (::getcwd(path.data(), path.size()) == nullptr) {
    // ERANGE means only that the buffer is too small, so it is doubled and getcwd asked again.
    if (errno != ERANGE) return;  // the working directory has no name
    path.resize(path.size() * 2);
  }
  Directory directory = OpenRoot();
  std::string dosForm;
  for (const std::string_view component : SplitComponents(path.data())) {
    // Leaving here can keep some of workingSteps_ filled. Users of the steps therefore test
    // workingDosForm_ first, which is still unset.
    if (!directory.valid()) return;
    Step step{std::string(component), ""};
    step.dosName = DosNameIn(directory.get(), step.posixName);
    if (!dosForm.empty()) dosForm += '\\';
    dosForm += step.dosName;
    // The parent stays open until the child has been opened relative to it; only then does the
    // assignment replace it.
    directory = OpenDirectoryAt(directory.get(), step.posixName);
    workingSteps_.push_back(std::move(step));
  }
  // The form is set only beside an open descriptor, so wherever workingDosForm_ has a value, the
  // working directory can be lent.
  if (workingFd_.valid()) workingDosForm_ = std::move(dosForm);
}

std::string DosView::DosNameIn(int dirFd, const std::string& posixName) {
  if (const DosNameTable* table = cache_.TableOf(dirFd)) {
    if (const std::string* dosName = table->DosNameOf(posixName)) return *dosName;
    // The entry came after the kept listing: list again.
    cache_.Relist(dirFd);
    // The table is fetched anew because the earlier pointer holds only until the next TableOf
    // call.
    if ((table = cache_.TableOf(dirFd)) != nullptr) {
      if (const std::string* dosName = table->DosNameOf(posixName)) return *dosName;
    }
  }
  // Reached when the directory cannot be listed or the entry is still not in it; the name is then
  // formed without regard to its neighbours.
  return DosNameAlone(posixName);
}

std::optional<std::string> DosView::FindEntry(int dirFd, std::string_view component) {
  const std::string name(component);
  struct stat status;
  // The exact name costs one call and no listing. Links are not followed, so a dangling link
  // counts as an entry and RenameLong sees its name as taken.
  if (::fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return name;
  if (const DosNameTable* table = cache_.TableOf(dirFd)) {
    if (const std::string* found = table->Find(component)) return *found;
  }
  return std::nullopt;
}

std::optional<std::string> DosView::FindListedEntry(int dirFd, std::string_view component) {
  if (const DosNameTable* table = cache_.TableOf(dirFd)) {
    if (const std::string* found = table->Find(component)) return *found;
    return std::nullopt;
  }
  const std::string name(component);
  struct stat status;
  if (::fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return name;
  return std::nullopt;
}

std::optional<std::string> DosView::FindReachable(int dirFd, std::string_view component) {
  const std::string name(component);
  struct stat status;
  // An entry of exactly that name that leads somewhere is the one.
  if (::fstatat(dirFd, name.c_str(), &status, 0) == 0) return name;
  const std::optional<std::string> entry = FindListedEntry(dirFd, component);
  // If the table gives back the same name, it is the link that just failed to lead anywhere, so
  // there is nothing further to try.
  if (!entry || *entry == name || ::fstatat(dirFd, entry->c_str(), &status, 0) != 0) {
    return std::nullopt;
  }
  return entry;
}

// A count below steps.size() stops early: Locate passes size() - 1 to get the directory holding
// the last step.
DosView::Directory DosView::OpenSteps(const std::vector<Step>& steps, std::size_t count) {
  Directory directory = OpenRoot();
  for (std::size_t i = 0; i < count && directory.valid(); ++i) {
    directory = OpenDirectoryAt(directory.get(), steps[i].posixName);
  }
  return directory;
}

bool DosView::StartsAtWorkingDirectory(const std::vector<std::string_view>& components) const {
  if (!workingDosForm_ || components.size() < workingSteps_.size()) return false;
  for (std::size_t i = 0; i < workingSteps_.size(); ++i) {
    // The comparison is byte for byte. With HOME\ME as working directory, HOME, ME, A.TXT matches,
    // while "home" does not and is merely resolved from the root. A working directory of "/" has
    // no steps and matches everything.
    if (components[i] != workingSteps_[i].dosName) return false;
  }
  return true;
}

HostError DosView::ResolveDosName(std::string_view dosName, Target* target) {
  if (dosName.size() < 3 || dosName[1] != ':' || UpperByte(dosName[0]) != 'C' ||
      !IsPathSeparator(dosName[2])) {
    return HostError::kPathNotFound;
  }
  const std::string_view path = dosName.substr(2);
  std::vector<std::string_view> components = SplitComponents(path);
  std::string leaf;
  // "C:\WORK\A.TXT" leaves WORK to walk and A.TXT as leaf; "C:\WORK\" leaves WORK and an empty
  // leaf. The leaf is not looked up, so it may name a file yet to be created.
  if (!components.empty() && !IsPathSeparator(path.back())) {
    leaf = components.back();
    components.pop_back();
  }
  // A name under the working directory is resolved from it directly.
  std::size_t first = 0;
  Directory directory;
  if (StartsAtWorkingDirectory(components)) {
    directory = LentWorkingDirectory();
    first = workingSteps_.size();
  } else {
    directory = OpenRoot();
  }
  if (!directory.valid()) return HostErrorOf(errno);
  for (std::size_t i = first; i < components.size(); ++i) {
    const std::optional<std::string> name = FindEntry(directory.get(), components[i]);
    if (!name) return HostError::kPathNotFound;
    directory = OpenDirectoryAt(directory.get(), *name);
    if (!directory.valid()) {
      // A dangling link or a plain file in the middle of the path is reported like a missing
      // directory; other errors keep their own code.
      return errno == ENOENT || errno == ENOTDIR ? HostError::kPathNotFound : HostErrorOf(errno);
    }
  }
  // The target is written only on success; every earlier return leaves it as it was.
  target->directory = std::move(directory);
  target->leaf = std::move(leaf);
  return HostError::kNone;
}

std::optional<DosView::Located> DosView::Locate(std::string_view name) {
  // An embedded NUL would cut the name short in the system calls and make them act on another
  // entry.
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':' && IsDriveLetter(rest[0])) {
    if (UpperByte(rest[0]) != 'C') return std::nullopt;
    rest.remove_prefix(2);
  }
  const bool absolute = !rest.empty() && IsPathSeparator(rest.front());
  std::vector<std::string_view> components = SplitComponents(rest);

  Located located;
  Directory directory;  // the directory the steps name, once entered
  std::size_t first = 0;
  // After the drive is removed, "C:A.TXT" is relative and starts here too. A relative name walks
  // all its components; an absolute one skips those the working directory already covers.
  if (!absolute || StartsAtWorkingDirectory(components)) {
    if (!workingDosForm_) return std::nullopt;
    located.steps = workingSteps_;
    directory = LentWorkingDirectory();
    if (absolute) first = workingSteps_.size();
  } else {
    directory = OpenRoot();
  }
  if (!directory.valid()) return std::nullopt;

  // The last step is entered as a directory only when a component follows.
  bool entered = true;
  for (std::size_t i = first; i < components.size(); ++i) {
    // Entering late lets the last component be a file, yet "A.TXT\.." fails, because A.TXT must
    // open as a directory before ".." is handled.
    if (!entered) {
      directory = OpenDirectoryAt(directory.get(), located.steps.back().posixName);
      if (!directory.valid()) return std::nullopt;
      entered = true;
    }
    const std::string_view component = components[i];
    if (component == ".") continue;
    if (component == "..") {
      // At the root there is no step to drop, so ".." stays there.
      if (!located.steps.empty()) located.steps.pop_back();
      // The parent is reopened from the remaining steps, since the file system's own ".." would
      // leave a linked directory through its real parent.
      directory = OpenSteps(located.steps, located.steps.size());
      if (!directory.valid()) return std::nullopt;
      continue;
    }
    std::optional<std::string> entry = FindReachable(directory.get(), component);
    if (!entry) return std::nullopt;
    Step step{std::move(*entry), ""};
    step.dosName = DosNameIn(directory.get(), step.posixName);
    located.steps.push_back(std::move(step));
    entered = false;
  }
  if (!entered) {
    // The last entry was never entered, so directory is still the one that holds it.
    located.parent = std::move(directory);
  } else if (!located.steps.empty()) {
    // The walk ended inside the located directory, as after "." or "..", so its parent must be
    // opened separately. The root gets no parent.
    located.parent = OpenSteps(located.steps, located.steps.size() - 1);
    if (!located.parent.valid()) return std::nullopt;
  }
  return located;
}

std::optional<std::string> DosView::ShortPath(std::string_view name) {
  const std::optional<Located> located = Locate(name);
  if (!located) return std::nullopt;
  std::string path = "C:\\";
  for (std::size_t i = 0; i < located->steps.size(); ++i) {
    if (i > 0) path += '\\';
    path += located->steps[i].dosName;
  }
  return path;
}

bool DosView::RenameLong(std::string_view oldName, std::string_view newName) {
  if (newName.find('\0') != std::string_view::npos) return false;
  std::optional<Located> old = Locate(oldName);
  // The root has no steps and so no name to change.
  if (!old || old->steps.empty()) return false;
  const std::string& oldLeaf = old->steps.back().posixName;

  // The new name: a drive prefix, a directory part and the last component.
  std::size_t start = 0;
  if (newName.size() >= 2 && newName[1] == ':' && IsDriveLetter(newName[0])) {
    if (UpperByte(newName[0]) != 'C') return false;
    start = 2;
  }
  // "C:\WORK\Long Name.txt" splits at 8 into "C:\WORK\" and "Long Name.txt". "C:New.txt" stops at
  // 2, and Locate takes the bare "C:" as the working directory.
  std::size_t split = newName.size();
  while (split > start && !IsPathSeparator(newName[split - 1])) --split;
  const std::string leaf(newName.substr(split));
  if (leaf.empty() || leaf == "." || leaf == ".." || leaf.size() > NAME_MAX) return false;
  const std::string_view directoryPart = newName.substr(0, split);
  Directory directory;
  if (directoryPart.empty()) {
    directory = LentWorkingDirectory();
  } else {
    const std::optional<Located> located = Locate(directoryPart);
    if (!located) return false;
    // The root has neither a last step nor a parent, so it is opened directly.
    directory = located->steps.empty()
                    ? OpenRoot()
                    : OpenDirectoryAt(located->parent.get(), located->steps.back().posixName);
  }
  if (!directory.valid()) return false;

  // Any entry the new name designates, in any letter case or by its DOS
  // name, makes the name taken; only the file itself may be renamed to
  // another letter case of its own name.
  if (const std::optional<std::string> taken = FindEntry(directory.get(), leaf)) {
    if (*taken != oldLeaf || !SameDirectory(directory.get(), old->parent.get())) return false;
    // The file already bears exactly this name, which counts as success without touching the disk.
    if (leaf == oldLeaf) return true;
  }
  if (!RenameNoReplace(old->parent.get(), oldLeaf, directory.get(), leaf)) return false;
  // Both directories are marked for relisting, as a kept listing could otherwise pass for current
  // if the timestamps did not move. Marking the same one twice does no harm.
  Changed(old->parent.get());
  Changed(directory.get());
  return true;
}

}  // namespace cartrix::host
