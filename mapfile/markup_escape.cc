// XML and URL escaping.
#include "mapfile/markup_escape.h"

namespace cartrix::mapfile {

// Both functions go through the input once, byte by byte, and append to what out already holds, so
// a caller can build up one text from several pieces.
void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

void AppendUrlEscaped(std::string& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : name) {
    // A plain char may be signed: byte E9h would then be negative, and its shift would give an
    // index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      // High half first: a blank, 20h, becomes %20.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
}

}  // namespace cartrix::mapfile
