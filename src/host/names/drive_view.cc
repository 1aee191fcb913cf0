// Resolution of DOS and long names over a long-name volume, component by
// component from a drive's root, a share or the working directory.
#include "host/names/drive_view.h"

#include <span>
#include <utility>

#include "host/names/path_parts.h"
#include "host/text.h"

namespace cartrix::host {
namespace {


// "\\server\share" at the start of path: both names, and the rest after
// them; false when path does not begin so.
bool SplitShare(std::string_view path, std::string_view* server, std::string_view* share,
                std::string_view* rest) {
  // For "\\srv\data\x", the server runs from 2 to 5 and the share from 6 to 10, which leaves "\x"
  // as the rest. The rest keeps its leading separator and is empty when the path ends at the
  // share.
  if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return false;
  std::size_t at = 2;
  std::size_t end = at;
  while (end < path.size() && !IsPathSeparator(path[end])) ++end;
  *server = path.substr(at, end - at);
  at = end + 1;
  end = at;
  while (end < path.size() && !IsPathSeparator(path[end])) ++end;
  // When the path ends with the server name, at is one past the end: "\\srv" has size 5 and at is
  // 6. The size test has to come before substr, which throws for such a start. An empty share, as
  // in "\\srv\\x", fails on end == at.
  if (at >= path.size() || server->empty() || end == at) return false;
  *share = path.substr(at, end - at);
  *rest = path.substr(end);
  return true;
}

std::string ShareRoot(std::string_view server, std::string_view share) {
  std::string root = "\\\\";
  root += server;
  root += '\\';
  root += share;
  return root;
}

}  // namespace

// Joins the root and the long names of the first count steps; count may not exceed the number of
// steps. The root carries no closing separator, so a count of 0 gives "C:" and not "C:\".
// RenameLong passes one less than the number of steps to get the parent folder.
std::string DriveView::Located::Path(std::size_t count) const {
  std::string path = root;
  for (std::size_t i = 0; i < count; ++i) {
    path += '\\';
    path += steps[i].name;
  }
  return path;
}

// The drive letter is taken from the text alone, while working_ is set only when every folder on
// the way was found. So drive_ can be set with working_ empty, and users of working_ test it
// first.
DriveView::DriveView(Volume& volume, std::string workingFolder) : volume_(volume) {
  if (workingFolder.size() >= 2 && workingFolder[1] == ':' && IsDriveLetter(workingFolder[0])) {
    drive_ = UpperByte(workingFolder[0]);
  }
  Located working;
  if (StepsOf(workingFolder, &working)) working_ = std::move(working);
}

// Walks a full path from its root and demands that each component is an existing folder. On
// failure located may already hold a root and some steps, so it counts only when the result is
// true.
bool DriveView::StepsOf(const std::string& path, Located* located) {
  std::string_view rest;
  std::string_view server, share;
  if (SplitShare(path, &server, &share, &rest)) {
    located->root = ShareRoot(server, share);
    located->rootDos = UpperCase(located->root);
  } else if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0])) {
    located->root = std::string(1, UpperByte(path[0])) + ":";
    located->rootDos = located->root;
    rest = std::string_view(path).substr(2);
  } else {
    return false;
  }
  for (const std::string_view component : SplitComponents(rest)) {
    const std::string folder = located->Path();
    const std::optional<Volume::Entry> entry = Find(folder, component);
    if (!entry || !entry->folder) return false;
    // The step stores the volume's spelling, not the caller's: the next folder path is built from
    // it, and the DOS name is looked up by exactly those bytes.
    located->steps.push_back(Step{entry->name, DosNameIn(folder, entry->name), true});
  }
  return true;
}

