// XML references and URL escapes.
#include "mapfile/markup_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace cartrix::mapfile {
namespace {

// Holds both escapers to exact output: one string with all five XML specials, then a table of file
// names for URLs.
TEST(AppendXmlEscaped, WritesTheFiveSpecialCharactersAsReferences) {
  std::string out;
  AppendXmlEscaped(out, "Tom & Jerry's <\"Keep\"> \xC3\xA9");
  EXPECT_EQ(out, "Tom &amp; Jerry&#39;s &lt;&quot;Keep&quot;&gt; \xC3\xA9");
}

TEST(AppendUrlEscaped, KeepsOnlyUnreservedBytes) {
  struct Case {
    std::string name;
    std::string url;
  };
  // Escaping goes by byte, without decoding: the two UTF-8 bytes C3h A9h give two escapes, and a
  // lone E9h, which is no UTF-8, still gives %E9.
  const Case cases[] = {
      {"ANTONICA.svg", "ANTONICA.svg"},
      {"Qeynos Harbor.svg", "Qeynos%20Harbor.svg"},
      {"100% #1?&x=y.svg", "100%25%20%231%3F%26x%3Dy.svg"},
      {"Stormwind' Guild Hall.svg", "Stormwind%27%20Guild%20Hall.svg"},
      {"a:b/c\\d.svg", "a%3Ab%2Fc%5Cd.svg"},
      {"Caf\xC3\xA9.svg", "Caf%C3%A9.svg"},
      {"Caf\xE9.svg", "Caf%E9.svg"},
      {"~_-.", "~_-."},
  };
  for (const Case& c : cases) {
    // A new string for each case, since the function appends.
    std::string out;
    AppendUrlEscaped(out, c.name);
    EXPECT_EQ(out, c.url) << c.name;
  }
}

}  // namespace
}  // namespace cartrix::mapfile
