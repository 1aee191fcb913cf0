// Zone file names that stay in the maps folder and that every system can hold.
#include "zones/zone_file_name.h"

#include <algorithm>
#include <array>

#include "host/ending/failure.h"
#include "host/text.h"

namespace cartrix::zones {
namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool EqualsFolded(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         std::equal(text.begin(), text.end(), upper.begin(),
                    [](char a, char b) { return host::UpperByte(a) == b; });
}

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 in any letter case, alone or
// before a ".", with trailing blanks ignored: Windows opens the device for
// such a name in any folder.
bool IsDeviceName(std::string_view zone) {
  std::string_view stem = zone.substr(0, zone.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kDevices) {
    if (EqualsFolded(stem, device)) return true;
  }
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  return EqualsFolded(stem.substr(0, 3), "COM") || EqualsFolded(stem.substr(0, 3), "LPT");
}

bool IsRefused(std::string_view zone) {
  if (zone.find_first_of("/\\") != std::string_view::npos) return true;  // out of the folder
  if (std::any_of(zone.begin(), zone.end(), IsControl)) return true;
  if (zone.size() >= 2 && zone[1] == ':') return true;  // another drive's folder
  return IsDeviceName(zone);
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
