// Label bytes to UTF-8: valid UTF-8 kept, the rest read as Windows-1252,
// controls dropped.
#include "mapfile/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace cartrix::mapfile {
namespace {

struct Case {
  std::string bytes;
  std::string utf8;
};

TEST(AppendAsUtf8, KeepsUtf8AndReadsOtherBytesAsWindows1252) {
  const Case cases[] = {
      {"Harbor Bank", "Harbor Bank"},
      {"Caf\xC3\xA9 Pier", "Caf\xC3\xA9 Pier"},                  // UTF-8 stays
      {"Caf\xE9 Pier", "Caf\xC3\xA9 Pier"},                      // Windows-1252 e acute
      {"\x80 \x99 \x9F", "\xE2\x82\xAC \xE2\x84\xA2 \xC5\xB8"},  // euro, trade mark, Y diaeresis
      {"\xFF", "\xC3\xBF"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // the euro sign in UTF-8
      {"\xF0\x9F\x97\xBA map", "\xF0\x9F\x97\xBA map"},
      // Broken sequences: each byte on its own, as Windows-1252.
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
      {"\xC3", "\xC3\x83"},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // overlong
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate
      {"\xF4\x90\x80\x80",
       "\xC3\xB4\xE2\x82\xAC\xE2\x82\xAC"},  // beyond U+10FFFF; 90h is undefined
      // Controls go, in any of their forms.
      {"a\tb\x01"
       "c\x7F"
       "d",
       "abcd"},
      {"x\xC2\x85y", "xy"},              // C1 control in UTF-8
      {"x\x81\x8D\x8F\x90\x9Dy", "xy"},  // bytes Windows-1252 leaves undefined
      {"\xEF\xBF\xBE", ""},              // U+FFFE is no XML character
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out = ">";
    AppendAsUtf8(out, c.bytes);
    EXPECT_EQ(out, ">" + c.utf8) << c.bytes;
  }
}

}  // namespace
}  // namespace cartrix::mapfile
