// Escaping of text for XML and HTML content and attributes, and of file names
// for relative URLs.
#pragma once

#include <string>
#include <string_view>

namespace cartrix::mapfile {

// Appends UTF-8 text with &, <, > and both quotes written as references, fit
// for element content and quoted attribute values alike.
void AppendXmlEscaped(std::string& out, std::string_view text);

// Appends a file name as a relative URL path segment: every byte other than
// ASCII letters, digits and - . _ ~ is written as %XX, so that blanks, "#",
// "?", "%", "/" and non-ASCII names all reach the same file.
void AppendUrlEscaped(std::string& out, std::string_view name);

}  // namespace cartrix::mapfile
