// Writing the map style entries and reading back what a later run needs.
#include "map_style_xml.h"

#include "mapfile/markup_escape.h"
#include "mapfile/number_text.h"

namespace cartrix::svg {

using mapfile::AppendNumber;
using mapfile::AppendXmlEscaped;

namespace {

// The writer and the readers below share these markers. The tail includes the line break, so a
// record is recognised only when its comment ends the line with a plain newline.
constexpr std::string_view kFileLead = "<!-- cartrix-svg file: ";
constexpr std::string_view kCommentTail = " -->\n";
constexpr std::string_view kCheckLead = "<!-- cartrix-svg check: ";

// Only the value is escaped; the name must already be a valid attribute name.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendXmlEscaped(out, value);
  out += '"';
}

// The name goes in unescaped, as ReadRecordedFiles takes it back unchanged. It may contain blanks,
// but the hash may not, because the last blank separates the two.
void AppendFileRecord(std::string& out, const std::string& file, const std::string& hash) {
  out += kFileLead;
  out += file;
  out += ' ';
  out += hash;
  out += kCommentTail;
}

// Takes digits only, no sign or blank. Six digits at most keep the value to 999999, so the int
// cannot overflow. On failure value may hold a partial result: "12x" leaves 12.
bool ReadWholeNumber(std::string_view text, int& value) {
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

void WriteMapStyles(OutputSink& sink, const std::vector<MapStyleEntry>& entries,
                    const RecordedFiles& files) {
  std::string& out = sink.text();
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += kGeneratorComment;
  out += '\n';
  // The records stand before the root element, where WithRecordedFile also inserts new ones.
  for (const auto& [file, hash] : files) AppendFileRecord(out, file, hash);
  out += "<Namespace Name=\"MapStyles\">\n";
  for (const MapStyleEntry& entry : entries) {
    out += "    <ImageStyle";
    AppendAttribute(out, "Name", entry.name);
    AppendAttribute(out, "displayname", entry.displayName);
    AppendAttribute(out, "zonerect", entry.zoneRect);
    std::string number;
    // A height that is not set leaves its attribute out altogether instead of writing a zero.
    if (entry.heightMin) {
      AppendNumber(number, *entry.heightMin);
      AppendAttribute(out, "heightmin", number);
    }
    if (entry.heightMax) {
      // AppendNumber adds to the string, so without this a minimum of 10 and a maximum of 50 would
      // give "1050".
      number.clear();
      AppendNumber(number, *entry.heightMax);
      AppendAttribute(out, "heightmax", number);
    }
    out += ">\n        <ImageFrame";
    AppendAttribute(out, "Source", entry.source);
    // Left and top are always 0, so right and bottom equal the size; FindSourceRegion gets the
    // size back as their differences.
    AppendAttribute(out, "SourceRect",
                    "0,0," + std::to_string(entry.width) + "," + std::to_string(entry.height));
    out += " />\n    </ImageStyle>\n";
  }
  out += "</Namespace>\n";
}

RecordedFiles ReadRecordedFiles(std::string_view xml) {
  RecordedFiles files;
  for (std::size_t at = xml.find(kFileLead); at != std::string_view::npos;
       at = xml.find(kFileLead, at + 1)) {
    const std::size_t start = at + kFileLead.size();
    const std::size_t end = xml.find(kCommentTail, start);
    // An unfinished comment ends the reading, but the records found before it are kept.
    if (end == std::string_view::npos) break;
    const std::string_view record = xml.substr(start, end - start);
    // Splits at the last blank: "my map.dds 1a2b" gives the file "my map.dds" and the hash "1a2b".
    // If a file is recorded twice, the later record wins.
    const std::size_t blank = record.rfind(' ');
    if (blank == std::string_view::npos) continue;
    files[std::string(record.substr(0, blank))] = std::string(record.substr(blank + 1));
  }
  return files;
}

std::string WithRecordedFile(std::string_view xml, const std::string& file,
                             const std::string& hash) {
  // Cuts the text from the last check comment on, since a check made before the change no longer
  // belongs to it. The result carries none, whichever way the function returns.
  const std::size_t check = xml.rfind(kCheckLead);
  if (check != std::string_view::npos) xml = xml.substr(0, check);
  std::string record;
  AppendFileRecord(record, file, hash);
  std::string text(xml);
  // The blank after the name keeps "map.dds" from matching the record of "map.dds2".
  const std::string lead = std::string(kFileLead) + file + " ";
  const std::size_t old = text.find(lead);
  if (old != std::string::npos) {
    const std::size_t end = text.find(kCommentTail, old);
    // The replaced range runs from the old record's lead through its line break, so the new record
    // takes over exactly its line and the order of records stays.
    text.replace(old, end + kCommentTail.size() - old, record);
    return text;
  }
  // A new record goes after the generator comment, before the namespace.
  const std::size_t root = text.find("<Namespace");
  // Lands directly before the root and so after the records already there; text without a root
  // gets the record at its end.
  text.insert(root == std::string::npos ? text.size() : root, record);
  return text;
}

std::optional<RegionSize> FindSourceRegion(std::string_view xml, std::string_view source) {
  // Escaped as WriteMapStyles escapes it, so that names with markup characters match. The quote
  // right after the equals sign keeps "SourceRect" from matching. Only the first entry with this
  // source is looked at.
  std::string attribute = "Source=\"";
  AppendXmlEscaped(attribute, source);
  attribute += '"';
  const std::size_t at = xml.find(attribute);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t elementEnd = xml.find('>', at);
  const std::size_t rect = xml.find("SourceRect=\"", at);
  // The rectangle must follow Source within the same element; otherwise one belonging to a later
  // entry would be taken.
  if (rect == std::string_view::npos || rect > elementEnd) return std::nullopt;
  const std::size_t start = rect + 12;
  const std::size_t end = xml.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  // "left,top,right,bottom", blanks allowed around the numbers.
  int values[4] = {};
  std::string_view rest = xml.substr(start, end - start);
  for (int i = 0; i < 4; ++i) {
    // The last field takes all that remains, so a fifth number leaves a comma in it and
    // ReadWholeNumber refuses it; too few numbers fail for want of a comma.
    const std::size_t comma = i < 3 ? rest.find(',') : rest.size();
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view field = rest.substr(0, comma);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    if (!ReadWholeNumber(field, values[i])) return std::nullopt;
    rest = i < 3 ? rest.substr(comma + 1) : std::string_view();
  }
  // Refuses empty or reversed rectangles, so a returned size is at least 1 x 1. "16,8,528,264"
  // gives 512 x 256.
  if (values[2] <= values[0] || values[3] <= values[1]) return std::nullopt;
  return RegionSize{values[2] - values[0], values[3] - values[1]};
}

}  // namespace cartrix::svg
