// DOS names for the entries of one directory: an entry whose upper-case form
// is already a short name keeps it, every other entry gets a generated alias
// ("FOREST~1.TXT"), unique in its directory. As on a long-name volume, where
// an alias is fixed when the entry is made, an entry keeps its DOS name while
// the table lives, and an entry that appears later gets the lowest free
// number of its stem. Any host builds the table over its own listings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cartrix::host {

class DosNameTable {
 public:
  // names: the entries of one directory, in any order, without "." and "..".
  // The first listing numbers the aliases in the byte order of the names.
  explicit DosNameTable(std::vector<std::string> names);

  // Brings the table to a later listing of the same directory: entries that
  // are gone give up their DOS names, entries that stay keep theirs, and new
  // ones (in byte order) get their short name when it is free, else the
  // lowest free alias number of their stem.
  void Update(std::vector<std::string> names);

  // The entry a name component designates: the entry of exactly that name,
  // else the first (in byte order) whose upper-case form equals the
  // component's, else the one whose DOS name does. Nothing when none does.
  const std::string* Find(std::string_view component) const;

  // The DOS name of the entry posixName; nothing when there is no such entry.
  const std::string* DosNameOf(std::string_view posixName) const;

  std::size_t size() const { return names_.size(); }

  // Whether an alias was ever given: such a table must live as long as the
  // names it gave can be in use.
  bool handedOutAlias() const { return handedOutAlias_; }

 private:
  std::size_t IndexOf(std::string_view posixName) const;
  void GiveShortNames();
  void GiveAliases();

  std::vector<std::string> names_;     // byte order
  std::vector<std::string> dosNames_;  // beside names_; empty until given
  std::unordered_map<std::string, std::size_t> firstByUpper_;
  std::unordered_map<std::string, std::size_t> byDosName_;
  // Per alias stem, a number below which every alias is taken: where the
  // search for a free one resumes.
  std::unordered_map<std::string, std::size_t> nextNumber_;
  bool handedOutAlias_ = false;
};

// The DOS name an entry would have if it stood alone in its directory: for
// entries of a directory that cannot be listed.
std::string DosNameAlone(std::string_view posixName);

}  // namespace cartrix::host
