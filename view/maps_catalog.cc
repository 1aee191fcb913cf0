// Listing and lookups of the served folder, and the record counts.
#include "maps_catalog.h"

#include <algorithm>
#include <system_error>

#include "mapfile/map_record.h"
#include "mapfile/maps_folder.h"
#include "shared_file.h"

namespace cartrix::view {

namespace fs = std::filesystem;

namespace {

// Finds files by listing the folder afresh and comparing names, and keeps running record counts
// for map files. The listing of regular files feeds both lookups: the exact one goes through the
// filtered and sorted map files, the one that ignores case through the whole listing.
// MapCounts::Look remembers a position and totals under each file name, and moves them forward
// together once a reading has succeeded.
std::string Bytes(const fs::path& path) {
  const std::u8string text = path.filename().u8string();
  return std::string(text.begin(), text.end());
}

// Bytes outside A to Z pass unchanged, so the parts of a multibyte UTF-8 character stay intact and
// the locale plays no part.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldCase(std::string_view bytes) {
  std::string folded(bytes);
  for (char& c : folded) c = Lower(c);
  return folded;
}

// Every regular file of folder that is no symbolic link.
std::optional<std::vector<CatalogEntry>> ListRegularFiles(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::vector<CatalogEntry> files;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    // The status is that of the link itself, so a link to a regular file is dropped too. An entry
    // whose status cannot be read is left out without failing the listing.
    const fs::file_status status = it->symlink_status(error);
    if (error || !fs::is_regular_file(status)) continue;
    files.push_back({Bytes(it->path()), it->path()});
  }
  return files;
}

}  // namespace

std::optional<std::vector<CatalogEntry>> ListMapFiles(const fs::path& folder) {
  auto files = ListRegularFiles(folder);
  if (!files) return std::nullopt;
  std::erase_if(*files, [](const CatalogEntry& entry) {
    return !mapfile::HasMapFileName(entry.path.filename());
  });
  std::sort(files->begin(), files->end(), [](const CatalogEntry& a, const CatalogEntry& b) {
    const std::string foldedA = FoldCase(a.nameBytes);
    const std::string foldedB = FoldCase(b.nameBytes);
    // Names that differ only in case fold to the same text; the raw bytes then decide, so
    // "Pier.txt" comes before "pier.txt" whatever order the folder gives.
    return foldedA != foldedB ? foldedA < foldedB : a.nameBytes < b.nameBytes;
  });
  return files;
}

std::optional<fs::path> FindMapFile(const fs::path& folder, std::string_view nameBytes) {
  const auto files = ListMapFiles(folder);
  if (!files) return std::nullopt;
  for (const CatalogEntry& entry : *files) {
    if (entry.nameBytes == nameBytes) return entry.path;
  }
  return std::nullopt;
}

std::optional<fs::path> FindFileIgnoringCase(const fs::path& folder, std::string_view nameBytes) {
  const auto files = ListRegularFiles(folder);
  if (!files) return std::nullopt;
  std::optional<fs::path> found;
  const std::string folded = FoldCase(nameBytes);
  for (const CatalogEntry& entry : *files) {
    if (entry.nameBytes == nameBytes) return entry.path;
    // The first match by folded name is kept while the search goes on, since an exact match may
    // still follow.
    if (!found && FoldCase(entry.nameBytes) == folded) found = entry.path;
  }
  return found;
}

bool MapCounts::Look(const CatalogEntry& entry, Counts& counts) {
  const auto file = SharedFile::Open(entry.path);
  if (!file) return false;
  // Held through the reading, so that two calls cannot start from the same position and add the
  // same lines twice.
  std::lock_guard<std::mutex> lock(mutex_);
  Known& known = known_[entry.nameBytes];
  ReadPlan plan;
  if (!PlanReading(*file, file->Size(), known.position, plan)) return false;
  // New lines add to the known totals: 40 segments and 3 more give 43. After a restart the count
  // begins at zero.
  Counts next = plan.restart ? Counts() : known.counts;
  mapfile::MapRecord record;
  const bool read =
      ForEachLineBetween(*file, plan.from, plan.next.end, [&](std::string_view line) {
        if (!mapfile::ParseMapRecord(line, record)) return;
        ++(record.kind == mapfile::MapRecord::Kind::kSegment ? next.segments : next.labels);
      });
  // Leaving before known is changed lets the next call read the same range again from the same
  // totals.
  if (!read) return false;
  // The size is where the counted lines end, which need not be the file's full size.
  next.size = plan.next.end;
  next.identity = plan.next.identity;
  known.position = plan.next;
  known.counts = next;
  counts = next;
  return true;
}

}  // namespace cartrix::view
