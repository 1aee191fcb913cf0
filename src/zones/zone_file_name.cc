// Zone file names that stay in the maps folder and that every system can hold.
#include "zones/zone_file_name.h"

#include <algorithm>

#include "host/ending/failure.h"
#include "host/names/path_parts.h"
#include "host/text.h"

namespace cartrix::zones {
namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool IsRefused(std::string_view zone) {
  if (zone.find_first_of("/\\") != std::string_view::npos) return true;  // out of the folder
  if (std::any_of(zone.begin(), zone.end(), IsControl)) return true;
  if (zone.size() >= 2 && zone[1] == ':') return true;  // another drive's folder
  return host::IsDeviceName(zone);
}

}  // namespace

std::string ZoneFileName(std::string_view zone) {
  if (IsRefused(zone)) host::Fail(host::kBadFileName);
  if (zone.size() <= 8) return std::string(zone) + ".txt";
  std::string name(zone);
  std::replace_if(
      name.begin(), name.end(),
      [](char c) { return std::string_view(":<>\"|?*").find(c) != std::string_view::npos; }, '_');
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) host::Fail(host::kBadFileName);
  return name + ".txt";
}

}  // namespace cartrix::zones
