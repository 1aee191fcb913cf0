// DOS names for the entries of one directory: an entry whose upper-case form
// is already a short name keeps it, every other entry gets a generated alias
// ("FOREST~1.TXT"), unique in its directory and the same for the same listing.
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
  explicit DosNameTable(std::vector<std::string> names);

  // The entry a name component designates: the entry of exactly that name,
  // else the first (in byte order) whose upper-case form equals the
  // component's, else the one whose DOS name does. Nothing when none does.
  const std::string* Find(std::string_view component) const;

  // The DOS name of the entry posixName; nothing when there is no such entry.
  const std::string* DosNameOf(std::string_view posixName) const;

  std::size_t size() const { return names_.size(); }

 private:
  std::size_t IndexOf(std::string_view posixName) const;

  std::vector<std::string> names_;     // byte order
  std::vector<std::string> dosNames_;  // beside names_
  std::unordered_map<std::string, std::size_t> firstByUpper_;
  std::unordered_map<std::string, std::size_t> byDosName_;
};

// The DOS name an entry would have if it stood alone in its directory: for
// entries of a directory that cannot be listed.
std::string DosNameAlone(std::string_view posixName);

}  // namespace cartrix::host
