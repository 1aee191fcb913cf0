// The live status file read with nlohmann/json, written again as the page's
// JSON.
#include "live_status.h"

#include <nlohmann/json.hpp>

#include "record_json.h"

namespace cartrix::view {

namespace {

using Json = nlohmann::json;

// A missing or non-string member leaves value untouched, so a caller that ignores the result keeps
// what it had.
bool Text(const Json& object, const char* name, std::string& value) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return false;
  value = it->get<std::string>();
  return true;
}

// The parser stores only integers written without a minus sign as unsigned, so -1 and 1.0 are both
// refused.
bool Whole(const Json& object, const char* name, std::uint64_t& value) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_unsigned()) return false;
  value = it->get<std::uint64_t>();
  return true;
}

// Missing, null and non-numeric members all give no value, so none of them costs the caller the
// whole location.
std::optional<double> NumberOrNull(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// On false, point may already be partly filled: [1, 2, "x"] fails after two numbers are stored.
// The caller must then drop the location.
bool Location(const Json& item, LiveLocation& location) {
  if (!item.is_object()) return false;
  const auto point = item.find("point");
  if (point == item.end() || !point->is_array() || point->size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(*point)[i].is_number()) return false;
    location.point[i] = (*point)[i].get<double>();
  }
  location.time = NumberOrNull(item, "time");
  location.heading = NumberOrNull(item, "heading");
  return true;
}

void AppendOptional(std::string& out, const std::optional<double>& value) {
  out += value ? Json(*value).dump() : "null";
}

}  // namespace

bool ParseLiveStatus(std::string_view text, LiveStatus& status) {
  // Optional members that are absent below keep these fresh defaults, not values from an earlier
  // read. After a false return, status may be partly filled.
  status = LiveStatus();
  // The last argument turns exceptions off: broken text, such as a half-written file, gives a
  // discarded value, which the object check refuses.
  const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!json.is_object()) return false;
  std::uint64_t format = 0;
  if (!Whole(json, "format", format) || format != 1) return false;
  const auto following = json.find("following");
  if (following == json.end() || !following->is_boolean()) return false;
  status.following = following->get<bool>();
  if (!Whole(json, "sequence", status.sequence) || !Text(json, "zone", status.zone) ||
      !Text(json, "staging", status.staging) ||
      !Whole(json, "stagingBytes", status.stagingBytes) || !Text(json, "drawing", status.drawing)) {
    return false;
  }
  // Optional, unlike the members above: the result is ignored on purpose.
  Text(json, "log", status.log);
  // No zone file while the zone's name is one that cartrix refuses.
  const auto zoneFile = json.find("zoneFile");
  // The member itself must be there; null is accepted and leaves the field at its default.
  if (zoneFile == json.end() || !(zoneFile->is_string() || zoneFile->is_null())) return false;
  if (zoneFile->is_string()) status.zoneFile = zoneFile->get<std::string>();
  const auto colour = json.find("colour");
  if (colour != json.end() && colour->is_array() && colour->size() == 3) {
    for (std::size_t i = 0; i < 3; ++i) {
      // Each part stands alone: [10, "x", 30] sets the first and third and leaves the second at
      // its default.
      if ((*colour)[i].is_number_integer()) status.colour[i] = (*colour)[i].get<int>();
    }
  }
  const auto locations = json.find("locations");
  if (locations != json.end() && locations->is_array()) {
    for (const Json& item : *locations) {
      LiveLocation location;
      // A malformed entry is skipped without failing the parse; the others keep their order.
      if (Location(item, location)) status.locations.push_back(location);
    }
  }
  return true;
}

// Writes members without the enclosing braces, so the caller supplies those. The staging fields
// are parsed but not written here.
void AppendLiveStatusFields(std::string& out, const LiveStatus& status) {
  out += "\"sequence\":" + std::to_string(status.sequence);
  out += status.following ? ",\"following\":true" : ",\"following\":false";
  out += ",\"log\":";
  AppendJsonString(out, status.log);
  out += ",\"zone\":";
  AppendJsonString(out, status.zone);
  out += ",\"zoneFile\":";
  AppendJsonString(out, status.zoneFile);
  out += ",\"drawing\":";
  AppendJsonString(out, status.drawing);
  out += ",\"colour\":[" + std::to_string(status.colour[0]) + "," +
         std::to_string(status.colour[1]) + "," + std::to_string(status.colour[2]) + "]";
  out += ",\"locations\":[";
  bool first = true;
  for (const LiveLocation& location : status.locations) {
    if (!first) out += ',';
    first = false;
    // dump writes enough digits to read the same double back, where std::to_string would cut
    // 0.0000001 to 0.000000.
    out += "{\"point\":[" + Json(location.point[0]).dump() + "," + Json(location.point[1]).dump() +
           "," + Json(location.point[2]).dump() + "],\"time\":";
    AppendOptional(out, location.time);
    out += ",\"heading\":";
    AppendOptional(out, location.heading);
    out += '}';
  }
  out += ']';
}

}  // namespace cartrix::view