// Gives the DOS names joined by "\", without drive or leading separator, such as "GAMES\FOREST~1".
// An empty string means the root; nullopt means that no folder could be established for the drive.
std::optional<std::string> DriveView::CurrentDirectory(char drive) {
  drive = UpperByte(drive);
  std::optional<Located> folder;
  // A root of two characters is a drive such as "C:"; a share root is longer. The working
  // directory therefore answers only for its own drive, and other drives are asked of the volume.
  if (drive == drive_ && working_ && working_->root.size() == 2) {
    folder = working_;
  } else if (const std::optional<std::string> path = volume_.DriveFolder(drive)) {
    Located located;
    if (StepsOf(*path, &located)) folder = std::move(located);
  }
  if (!folder) return std::nullopt;
  std::string form;
  for (const Step& step : folder->steps) {
    if (!form.empty()) form += '\\';
    form += step.dosName;
  }
  return form;
}

// The key is upper-cased so that spellings of one folder in different letter case share a table.
// listed is set to true only when the volume is asked for a listing and is otherwise left alone,
// so callers start it at false. String pointers obtained from the table do not outlive its next
// Update.
const DosNameTable* DriveView::TableOf(const std::string& folder, bool fresh, bool* listed) {
  const std::string key = UpperCase(folder);
  const auto kept = tables_.find(key);
  if (kept != tables_.end() && !fresh && !kept->second.stale) return kept->second.table.get();
  std::vector<std::string> names;
  *listed = true;
  // A failed listing leaves a kept table and its stale mark as they were, so names already given
  // are not lost and the next call tries again.
  if (!volume_.List(folder, &names)) return nullptr;
  if (kept != tables_.end()) {
    // Updating in place, not building anew, is what keeps aliases fixed. If "Forest Ruins 3.txt"
    // appears beside "Forest Ruins 4.txt", the latter stays FOREST~1.TXT and the new one gets
    // FOREST~2.TXT; a new table would swap them.
    kept->second.table->Update(std::move(names));
    kept->second.stale = false;
    return kept->second.table.get();
  }
  Kept& made = tables_[key];
  made.table = std::make_unique<DosNameTable>(std::move(names));
  return made.table.get();
}

// Only marks the table; the listing waits until TableOf next needs it. A folder without a table
// needs no mark, as its first use lists it anyway.
void DriveView::Relist(const std::string& folder) {
  const auto kept = tables_.find(UpperCase(folder));
  if (kept != tables_.end()) kept->second.stale = true;
}

// Lookup may come back with an entry whose own name is not the one asked for. That counts as not
// found here, so that Find goes on to the folder's table, which alone decides about aliases.
std::optional<Volume::Entry> DriveView::LongNameEntry(const std::string& folder,
                                                      std::string_view name) {
  std::optional<Volume::Entry> entry = volume_.Lookup(folder, name);
  if (entry && !volume_.SameName(entry->name, name)) return std::nullopt;
  return entry;
}

