// What the drive view needs of a file system whose entries have long names
// only, named by real paths: "Z:" is the root of drive Z, "\\server\share" the
// root of a share, and "\" and a name follow for each entry below.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cartrix::host {

class Volume {
 public:
  virtual ~Volume() = default;

  struct Entry {
    std::string name;  // as the folder holds it
    bool folder = false;
  };
  // The entry of folder that the file system itself finds under name, letter
  // case not minded; nothing when there is none. A file system that keeps
  // short names of its own may find an entry by one of them: the drive view
  // takes an entry only when its long name is the name asked for.
  virtual std::optional<Entry> Lookup(const std::string& folder, std::string_view name) = 0;
  // What the file system tells of the entry it finds under name (by its
  // long name or a short name of its own, letter case not minded) when it is
  // asked more cheaply than by Lookup: that there is none, a file or a
  // folder; kUnknown where it cannot tell so (the default).
  enum class Probe { kUnknown, kNone, kFile, kFolder };
  virtual Probe ProbeName(const std::string& /*folder*/, std::string_view /*name*/) {
    return Probe::kUnknown;
  }
  // Whether two names are one, letter case not minded, as the file system
  // compares them.
  virtual bool SameName(std::string_view a, std::string_view b) = 0;
  // The entry names of folder, without "." and ".."; false when it cannot be
  // listed.
  virtual bool List(const std::string& folder, std::vector<std::string>* names) = 0;
  // Moves an entry to a new path, never replacing one; false when refused.
  virtual bool MoveNoReplace(const std::string& from, const std::string& to) = 0;
  // The real path of the current folder of a drive (its root: "D:");
  // nothing when there is no such drive.
  virtual std::optional<std::string> DriveFolder(char drive) = 0;
};

}  // namespace cartrix::host
