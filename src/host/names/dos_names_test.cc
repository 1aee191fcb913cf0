// Tests of DOS name assignment and the lookup rule within one directory.
#include "host/names/dos_names.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "host/files/file_name.h"

namespace cartrix::host {
namespace {

using Listing = std::vector<std::pair<std::string, std::string>>;  // name, DOS name

std::vector<std::string> NamesOf(const Listing& listing) {
  std::vector<std::string> names;
  for (const auto& [name, dosName] : listing) names.push_back(name);
  return names;
}

TEST(DosNames, AliasesAndKeptShortNames) {
  const std::vector<Listing> listings = {
      {{"Forest Ruins 4.txt", "FOREST~1.TXT"}},
      // Numbers go in the byte order of the names, whatever order they come in.
      {{"Forest Ruins 5.txt", "FOREST~3.TXT"},
       {"Forest Ruins 4.txt", "FOREST~2.TXT"},
       {"Forest Glade.txt", "FOREST~1.TXT"}},
      // A short name that looks like an alias keeps it; the alias moves on.
      {{"Forest Ruins.txt", "FOREST~2.TXT"}, {"FOREST~1.TXT", "FOREST~1.TXT"}},
      {{"forest~1.txt", "FOREST~1.TXT"}, {"Forest Ruins.txt", "FOREST~2.TXT"}},
      // Two digits leave room for five base characters.
      {{"Forest Ruins A.txt", "FOREST~1.TXT"},
       {"Forest Ruins B.txt", "FOREST~2.TXT"},
       {"Forest Ruins C.txt", "FOREST~3.TXT"},
       {"Forest Ruins D.txt", "FOREST~4.TXT"},
       {"Forest Ruins E.txt", "FOREST~5.TXT"},
       {"Forest Ruins F.txt", "FOREST~6.TXT"},
       {"Forest Ruins G.txt", "FOREST~7.TXT"},
       {"Forest Ruins H.txt", "FOREST~8.TXT"},
       {"Forest Ruins I.txt", "FOREST~9.TXT"},
       {"Forest Ruins J.txt", "FORES~10.TXT"},
       {"Forest Ruins K.txt", "FORES~11.TXT"}},
      // Blanks, leading dots and all dots but the last go; the extension is cut.
      {{".bashrc", "BASHRC~1"},
       {"..hidden.tar.gz", "HIDDEN~1.GZ"},
       {"My Long Name.text", "MYLONG~1.TEX"},
       {"photo.jpeg", "PHOTO~1.JPE"},
       {"a.b.c.d", "ABC~1.D"},
       {".txt", "TXT~1"},
       {"...", "~1"}},
      // Bytes the shaping rejects, and "\", become "_".
      {{"a+b=c[1].txt", "A_B_C_~1.TXT"},
       {"Zone: Hall;1.log", "ZONE_H~1.LOG"},
       {"back\\slash", "BACK_S~1"},
       {"trailing ", "TRAILI~1"},
       {" ", "~1"},
       {"a\\b", "A_B~1"},
       {"tab\tname", "TAB_NA~1"},
       {"x.t*t", "X~1.T_T"}},
      // Names that already are short keep their upper-case form.
      {{"readme.txt", "README.TXT"},
       {"MAPS", "MAPS"},
       {"Notes", "NOTES"},
       {"a b.c", "A B.C"},
       {"Long Dir", "LONG DIR"},
       {"caf\xc3\xa9.txt", "CAF\xc3\xa9.TXT"},
       {"LONGNAME.XY", "LONGNAME.XY"},
       {"longnamexy", "LONGNA~1"}},
      // One upper-case form, several entries: the exact one keeps it...
      {{"maps", "MAPS~1"}, {"MAPS", "MAPS"}},
      {{"maps", "MAPS~2"}, {"Maps", "MAPS~1"}, {"MAPS", "MAPS"}},
      // ...else the first in byte order.
      {{"maps", "MAPS~1"}, {"Maps", "MAPS"}},
  };
  for (const Listing& listing : listings) {
    const DosNameTable table(NamesOf(listing));
    std::set<std::string> seen;
    for (const auto& [name, dosName] : listing) {
      const std::string* got = table.DosNameOf(name);
      ASSERT_NE(got, nullptr) << name;
      EXPECT_EQ(*got, dosName) << name;
      // Every DOS name is a short name, unique in its directory, and leads
      // back to its own entry.
      EXPECT_TRUE(IsShortName(*got)) << *got;
      EXPECT_TRUE(seen.insert(*got).second) << *got;
      const std::string* back = table.Find(*got);
      ASSERT_NE(back, nullptr) << *got;
      EXPECT_EQ(*back, name) << *got;
    }
  }
}

TEST(DosNames, ManySimilarNamesStayUnique) {
  std::vector<std::string> names;
  for (int i = 0; i < 1200; ++i) names.push_back("Forest Ruins " + std::to_string(i) + ".txt");
  const DosNameTable table(names);
  std::set<std::string> seen;
  for (const std::string& name : names) {
    const std::string dosName = *table.DosNameOf(name);
    EXPECT_TRUE(IsShortName(dosName)) << dosName;
    EXPECT_TRUE(seen.insert(dosName).second) << dosName;
    EXPECT_EQ(*table.Find(dosName), name);
  }
  // Byte order: "Forest Ruins 0.txt", "Forest Ruins 1.txt", "Forest Ruins 10.txt", ...
  EXPECT_EQ(*table.DosNameOf("Forest Ruins 10.txt"), "FOREST~3.TXT");
  EXPECT_EQ(*table.DosNameOf("Forest Ruins 999.txt"), "FOR~1200.TXT");
}

TEST(DosNames, LookupRule) {
  const DosNameTable table(
      {"maps", "MAPS", "Maps", "Forest Ruins 4.txt", "readme.TXT", "FOREST~1.TXT.bak"});
  struct Case {
    std::string component;
    const char* expected;  // nullptr: no entry
  };
  const std::vector<Case> cases = {
      {"maps", "maps"},
      {"MAPS", "MAPS"},
      {"Maps", "Maps"},
      {"mApS", "MAPS"},  // first in byte order of the equal upper-case forms
      {"MAPS~1", "Maps"},
      {"maps~2", "maps"},
      {"forest ruins 4.TXT", "Forest Ruins 4.txt"},
      {"FOREST RUINS 4.TXT", "Forest Ruins 4.txt"},
      {"FOREST~1.TXT", "Forest Ruins 4.txt"},
      {"Forest~1.txt", "Forest Ruins 4.txt"},
      {"README.TXT", "readme.TXT"},
      {"FOREST~1.TXT.BAK", "FOREST~1.TXT.bak"},
      {"MAPS~3", nullptr},
      {"Forest Ruins", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::string* found = table.Find(c.component);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.component;
    } else {
      ASSERT_NE(found, nullptr) << c.component;
      EXPECT_EQ(*found, c.expected) << c.component;
    }
  }
  // Without an exact entry, the first upper-case match in byte order.
  const DosNameTable noExact({"maps", "Maps"});
  EXPECT_EQ(*noExact.Find("MAPS"), "Maps");
}

// A table brought to later listings: every entry keeps the DOS name it was
// first given, an entry gone frees its name, and each new entry (in byte
// order) gets its short name when free, else its stem's lowest free number.
TEST(DosNames, NamesHoldThroughUpdates) {
  struct Step {
    std::vector<std::string> listing;
    Listing expected;
  };
  const std::vector<Step> steps = {
      {{"Forest Ruins 4.txt", "cartrixq.tmp"},
       {{"Forest Ruins 4.txt", "FOREST~1.TXT"}, {"cartrixq.tmp", "CARTRIXQ.TMP"}}},
      // The staging file renamed to a name that sorts first.
      {{"Forest Ruins 3.txt", "Forest Ruins 4.txt"},
       {{"Forest Ruins 3.txt", "FOREST~2.TXT"}, {"Forest Ruins 4.txt", "FOREST~1.TXT"}}},
      {{"Forest Ruins 3.txt", "Forest Ruins 4.txt", "CARTRIXQ.TMP", "Forest Glade.txt",
        "Forest Alley.txt"},
       {{"Forest Ruins 3.txt", "FOREST~2.TXT"},
        {"Forest Ruins 4.txt", "FOREST~1.TXT"},
        {"CARTRIXQ.TMP", "CARTRIXQ.TMP"},
        {"Forest Alley.txt", "FOREST~3.TXT"},
        {"Forest Glade.txt", "FOREST~4.TXT"}}},
      // A name given up is the lowest free one again.
      {{"Forest Ruins 3.txt", "Forest Glade.txt", "Forest Alley.txt", "Forest Ruins 5.txt"},
       {{"Forest Ruins 3.txt", "FOREST~2.TXT"},
        {"Forest Ruins 5.txt", "FOREST~1.TXT"},
        {"Forest Alley.txt", "FOREST~3.TXT"},
        {"Forest Glade.txt", "FOREST~4.TXT"}}},
      // A new short name that a kept entry holds as its alias gets one too;
      // a short form that a kept entry holds stays with it.
      {{"Forest Ruins 3.txt", "Forest Glade.txt", "Forest Alley.txt", "Forest Ruins 5.txt",
        "FOREST~2.TXT", "maps"},
       {{"Forest Ruins 3.txt", "FOREST~2.TXT"},
        {"FOREST~2.TXT", "FOREST~5.TXT"},
        {"maps", "MAPS"}}},
      {{"Forest Ruins 3.txt", "maps", "MAPS"},
       {{"Forest Ruins 3.txt", "FOREST~2.TXT"}, {"maps", "MAPS"}, {"MAPS", "MAPS~1"}}},
  };
  DosNameTable table(steps.front().listing);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) table.Update(steps[i].listing);
    EXPECT_EQ(table.size(), steps[i].listing.size()) << "step " << i;
    for (const auto& [name, dosName] : steps[i].expected) {
      const std::string* got = table.DosNameOf(name);
      ASSERT_NE(got, nullptr) << "step " << i << ": " << name;
      EXPECT_EQ(*got, dosName) << "step " << i << ": " << name;
    }
    std::set<std::string> seen;
    for (const std::string& name : steps[i].listing) {
      EXPECT_TRUE(seen.insert(*table.DosNameOf(name)).second) << "step " << i << ": " << name;
    }
  }
  EXPECT_EQ(table.DosNameOf("Forest Ruins 4.txt"), nullptr);
  EXPECT_TRUE(table.handedOutAlias());
  EXPECT_FALSE(DosNameTable({"README.TXT", "maps"}).handedOutAlias());
}

TEST(DosNames, NameAlone) {
  EXPECT_EQ(DosNameAlone("Forest Ruins 4.txt"), "FOREST~1.TXT");
  EXPECT_EQ(DosNameAlone("home"), "HOME");
}

}  // namespace
}  // namespace cartrix::host
