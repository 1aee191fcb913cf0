#include "host/names/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace cartrix::host {
namespace {

struct Case {
  std::string bytes;
  std::u16string wide;
};

TEST(WideText, BytesBecomeUtf16AsUtf8WhenValidElseAsWindows1252) {
  const Case cases[] = {
      {"", u""},
      {"Forest Ruins 4.txt", u"Forest Ruins 4.txt"},
      {"Zo\xC3\xAB", u"Zo\u00EB"},                        // UTF-8
      {"Caf\xE9 Pier", u"Caf\u00E9 Pier"},                // Windows-1252
      {"\x80\x81\x9F\xFF", u"\u20AC\u0081\u0178\u00FF"},  // the code page's high bytes
      {"\xE2\x82\xAC", u"\u20AC"},                        // the euro sign in UTF-8
      {"\xE2\x82", u"\u00E2\u201A"},                      // a cut sequence is no UTF-8
      {"\xC0\xAF", u"\u00C0\u00AF"},                      // an overlong form neither
      {"\xF0\x9F\x97\xBA", u"\U0001F5FA"},                // beyond the first plane
      {"\xED\xA0\x80", u"\xD800"},                        // a lone surrogate, as names may hold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideFromBytes(c.bytes), c.wide) << c.bytes;
  }
}

TEST(WideText, SystemNamesComeBackAsUtf8AndReachTheSameName) {
  const std::u16string names[] = {u"Qeynos Harbor.txt", u"Caf\u00E9 Pier.txt", u"\U0001F5FA",
                                  u"\xDC00 alone", u"\u20AC\u0178"};
  for (const std::u16string& name : names) {
    const std::string bytes = BytesFromWide(name);
    EXPECT_TRUE(IsUtf8(bytes));
    EXPECT_EQ(WideFromBytes(bytes), name);
  }
  EXPECT_EQ(BytesFromWide(u"Caf\u00E9"), "Caf\xC3\xA9");
}

TEST(WideText, EachPathComponentIsReadOnItsOwn) {
  // A folder name from the system in UTF-8, a zone name from the log in
  // Windows-1252.
  EXPECT_EQ(WidePathFromBytes("C:\\Users\\Zo\xC3\xAB\\Caf\xE9 Pier.txt"),
            u"C:\\Users\\Zo\u00EB\\Caf\u00E9 Pier.txt");
  EXPECT_EQ(WidePathFromBytes("\\\\server\\share\\"), u"\\\\server\\share\\");
}

}  // namespace
}  // namespace cartrix::host
