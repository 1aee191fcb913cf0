// The files of the served folder that the server may read: the map files
// (regular files named *.txt, no symbolic links), the staging file and the
// live status file. Requests name them; the names are looked up here, never
// joined onto a path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "record_reader.h"

namespace cartrix::view {

inline constexpr std::string_view kLiveStatusName = "CARTRIX.JSN";
inline constexpr std::string_view kStagingName = "CARTRIXQ.TMP";

struct CatalogEntry {
  std::string nameBytes;  // the file's name as the system gives it (UTF-8 on Windows)
  std::filesystem::path path;
};

// The map files of folder, sorted as the index pages sort zones (ASCII
// letters without regard to case, then byte order); nothing when the folder
// cannot be listed.
std::optional<std::vector<CatalogEntry>> ListMapFiles(const std::filesystem::path& folder);

// The map file of folder whose name is exactly nameBytes.
std::optional<std::filesystem::path> FindMapFile(const std::filesystem::path& folder,
                                                 std::string_view nameBytes);

// The regular file of folder whose name equals nameBytes without regard to
// ASCII letter case (the live status and staging files, and zone files as
// the live status names them), preferring an exact match.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& folder,
                                                          std::string_view nameBytes);

// The record counts of the map files, kept up to date by reading only what
// each file gained since the last look.
class MapCounts {
 public:
  struct Counts {
    std::uint64_t segments = 0;
    std::uint64_t labels = 0;
    std::uint64_t size = 0;
    std::string identity;
  };
  // The counts of the file; false when it cannot be read.
  bool Look(const CatalogEntry& entry, Counts& counts);

 private:
  struct Known {
    ReadPosition position;
    Counts counts;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Known> known_;
};

}  // namespace cartrix::view
