#include "host/names/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

TEST(WideText, TextForStrictReadersKeepsUtf8SequencesAndReadsOtherBytesAsWindows1252) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Qeynos Harbor", "Qeynos Harbor"},
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},                              // UTF-8 kept
      {"Caf\xE9 Pier", "Caf\xC3\xA9 Pier"},                       // Windows-1252
      {"\x80\x81\x9F", "\xE2\x82\xAC\xC2\x81\xC5\xB8"},          // its high bytes
      {"\xC3\xA9 and \xE9", "\xC3\xA9 and \xC3\xA9"},            // both in one name
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},                     // a cut sequence
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},          // a lone surrogate
      {"\xF0\x9F\x97\xBA", "\xF0\x9F\x97\xBA"},                  // beyond the first plane
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Utf8FromBytes(bytes), text) << bytes;
  }
}

TEST(WideText, TextForStrictReadersIsAlwaysUtf8AndKeepsUtf8Unchanged) {
  // Every byte string of up to three bytes over a set of telling bytes.
  const std::string telling = std::string("a\x00\x7F\x80\x81\x9F\xA0\xBF\xC0\xC2\xDF\xE0\xED", 13) +
                              "\xEF\xF0\xF4\xF5\xFF";
  std::vector<std::string> inputs = {""};
  for (int length = 0; length < 3; ++length) {
    const std::size_t before = inputs.size();
    for (std::size_t i = 0; i < before; ++i) {
      for (const char byte : telling) inputs.push_back(inputs[i] + byte);
    }
  }
  for (const std::string& bytes : inputs) {
    const std::string text = Utf8FromBytes(bytes);
    // Valid UTF-8 without surrogates: what WideFromBytes reads as UTF-8 and
    // BytesFromWide gives back the same.
    ASSERT_TRUE(IsUtf8(text)) << bytes;
    ASSERT_EQ(BytesFromWide(WideFromBytes(text)), text) << bytes;
    ASSERT_EQ(text.find("\xED\xA0"), std::string::npos);
    if (IsUtf8(bytes) && bytes.find('\xED') == std::string::npos) {
      EXPECT_EQ(text, bytes);
    }
  }
}

}  // namespace
}  // namespace cartrix::host
