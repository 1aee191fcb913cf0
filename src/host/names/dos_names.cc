// DOS name assignment for one directory listing.
#include "host/names/dos_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/files/file_name.h"
#include "host/text.h"

namespace cartrix::host {
namespace {

// "NAME0001.EXT": no longer name is a short name.
constexpr std::size_t kLongestShortName = 12;

// Bytes an alias may not hold: those the name shaping rejects, "\" and ".".
bool NotInAlias(char c) {
  static const std::array<bool, 256> excluded = [] {
    std::array<bool, 256> table{};
    std::string shaped;
    for (int byte = 0; byte < 256; ++byte) {
      const char b = static_cast<char>(byte);
      table[static_cast<std::size_t>(byte)] =
          b == '\\' || b == '.' || !ShapeComponent(std::string_view(&b, 1), shaped);
    }
    return table;
  }();
  return excluded[static_cast<unsigned char>(c)];
}

// The parts an alias is made of: a base of at most 6 and an extension of at
// most 3 characters.
struct AliasStem {
  std::string base;
  std::string extension;
};

AliasStem StemOf(std::string_view posixName) {
  std::string name;
  for (const char c : UpperCase(posixName)) {
    if (c != ' ') name += c;
  }
  name.erase(0, name.find_first_not_of('.'));
  const std::size_t lastDot = name.rfind('.');
  std::string base = name.substr(0, lastDot);
  std::string extension = lastDot == std::string::npos ? "" : name.substr(lastDot + 1);
  std::erase(base, '.');
  for (std::string* part : {&base, &extension}) {
    std::replace_if(part->begin(), part->end(), NotInAlias, '_');
  }
  base.resize(std::min<std::size_t>(base.size(), 6));
  extension.resize(std::min<std::size_t>(extension.size(), 3));
  return AliasStem{std::move(base), std::move(extension)};
}

// "BASE~N.EXT", the base shortened so that base, "~" and N take at most 8.
std::string AliasOf(const AliasStem& stem, std::size_t number) {
  std::string tail(1, '~');
  tail += std::to_string(number);
  const std::size_t room = tail.size() < 8 ? 8 - tail.size() : 0;
  std::string alias = stem.base.substr(0, std::min<std::size_t>(6, room));
  alias += tail;
  if (!stem.extension.empty()) {
    alias += '.';
    alias += stem.extension;
  }
  return alias;
}

}  // namespace

DosNameTable::DosNameTable(std::vector<std::string> names) { Update(std::move(names)); }

void DosNameTable::Update(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());

  // Entries that stay keep their DOS names; both lists are in byte order.
  std::vector<std::string> dosNames(names.size());
  bool removed = false;
  std::size_t j = 0;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    while (j < names.size() && names[j] < names_[i]) ++j;
    if (j < names.size() && names[j] == names_[i]) {
      dosNames[j] = std::move(dosNames_[i]);
    } else {
      removed = true;
    }
  }
  // A name given up can be any stem's lowest free alias.
  if (removed) nextNumber_.clear();
  names_ = std::move(names);
  dosNames_ = std::move(dosNames);

  firstByUpper_.clear();
  byDosName_.clear();
  firstByUpper_.reserve(names_.size());
  byDosName_.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) {
    firstByUpper_.emplace(UpperCase(names_[i]), i);
    if (!dosNames_[i].empty()) byDosName_.emplace(dosNames_[i], i);
  }
  GiveShortNames();
  GiveAliases();
}

void DosNameTable::GiveShortNames() {
  // When several new entries share an upper-case short form, the one a lookup
  // of that form finds keeps it: the entry of exactly that name, else the
  // first in byte order. A form that a kept entry holds stays with it.
  std::unordered_map<std::string, std::size_t> keeper;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // "\" separates DOS components, and a blank at the end of a path is
    // lost when the path is trimmed: no kept name holds the one or ends in
    // the other.
    if (!dosNames_[i].empty() || names_[i].size() > kLongestShortName || !IsShortName(names_[i]) ||
        names_[i].find('\\') != std::string::npos || names_[i].back() == ' ') {
      continue;
    }
    std::string upper = UpperCase(names_[i]);
    if (byDosName_.contains(upper)) continue;
    const bool exact = names_[i] == upper;
    const auto [slot, fresh] = keeper.emplace(std::move(upper), i);
    if (!fresh && exact) slot->second = i;
  }
  for (auto& [upper, index] : keeper) {
    dosNames_[index] = upper;
    byDosName_.emplace(upper, index);
  }
}

void DosNameTable::GiveAliases() {
  // Numbers handed out in byte order of the new names. While nothing is
  // given up, the smallest free number of a stem only grows, so the search
  // for it resumes where the last one for that stem ended.
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (!dosNames_[i].empty()) continue;
    const AliasStem stem = StemOf(names_[i]);
    std::size_t& number =
        nextNumber_.try_emplace(stem.base + "." + stem.extension, 1).first->second;
    std::string alias = AliasOf(stem, number);
    while (byDosName_.contains(alias)) alias = AliasOf(stem, ++number);
    byDosName_.emplace(alias, i);
    dosNames_[i] = std::move(alias);
    handedOutAlias_ = true;
  }
}

std::size_t DosNameTable::IndexOf(std::string_view posixName) const {
  const auto at = std::lower_bound(names_.begin(), names_.end(), posixName);
  if (at == names_.end() || *at != posixName) return names_.size();
  return static_cast<std::size_t>(at - names_.begin());
}

const std::string* DosNameTable::Find(std::string_view component) const {
  if (const std::size_t index = IndexOf(component); index < names_.size()) {
    return &names_[index];
  }
  const std::string upper = UpperCase(component);
  if (const auto at = firstByUpper_.find(upper); at != firstByUpper_.end()) {
    return &names_[at->second];
  }
  if (const auto at = byDosName_.find(upper); at != byDosName_.end()) {
    return &names_[at->second];
  }
  return nullptr;
}

const std::string* DosNameTable::DosNameOf(std::string_view posixName) const {
  const std::size_t index = IndexOf(posixName);
  return index < names_.size() ? &dosNames_[index] : nullptr;
}

std::string DosNameAlone(std::string_view posixName) {
  DosNameTable alone({std::string(posixName)});
  return *alone.DosNameOf(posixName);
}

}  // namespace cartrix::host
