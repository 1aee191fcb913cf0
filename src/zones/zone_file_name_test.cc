// Zone file names: the names refused at the commit and the portable form of
// long names.
#include "zones/zone_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "host/testing/failure_of.h"

namespace cartrix::zones {
namespace {

using host::FailureOf;

struct NameCase {
  std::string zone;
  std::string file;  // empty: refused with 64
};

TEST(ZoneFileNameTest, GivesThePortableNameOrRefusesTheZone) {
  const NameCase cases[] = {
      // Short names go to the file services' shaping unchanged.
      {"Qeynos", "Qeynos.txt"},
      {"Ab:C", "Ab:C.txt"},
      {"Pillars.", "Pillars..txt"},
      {"", ".txt"},
      // Long names: each of the seven characters becomes "_".
      {"Sanctum: Lost Halls", "Sanctum_ Lost Halls.txt"},
      {"Less < Than Here", "Less _ Than Here.txt"},
      {"More > Than Here", "More _ Than Here.txt"},
      {"The \"Quoted\" Hall", "The _Quoted_ Hall.txt"},
      {"Pipe | Dreams", "Pipe _ Dreams.txt"},
      {"Where? Nowhere", "Where_ Nowhere.txt"},
      {"Star * Field", "Star _ Field.txt"},
      {"St. Ann's Rest", "St. Ann's Rest.txt"},
      // Trailing periods and blanks are left out, inner ones stay.
      {"Pillars of Flame.", "Pillars of Flame.txt"},
      {"Pillars of Flame . .", "Pillars of Flame.txt"},
      {"Ends in a mark?", "Ends in a mark_.txt"},
      {".........", ""},
      // Out of the folder, another drive, control bytes: any length.
      {"../x", ""},
      {"..\\Forest Ruins", ""},
      {"D:Keep", ""},
      {"D:Keep of the Lost", ""},
      {"a:", ""},
      {std::string("Bell\a"), ""},
      {std::string("Escape \x1B[31m Hall"), ""},
      {std::string("Tab\tHall"), ""},
      {std::string("T\t"), ""},
      {std::string("Line\nFeed Hall"), ""},
      {std::string("Del\x7F"), ""},
      {std::string("Delete\x7FHall of Rest"), ""},
      {std::string("\x1F"), ""},
      {std::string("High \x80\xFF Hall"), "High \x80\xFF Hall.txt"},
      // Device names in any case, alone or before a ".", trailing blanks
      // ignored.
      {"CON", ""},
      {"con", ""},
      {"Prn", ""},
      {"aux", ""},
      {"NUL", ""},
      {"Aux.Keep", ""},
      {"Nul.Keep of the Void", ""},
      {"CON .x", ""},
      {"COM1", ""},
      {"com9.Harbor Lights", ""},
      {"LPT1", ""},
      {"lpt9", ""},
      {"COM0", "COM0.txt"},
      {"LPT10", "LPT10.txt"},
      {"CONSOLE", "CONSOLE.txt"},
      {"Auxiliary Keep", "Auxiliary Keep.txt"},
      {"Con Keep", "Con Keep.txt"},
      {"X.CON", "X.CON.txt"},
  };
  for (const NameCase& c : cases) {
    std::string file;
    const int failure = FailureOf([&] { file = ZoneFileName(c.zone); });
    if (c.file.empty()) {
      EXPECT_EQ(failure, 64) << c.zone;
    } else {
      EXPECT_EQ(failure, 0) << c.zone;
      EXPECT_EQ(file, c.file) << c.zone;
    }
  }
}

// Every byte below 20h and 7Fh is refused in a short and in a long name, and
// every other byte that the portable form keeps is kept.
TEST(ZoneFileNameTest, RefusesEveryControlByte) {
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool control = byte < 0x20 || byte == 0x7F;
    for (const std::string& zone :
         {std::string("Qe") + c + "y", "Forest " + std::string(1, c) + "Ruins"}) {
      const int failure = FailureOf([&] { (void)ZoneFileName(zone); });
      if (control) {
        EXPECT_EQ(failure, 64) << "byte " << byte;
      } else if (c != '/' && c != '\\') {
        EXPECT_EQ(failure, 0) << "byte " << byte;
      }
    }
  }
}

}  // namespace
}  // namespace cartrix::zones
