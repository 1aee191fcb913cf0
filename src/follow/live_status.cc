// The live status as JSON text.
#include "follow/live_status.h"

#include <cmath>
#include <cstdio>

#include "host/ending/failure.h"
#include "host/files/file_name.h"
#include "host/names/wide_text.h"
#include "zones/zone_file_name.h"

namespace cartrix::follow {
namespace {

// The name is turned into UTF-8 before escaping, so multi-byte letters pass through unchanged:
// their bytes are all 0x80 or above and match neither escape branch.
void AppendString(std::string& json, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  json += '"';
  for (const char c : host::Utf8FromBytes(bytes)) {
    // Where char is signed, a byte such as 0xC3 is negative and would compare as less than 0x20,
    // so the test for controls needs the unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xF];
    } else {
      json += c;
    }
  }
  json += '"';
}

void AppendUnsigned(std::string& json, std::uint64_t value) { json += std::to_string(value); }

// A coordinate is a whole number: its digits, or the exponent form once it
// has more than 17.
void AppendWhole(std::string& json, double value) {
  char text[32];
  // JSON has no number for infinity or NaN, and printf would write a bare word that breaks the
  // whole object.
  if (!std::isfinite(value)) {
    json += "null";
    return;
  }
  if (value == 0) value = 0;  // no "-0"
  // The longest result is 24 characters (sign, 17 digits, point, e+308), which fits the buffer
  // with its terminator.
  std::snprintf(text, sizeof text, "%.17g", value);
  json += text;
}

std::string_view DrawingName(interpreter::DrawMode mode) {
  switch (mode) {
    case interpreter::DrawMode::kOutline:
      return "outline";
    case interpreter::DrawMode::kPath:
      return "path";
    case interpreter::DrawMode::kNone:
      break;
  }
  return "none";
}

void AppendLocation(std::string& json, const LocationTrail::Entry& entry) {
  // The order of a record: first, third, second.
  json += "{\"point\":[";
  AppendWhole(json, entry.point.first);
  json += ',';
  AppendWhole(json, entry.point.third);
  json += ',';
  AppendWhole(json, entry.point.second);
  json += "],\"time\":";
  // The flag decides, not the value: a reused trail entry can still hold the time of an earlier
  // location.
  if (entry.hasTime) {
    AppendUnsigned(json, entry.time);
  } else {
    json += "null";
  }
  json += ",\"heading\":";
  if (entry.heading.length > 0) {
    // The text goes in without quotes because LineHeading has already checked and trimmed it into
    // a valid JSON number.
    json += entry.heading.view();
  } else {
    json += "null";
  }
  json += '}';
}

}  // namespace

std::string LiveStatusText(const LiveStatus& status) {
  std::string json = "{\"format\":1,\"sequence\":";
  AppendUnsigned(json, status.sequence);
  json += status.following ? ",\"following\":true" : ",\"following\":false";
  json += ",\"log\":";
  AppendString(json, status.log);
  json += ",\"zone\":";
  AppendString(json, status.zone);
  json += ",\"zoneFile\":";
  if (status.zoneFile.empty()) {
    json += "null";
  } else {
    AppendString(json, status.zoneFile);
  }
  json += ",\"staging\":";
  AppendString(json, status.staging);
  json += ",\"stagingBytes\":";
  AppendUnsigned(json, status.stagingBytes);
  json += ",\"drawing\":\"";
  json += DrawingName(status.drawing);
  json += "\",\"colour\":[";
  json += std::to_string(status.colour.red.value());
  json += ',';
  json += std::to_string(status.colour.green.value());
  json += ',';
  json += std::to_string(status.colour.blue.value());
  json += "],\"locations\":[";
  // A null trail and an empty one both give an empty array.
  if (status.trail != nullptr) {
    for (std::size_t i = 0; i < status.trail->size(); ++i) {
      if (i > 0) json += ',';
      AppendLocation(json, (*status.trail)[i]);
    }
  }
  json += "]}";
  return json;
}

std::string ZoneFileShownName(std::string_view zone) {
  std::string name;
  try {
    name = zones::ZoneFileName(zone);
  } catch (const host::Failure&) {
    return "";
  }
  // The length tested is the zone's own, without the extension: "Unknown0" has 8 bytes and is
  // still shaped.
  if (zone.size() > 8) return name;
  // A short zone's file is made under the shaped name.
  std::string shaped;
  if (!host::ShapeComponent(name, shaped)) return "";
  return shaped;
}

}  // namespace cartrix::follow