std::optional<Volume::Entry> DriveView::Find(const std::string& folder,
                                             std::string_view component) {
  // A component must designate one entry, so wildcards are turned away before they reach the
  // volume.
  if (component.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  // An alias the table gave stays its entry's while the entry is there, as
  // a short name does on Windows: a file that another program makes later
  // under the alias text as its own name does not take it over.
  if (IsAliasForm(component)) {
    if (std::optional<Volume::Entry> entry = KnownEntry(folder, component)) return entry;
  }
  // Only kNone rules the name out. Any other result goes on to the full lookup, which also
  // supplies the entry's spelling and whether it is a folder.
  if (volume_.ProbeName(folder, component) != Volume::Probe::kNone) {
    if (std::optional<Volume::Entry> entry = LongNameEntry(folder, component)) return entry;
  } else if (!IsAliasForm(component)) {
    // Every name the table answers to but an alias is an entry's own name
    // or its upper-case form, which the file system would have found.
    return std::nullopt;
  }
  // Not there by its long name: an upper-case form or an alias of the
  // folder's table, from the kept listing first and then from a fresh one
  // (unless the first was listed just now).
  bool listed = false;
  for (const bool fresh : {false, true}) {
    if (fresh && listed) break;
    const DosNameTable* table = TableOf(folder, fresh, &listed);
    if (table == nullptr) return std::nullopt;
    if (const std::string* name = table->Find(component)) {
      // The kept listing may name an entry that has gone since. Going on to the fresh pass updates
      // the table, which frees that entry's DOS name for another.
      if (volume_.ProbeName(folder, *name) == Volume::Probe::kNone) continue;
      if (std::optional<Volume::Entry> entry = LongNameEntry(folder, *name)) return entry;
    }
  }
  return std::nullopt;
}

// Answers from a current table and one probe, without listing or looking up. Having no answer does
// not mean the entry is absent: callers follow with the full search.
std::optional<Volume::Entry> DriveView::KnownEntry(const std::string& folder,
                                                   std::string_view component) {
  const auto kept = tables_.find(UpperCase(folder));
  if (kept == tables_.end() || kept->second.stale) return std::nullopt;
  const std::string* name = kept->second.table->Find(component);
  // The table also matches regardless of letter case, but such a match is accepted only for an
  // alias form. "readme.txt" for an entry "README.TXT" is left to the volume.
  if (name == nullptr || (*name != component && !IsAliasForm(component))) return std::nullopt;
  const Volume::Probe probe = volume_.ProbeName(folder, *name);
  if (probe != Volume::Probe::kFile && probe != Volume::Probe::kFolder) return std::nullopt;
  return Volume::Entry{*name, probe == Volume::Probe::kFolder};
}

// name must be the entry's own spelling, since DosNameOf compares bytes. An entry made after the
// kept listing is found by the second, fresh pass. If the folder cannot be listed or still lacks
// the name, the name is formed as if it stood alone, and no table records it.
std::string DriveView::DosNameIn(const std::string& folder, const std::string& name) {
  bool listed = false;
  for (const bool fresh : {false, true}) {
    if (fresh && listed) break;
    const DosNameTable* table = TableOf(folder, fresh, &listed);
    if (table == nullptr) break;
    if (const std::string* dosName = table->DosNameOf(name)) return *dosName;
  }
  return DosNameAlone(name);
}

// Picks the starting folder and leaves the components still to walk in rest. "\\srv\data\x" starts
// at the share, "D:\x" at the drive's root, "D:x" at that drive's current folder, "\x" at the
// working directory's root and "x" at the working directory.
bool DriveView::Start(std::string_view name, Located* located, std::string_view* rest) {
  std::string_view server, share;
  if (SplitShare(name, &server, &share, rest)) {
    located->root = ShareRoot(server, share);
    located->rootDos = UpperCase(located->root);
    return true;
  }
  if (name.size() >= 2 && name[1] == ':' && IsDriveLetter(name[0])) {
    const char drive = UpperByte(name[0]);
    *rest = name.substr(2);
    if (!rest->empty() && IsPathSeparator(rest->front())) {
      located->root = std::string(1, drive) + ":";
      located->rootDos = located->root;
      return true;
    }
    if (drive == drive_ && working_ && working_->root.size() == 2) {
      *located = *working_;
      return true;
    }
    const std::optional<std::string> folder = volume_.DriveFolder(drive);
    return folder && StepsOf(*folder, located);
  }
  if (!working_) return false;
  *rest = name;
  // Only the root is copied, not the steps. With the working directory on a share, "\x" therefore
  // means x directly below that share.
  if (!name.empty() && IsPathSeparator(name.front())) {
    located->root = working_->root;
    located->rootDos = working_->rootDos;
    return true;
  }
  *located = *working_;
  return true;
}

std::optional<DriveView::Located> DriveView::Locate(std::string_view name) {
  // An embedded NUL would end the name early in any call that takes a C string, so a different
  // path than the one checked could be used.
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  Located located;
  std::string_view rest;
  if (!Start(name, &located, &rest)) return std::nullopt;
  for (const std::string_view component : SplitComponents(rest)) {
    if (component == ".") continue;
    if (component == "..") {
      // At the root ".." has no effect, so "C:\a\..\..\b" becomes "C:\b". Popping a step needs no
      // volume call, and it comes before the folder test below, so ".." may also follow a file.
      if (!located.steps.empty()) located.steps.pop_back();
      continue;
    }
    if (!located.steps.empty() && !located.steps.back().folder) return std::nullopt;
    const std::string folder = located.Path();
    std::optional<Volume::Entry> entry = KnownEntry(folder, component);
    if (!entry) entry = Find(folder, component);
    if (!entry) return std::nullopt;
    located.steps.push_back(Step{entry->name, DosNameIn(folder, entry->name), entry->folder});
  }
  return located;
}

std::optional<std::string> DriveView::ShortPath(std::string_view name) {
  const std::optional<Located> located = Locate(name);
  if (!located) return std::nullopt;
  std::string path = located->rootDos;
  for (const Step& step : located->steps) {
    path += '\\';
    path += step.dosName;
  }
  // Without the separator a bare root would read "C:", which means the drive's current folder and
  // not its root.
  if (located->steps.empty()) path += '\\';
  return path;
}

// Splits a full DOS name into an existing folder and a leaf that is not looked up. A share may
// follow the drive: "C:\\srv\data\x.txt" gives the root "\\srv\data" and the leaf "x.txt". Neither
// rootDos nor all DOS names of the steps are filled in, so callers use only Path().
HostError DriveView::LocateFolder(std::string_view dosName, Located* found,
                                  std::string_view* leaf) {
  if (dosName.size() < 3 || dosName[1] != ':' || !IsDriveLetter(dosName[0]) ||
      !IsPathSeparator(dosName[2])) {
    return HostError::kPathNotFound;
  }
  Located& located = *found;
  std::string_view rest = dosName.substr(2);
  std::string_view server, share;
  if (SplitShare(rest, &server, &share, &rest)) {
    located.root = ShareRoot(server, share);
  } else {
    located.root = std::string(1, UpperByte(dosName[0])) + ":";
  }
  std::vector<std::string_view> components = SplitComponents(rest);
  *leaf = {};
  // A closing separator means that the last component is a folder too: "C:\maps\" has no leaf,
  // while "C:\maps" has the leaf "maps".
  if (!components.empty() && !IsPathSeparator(rest.back())) {
    *leaf = components.back();
    components.pop_back();
  }
  // The folders on the way that are the working directory's own, by the DOS
  // names the view gave them, are its entries: the view holds them for the
  // whole run, as it does for relative names.
  std::size_t known = 0;
  if (working_ && UpperCase(located.root) == UpperCase(working_->root)) {
    // Only an unbroken run from the root can be taken over. At the first component that is not the
    // DOS name of the step, the rest is searched for on the volume.
    while (known < components.size() && known < working_->steps.size() &&
           UpperCase(components[known]) == working_->steps[known].dosName) {
      located.steps.push_back(working_->steps[known]);
      ++known;
    }
  }
  for (const std::string_view component : std::span(components).subspan(known)) {
    const std::optional<Volume::Entry> entry = Find(located.Path(), component);
    if (!entry || !entry->folder) return HostError::kPathNotFound;
    located.steps.push_back(Step{entry->name, "", true});
  }
  return HostError::kNone;
}

// A missing leaf is no error: the result is kNone with exists false and the leaf as the caller
// wrote it, below the long folder path. Only a folder that cannot be reached gives an error, and
// then resolved is untouched.
HostError DriveView::Resolve(std::string_view dosName, Resolved* resolved) {
  Located located;
  std::string_view leaf;
  if (const HostError error = LocateFolder(dosName, &located, &leaf); error != HostError::kNone) {
    return error;
  }
  resolved->folder = located.Path();
  if (leaf.empty()) {
    resolved->path = resolved->folder;
    resolved->exists = true;
    resolved->isFolder = true;
    return HostError::kNone;
  }
  const std::optional<Volume::Entry> entry = Find(resolved->folder, leaf);
  resolved->path = resolved->folder + "\\" + (entry ? entry->name : std::string(leaf));
  resolved->exists = entry.has_value();
  resolved->isFolder = entry && entry->folder;
  return HostError::kNone;
}

// Gives a likely path without checking that the leaf exists; only the folders before it are
// resolved. ownName tells that the leaf is the caller's text and not a name taken from the table.
std::optional<DriveView::Guess> DriveView::GuessPath(std::string_view dosName) {
  Located located;
  std::string_view leaf;
  if (LocateFolder(dosName, &located, &leaf) != HostError::kNone || leaf.empty() ||
      leaf.find_first_of("*?") != std::string_view::npos || IsDeviceName(leaf)) {
    return std::nullopt;
  }
  Guess guess;
  guess.folder = located.Path();
  if (!IsAliasForm(leaf)) {
    guess.leaf = std::string(leaf);
    guess.ownName = true;
  } else {
    // The table knows whose alias it is without a new listing; a file made
    // since under the alias text as its own name does not take it over.
    const auto kept = tables_.find(UpperCase(guess.folder));
    // A stale table may credit the alias to an entry that was renamed since, so no guess is made
    // from it.
    if (kept == tables_.end() || kept->second.stale) return std::nullopt;
    const std::string* name = kept->second.table->Find(leaf);
    if (name == nullptr) return std::nullopt;
    guess.leaf = *name;
  }
  guess.path = guess.folder + "\\" + guess.leaf;
  return guess;
}

bool DriveView::RenameLong(std::string_view oldName, std::string_view newName) {
  if (newName.find('\0') != std::string_view::npos) return false;
  const std::optional<Located> old = Locate(oldName);
  if (!old || old->steps.empty()) return false;
  const std::string oldFolder = old->Path(old->steps.size() - 1);
  const std::string& oldLeaf = old->steps.back().name;

  std::size_t split = newName.size();
  // Walks back to just after the last separator or after a leading "D:". "D:new.txt" splits into
  // "D:" and "new.txt", which puts the file in that drive's current folder.
  while (split > 0 && !IsPathSeparator(newName[split - 1]) &&
         !(split == 2 && newName[1] == ':' && IsDriveLetter(newName[0]))) {
    --split;
  }
  const std::string leaf(newName.substr(split));
  if (leaf.empty() || leaf == "." || leaf == "..") return false;
  std::string folder;
  if (split == 0) {
    // A bare new name lands in the working directory, not in the old entry's folder. It is handled
    // apart because Locate rejects an empty name.
    if (!working_) return false;
    folder = working_->Path();
  } else {
    // The part passed on keeps its closing separator, so "C:\new.txt" is located from "C:\" and
    // not from "C:", the drive's current folder.
    const std::optional<Located> located = Locate(newName.substr(0, split));
    if (!located || (!located->steps.empty() && !located->steps.back().folder)) return false;
    folder = located->Path();
  }

  // Any entry the new name designates, in any letter case or by its alias,
  // makes the name taken; only the entry itself may be renamed to another
  // letter case of its own name.
  if (const std::optional<Volume::Entry> taken = Find(folder, leaf)) {
    if (taken->name != oldLeaf || UpperCase(folder) != UpperCase(oldFolder)) return false;
    if (leaf == oldLeaf) return true;
  }
  if (!volume_.MoveNoReplace(old->Path(), folder + "\\" + leaf)) return false;
  // Done only after a successful move. The next use of each folder lists it again, which frees the
  // old entry's DOS name and gives the new entry one; for a rename within one folder the second
  // mark changes nothing.
  Relist(oldFolder);
  Relist(folder);
  return true;
}

}  // namespace cartrix::host
