// The drive view over a long-name volume: the DOS names of its entries (the
// alias rules of names/dos_names.h over each folder's listing, never the
// file system's own short names), the resolution of a DOS or long name to the
// real path of its entry, the short path of an existing entry and the rename
// to a long name. Aliases stay inside the view: the volume only ever sees
// real names.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/names/dos_names.h"
#include "host/names/volume.h"
#include "host/platform.h"

namespace cartrix::host {

class DriveView {
 public:
  // workingFolder: the real path of the working directory ("Z:\tmp\maps",
  // "\\server\share\maps"); relative names are taken from it for the whole
  // life of the view.
  DriveView(Volume& volume, std::string workingFolder);

  // The working directory's drive letter (upper case; 'C' for a share), and
  // the DOS form of a drive's current directory without drive, leading or
  // trailing "\" (the working directory for its own drive); nothing when the
  // drive does not exist.
  char CurrentDrive() const { return drive_; }
  std::optional<std::string> CurrentDirectory(char drive);

  // An absolute DOS name as the name shaping makes it ("Z:\MAPS\FOREST~1.TXT";
  // a share comes after the drive: "Z:\\SERVER\SHARE\LOG.TXT") resolved to
  // the real path of its entry. A missing last component keeps its own
  // spelling, for a file to be made. A folder on the way that does not
  // exist: kPathNotFound.
  struct Resolved {
    std::string path;  // real path
    std::string folder;
    bool exists = false;
    bool isFolder = false;
  };
  HostError Resolve(std::string_view dosName, Resolved* resolved);

  // The real path that an absolute DOS name's file most likely has, found
  // without asking the file system for the file's spelling: its folders as
  // Resolve finds them, and the last component as it stands (ownName) or, for
  // an alias, the name of the entry that the folder's table, up to date,
  // gives it (a file made later under the alias text as its own name does
  // not take it over, as Resolve finds too). Whoever opens
  // the path must check that the file opened bears the last name exactly
  // (the file system may have found it in another letter case, or by a short
  // name of its own) and use Resolve otherwise. A file system that finds
  // nothing under an own name holds no entry the DOS name designates.
  // Nothing for a name that is no file's, or when the view cannot tell.
  struct Guess {
    std::string path;    // real path
    std::string folder;  // real path of its folder
    std::string leaf;    // the last name, as the file must bear it
    bool ownName = false;
  };
  std::optional<Guess> GuessPath(std::string_view dosName);

  // The absolute DOS path of an existing entry given by a long or short
  // name: relative, drive-relative ("D:x"), rooted ("\x"), absolute
  // ("D:\x") or on a share ("\\server\share\x"); letter case not minded.
  std::optional<std::string> ShortPath(std::string_view name);

  // Gives the entry oldName (found as ShortPath finds it) the name newName,
  // in its own letter case. Refused (false, nothing changed) when newName's
  // folder is missing, its last component is empty, "." or "..", or it
  // names an entry already there under any letter case or alias (only the
  // entry itself may take another letter case of its own name).
  bool RenameLong(std::string_view oldName, std::string_view newName);

  // Tells that the view's run made an entry in folder.
  void Added(const std::string& folder) { Relist(folder); }

 private:
  struct Step {
    std::string name;     // real
    std::string dosName;  // DOS form
    bool folder = true;
  };
  // An entry found: its real path, its folder and the steps from the root.
  struct Located {
    std::string root;  // "Z:" or "\\server\share"
    std::string rootDos;
    std::vector<Step> steps;
    std::string Path(std::size_t count) const;
    std::string Path() const { return Path(steps.size()); }
  };
  // The folders of an absolute DOS name, the working directory's from what
  // the view holds; the last component (empty for a folder's name).
  HostError LocateFolder(std::string_view dosName, Located* located, std::string_view* leaf);
  // Splits a name into its root and the components after it; false when
  // the name has no root it can reach.
  bool Start(std::string_view name, Located* located, std::string_view* rest);
  std::optional<Located> Locate(std::string_view name);
  // The entry of folder that component designates, by its long name, else
  // by its upper-case form or DOS name in the folder's table.
  std::optional<Volume::Entry> Find(const std::string& folder, std::string_view component);
  // The entry of folder that the file system holds (as it tells by a
  // probe) under the very name the folder's table, up to date with the
  // run's own changes, lists for component (the component itself, or the
  // entry an alias stands for): the file system finds a name in its own
  // spelling before any other. Nothing when the view cannot tell so.
  std::optional<Volume::Entry> KnownEntry(const std::string& folder, std::string_view component);
  // The entry the volume finds under name, when that is its long name.
  std::optional<Volume::Entry> LongNameEntry(const std::string& folder, std::string_view name);
  std::string DosNameIn(const std::string& folder, const std::string& name);
  // The folder's table, made from its first listing and brought up to date,
  // never rebuilt, by later ones (so that an entry keeps its alias for the
  // run): listed again when fresh is set or when the run changed the folder.
  // Sets listed when it listed the folder.
  const DosNameTable* TableOf(const std::string& folder, bool fresh, bool* listed);
  void Relist(const std::string& folder);
  // The steps of a real folder path below its root.
  bool StepsOf(const std::string& path, Located* located);

  Volume& volume_;
  char drive_ = 'C';
  std::optional<Located> working_;
  struct Kept {
    std::unique_ptr<DosNameTable> table;
    bool stale = false;
  };
  std::map<std::string, Kept> tables_;  // by upper-case folder path, for the run
};

}  // namespace cartrix::host
