// What the server answers: the page's files, the folder's list of maps, the
// records of one map, a map's small picture and the live state of the
// follow mode. Every file is found by a name looked up in the folder.
#pragma once

#include <filesystem>

#include "http_server.h"

namespace cartrix::view {

// The handler of the server of folder.
Handler MakeSite(const std::filesystem::path& folder);

}  // namespace cartrix::view
