// The page's files (HTML, CSS, JavaScript), built into the program from
// view/page/.
#pragma once

#include <optional>
#include <string_view>

namespace cartrix::view {

struct PageFile {
  std::string_view contentType;
  std::string_view bytes;
};

// The file named name ("index.html"), if the page has one of that name.
std::optional<PageFile> FindPageFile(std::string_view name);

}  // namespace cartrix::view
