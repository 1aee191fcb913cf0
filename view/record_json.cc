// The JSON of records and of one reading of a map file.
#include "record_json.h"

#include "mapfile/number_text.h"
#include "mapfile/text_encoding.h"

namespace cartrix::view {

using mapfile::AppendNumber;
using mapfile::MapRecord;
using mapfile::ParseMapRecord;

namespace {

// Appends map records as JSON to a string that a callback may send on while the reading is still
// under way. WriteRecordsJson reads the planned range twice, once for segments and once for
// labels, because the output groups the records by kind. Both passes take their bounds from the
// plan and so cover the same bytes. The unended last line is read separately and kept out of the
// two main arrays.
constexpr std::size_t kFlushSize = 64 * 1024;

void AppendPoint(std::string& out, const mapfile::MapPoint& point) {
  AppendNumber(out, point.x);
  out += ',';
  AppendNumber(out, point.z);
  out += ',';
  AppendNumber(out, point.height);
}

void AppendColour(std::string& out, const mapfile::Colour& colour) {
  out += std::to_string(colour.red);
  out += ',';
  out += std::to_string(colour.green);
  out += ',';
  out += std::to_string(colour.blue);
}

// One array of the records of one kind between from and end.
bool AppendArray(const SharedFile& file, std::uint64_t from, std::uint64_t end,
                 MapRecord::Kind kind, std::string& out, const std::function<void()>& flush) {
  out += '[';
  // Kept as a flag because a flush may have emptied out, whose content then cannot tell whether a
  // comma is due.
  bool first = true;
  MapRecord record;
  const bool read = ForEachLineBetween(file, from, end, [&](std::string_view line) {
    // Lines of the other kind leave before first changes, so a comma stands only between records
    // that were written.
    if (!ParseMapRecord(line, record) || record.kind != kind) return;
    if (kind == MapRecord::Kind::kSegment) {
      AppendSegmentJson(out, record, first);
    } else {
      AppendLabelJson(out, record, first);
    }
    first = false;
    // Tested after a whole record, so the text may pass 64 KiB by part of a record but is not cut
    // inside one.
    if (out.size() >= kFlushSize) flush();
  });
  out += ']';
  return read;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
  std::string text;
  // Converted before escaping, so the loop below sees UTF-8 and copies the bytes of multibyte
  // characters as they are.
  mapfile::AppendAsUtf8(text, bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '<':
      case '>':
      case '&':
        out += "\\u00";
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 15];
        break;
      default:
        // Without the cast, a signed char would make bytes from 0x80 up negative and thus less
        // than 0x20, and they would be escaped one by one.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[static_cast<unsigned char>(c) >> 4];
          out += kHex[static_cast<unsigned char>(c) & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// A segment gets no brackets of its own, unlike a label, so a reader finds it by counting numbers
// and the fields must keep their number and order.
void AppendSegmentJson(std::string& out, const MapRecord& record, bool first) {
  if (!first) out += ',';
  AppendPoint(out, record.from);
  out += ',';
  AppendPoint(out, record.to);
  out += ',';
  AppendColour(out, record.colour);
}

void AppendLabelJson(std::string& out, const MapRecord& record, bool first) {
  if (!first) out += ',';
  out += '[';
  AppendPoint(out, record.from);
  out += ',';
  AppendColour(out, record.colour);
  out += ',';
  out += std::to_string(record.size);
  out += ',';
  AppendJsonString(out, record.label);
  out += ']';
}

bool WriteRecordsJson(const SharedFile& file, const ReadPlan& plan, std::string& out,
                      const std::function<void()>& flush) {
  out += "{\"identity\":";
  AppendJsonString(out, plan.next.identity);
  out += ",\"end\":" + std::to_string(plan.next.end) + ",\"head\":";
  AppendJsonString(out, plan.next.head);
  out += plan.restart ? ",\"restart\":true" : ",\"restart\":false";
  out += ",\"segments\":";
  // On failure the object stays unfinished, and parts of it may already have been flushed, so the
  // caller cannot take it as complete.
  if (!AppendArray(file, plan.from, plan.next.end, MapRecord::Kind::kSegment, out, flush)) {
    return false;
  }
  out += ",\"labels\":";
  if (!AppendArray(file, plan.from, plan.next.end, MapRecord::Kind::kLabel, out, flush)) {
    return false;
  }
  std::string line;
  if (!ReadUnendedLine(file, plan.next.end, plan.limit, line)) return false;
  MapRecord record;
  // An empty line means there is nothing unended. The record is looked at below only when parsing
  // succeeded.
  const bool parsed = !line.empty() && ParseMapRecord(line, record);
  out += ",\"unended\":{\"segments\":[";
  // One line holds one record at most, so first is always true and at least one of the two arrays
  // stays empty.
  if (parsed && record.kind == MapRecord::Kind::kSegment) AppendSegmentJson(out, record, true);
  out += "],\"labels\":[";
  if (parsed && record.kind == MapRecord::Kind::kLabel) AppendLabelJson(out, record, true);
  // Closes the labels, the unended object and the whole object. What is still in out on return is
  // left for the caller to send.
  out += "]}}";
  return true;
}

}  // namespace cartrix::view
