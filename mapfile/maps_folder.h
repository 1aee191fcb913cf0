// The map files of a maps folder.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace cartrix::mapfile {

// The regular files of folder whose names end in ".txt" in any letter case,
// sorted by name; nothing when the folder cannot be listed.
std::optional<std::vector<std::filesystem::path>> ListMapFiles(const std::filesystem::path& folder);

// True when name ends in ".txt" in any letter case.
bool HasMapFileName(const std::filesystem::path& name);

}  // namespace cartrix::mapfile
