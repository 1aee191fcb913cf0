// The index page's HTML.
#include "index_page.h"

#include <algorithm>
#include <string_view>

#include "mapfile/markup_escape.h"
#include "mapfile/text_encoding.h"

namespace cartrix::svg {

using mapfile::AppendAsUtf8;
using mapfile::AppendUrlEscaped;
using mapfile::AppendXmlEscaped;

namespace {

// Changes only the ASCII letters, independent of any locale; bytes of other characters stay as
// they are, so names in any encoding can be folded.
std::string FoldCase(std::string_view bytes) {
  std::string folded(bytes);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The plural is a bare "s" for every count but 1: 0 gives "0 zones", 1 gives "1 zone". Pass only
// words that form their plural that way.
std::string Count(std::uint64_t count, std::string_view thing) {
  std::string text = std::to_string(count) + " " + std::string(thing);
  if (count != 1) text += 's';
  return text;
}

// Converts before escaping, so that the markup escaping works on UTF-8, the charset kHead
// declares.
void AppendText(std::string& out, std::string_view bytes) {
  std::string utf8;
  AppendAsUtf8(utf8, bytes);
  AppendXmlEscaped(out, utf8);
}

// Leaves body open; WriteIndexPage closes it after the last section.
constexpr std::string_view kHead =
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\"/>\n"
    "<title>Maps</title>\n"
    "<style>\n"
    "body { font-family: sans-serif; margin: 1em 2em; background: #f6f4ee; }\n"
    "section { display: inline-block; vertical-align: top; margin: 0 1.5em 1.5em 0; }\n"
    "h2 { font-size: 1.1em; margin: 0 0 0.2em 0; }\n"
    "p { margin: 0 0 0.4em 0; color: #555555; }\n"
    "img { width: 24em; max-width: 90vw; height: auto; border: 1px solid #bbbbbb; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>Maps</h1>\n";

}  // namespace

void WriteIndexPage(std::vector<IndexEntry> entries, OutputSink& sink) {
  std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    const std::string foldedA = FoldCase(a.zoneBytes);
    const std::string foldedB = FoldCase(b.zoneBytes);
    // Names that differ only in case fall back to byte order, so "Foo" comes before "foo" whatever
    // order the entries arrived in.
    return foldedA != foldedB ? foldedA < foldedB : a.zoneBytes < b.zoneBytes;
  });
  // This reference stays in use across the Commit calls below, so the sink has to keep handing out
  // the same string.
  std::string& out = sink.text();
  out += "<!DOCTYPE html>\n";
  out += kGeneratorComment;
  out += '\n';
  out += kHead;
  out += "<p>" + Count(entries.size(), "zone") + "</p>\n";
  for (const IndexEntry& entry : entries) {
    std::string url;
    // Two layers: the file name's own bytes are escaped for the URL first, then the URL for the
    // attribute. The name is not converted to UTF-8, since the link must name the file's actual
    // bytes.
    AppendUrlEscaped(url, entry.pictureBytes);
    std::string href;
    AppendXmlEscaped(href, url);
    out += "<section>\n<h2>";
    AppendText(out, entry.zoneBytes);
    out += "</h2>\n<p>" + Count(entry.segments, "segment") + ", " + Count(entry.labels, "label") +
           "</p>\n<a href=\"" + href + "\"><img src=\"" + href + "\" alt=\"Map of ";
    AppendText(out, entry.zoneBytes);
    out += "\"/></a>\n</section>\n";
    // Commits section by section; the closing tags added after the loop are left in the sink's
    // text for the caller to commit.
    sink.Commit();
  }
  out += "</body>\n</html>\n";
}

}  // namespace cartrix::svg
