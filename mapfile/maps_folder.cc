// Listing of a maps folder.
#include "mapfile/maps_folder.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace cartrix::mapfile {

namespace fs = std::filesystem;

// Lists a folder by testing each name's last four characters first and asking for the file type
// only when they match, then sorts the paths so that the result does not hang on the order the
// directory gives them in.
bool HasMapFileName(const fs::path& name) {
  const std::u8string text = name.filename().u8string();
  if (text.size() < 5) return false;  // a name before the extension
  const std::u8string_view tail = std::u8string_view(text).substr(text.size() - 4);
  auto lower = [](char8_t c) { return c >= u8'A' && c <= u8'Z' ? c - u8'A' + u8'a' : c; };
  return tail[0] == u8'.' && lower(tail[1]) == u8't' && lower(tail[2]) == u8'x' &&
         lower(tail[3]) == u8't';
}

std::optional<std::vector<fs::path>> ListMapFiles(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::vector<fs::path> files;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    if (HasMapFileName(it->path()) && it->is_regular_file(error)) files.push_back(it->path());
  }
  // A failed increment turns the iterator into the end iterator, which stops the loop, so its
  // error has to be looked at again here.
  if (error) return std::nullopt;
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace cartrix::mapfile
