// Tests of file name shaping: drive and directory, "." and "..", the 8.3
// cut, rejected characters and the failures 52, 64 and 68.
#include "host/files/file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "host/ending/failure.h"
#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"

namespace cartrix::host {
namespace {

int ShapingFailure(std::string_view name, Platform& platform) {
  return FailureOf([&] { ShapeFileName(name, platform); });
}

class ShapeFileNameTest : public ::testing::Test {
 protected:
  ShapeFileNameTest() { fake.currentDirectories['D'] = "DATA\\LOGS"; }
  FakePlatform fake;  // current drive C, directory WORK; D in DATA\LOGS; no other drive
};

TEST_F(ShapeFileNameTest, ShapesNames) {
  const struct {
    std::string name;
    std::string shaped;
  } kCases[] = {
      {"cartrixq.tmp", "C:\\WORK\\CARTRIXQ.TMP"},
      {"C:\\MAPS\\FOREST~1.TXT", "C:\\MAPS\\FOREST~1.TXT"},
      {"Unknown0.txt", "C:\\WORK\\UNKNOWN0.TXT"},
      {"LONGNAMEXY", "C:\\WORK\\LONGNAME.XY"},
      {"ABC.TEXT", "C:\\WORK\\ABC.TEX"},
      {"abc.textextextext", "C:\\WORK\\ABC.TEX"},
      {"abcdefghijklmnop", "C:\\WORK\\ABCDEFGH.IJKL"},
      {"ABCDEFGH.TXT", "C:\\WORK\\ABCDEFGH.TXT"},
      {"\\x.txt", "C:\\X.TXT"},
      {"c:x.txt", "C:\\WORK\\X.TXT"},
      {"d:log.txt", "D:\\DATA\\LOGS\\LOG.TXT"},
      {"d:\\log.txt", "D:\\LOG.TXT"},
      {"E:\\maps\\a.txt", "E:\\MAPS\\A.TXT"},  // absolute: no current directory needed
      {"/maps/a.txt", "C:/MAPS/A.TXT"},        // "/" stays as it is
      {"maps/a.txt", "C:\\WORK\\MAPS/A.TXT"},
      {".\\a.txt", "C:\\WORK\\A.TXT"},
      {"..\\a.txt", "C:\\A.TXT"},
      {"sub\\..\\a.txt", "C:\\WORK\\A.TXT"},
      {"C:\\WORK\\.\\SUB\\..\\..\\x", "C:\\X"},
      {"C:\\WORK\\..", "C:\\"},
      {"a b.txt", "C:\\WORK\\A B.TXT"},
      {"\xE9t\xE9.txt", "C:\\WORK\\\xE9T\xE9.TXT"},  // bytes 80h-FFh unchanged
      {"~$-_!.@#", "C:\\WORK\\~$-_!.@#"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ShapeFileName(c.name, fake), c.shaped) << c.name;
  }
}

TEST_F(ShapeFileNameTest, RelativeNameInTheRootDirectory) {
  fake.currentDirectories['C'] = "";
  EXPECT_EQ(ShapeFileName("cartrixq.tmp", fake), "C:\\CARTRIXQ.TMP");
  EXPECT_EQ(ShapingFailure("..\\x", fake), kBadFileName);
}

TEST_F(ShapeFileNameTest, RejectsNames) {
  const struct {
    std::string name;
    int failure;
  } kCases[] = {
      {"", kBadFileNameOrNumber},
      {"LONGNAMEXY.TXT", kBadFileName},  // the 9th character started the extension
      {".txt", kBadFileName},
      {"St. Ann.txt", kBadFileName},
      {"A+B.txt", kBadFileName},
      {"a.b.c", kBadFileName},
      {"Forest Ruins.txt", kBadFileName},  // "." after the 9th character
      {".abc", kBadFileName},
      {"...", kBadFileName},
      {"sub\\.x\\a.txt", kBadFileName},
      {"..\\..\\a.txt", kBadFileName},  // up from C:\WORK goes past the root
      {"\\..", kBadFileName},
      {"x:a.txt", kDeviceUnavailable},  // relative, on a drive without current directory
      {"e:", kDeviceUnavailable},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ShapingFailure(c.name, fake), c.failure) << c.name;
  }
}

TEST_F(ShapeFileNameTest, RejectsCharacters) {
  std::string rejected = "\"+,:;<=>[]|*?";
  for (int byte = 1; byte < 0x20; ++byte) rejected += static_cast<char>(byte);
  for (char c : rejected) {
    const std::string name = std::string("AB") + c + "C.TXT";
    EXPECT_EQ(ShapingFailure(name, fake), kBadFileName) << static_cast<int>(c);
  }
  EXPECT_EQ(ShapingFailure(std::string("AB\0C", 4), fake), kBadFileName);
}

TEST_F(ShapeFileNameTest, LongestName) {
  // "C:\" and fourteen components of nine characters each: 129 characters.
  std::string name = "C:\\";
  for (int i = 0; i < 14; ++i) name += "ABCDEFGH\\";
  ASSERT_EQ(name.size(), 129u);
  EXPECT_EQ(ShapeFileName(name, fake), name);
  EXPECT_EQ(ShapingFailure(name + "X", fake), kBadFileName);
  // The limit applies to the shaped name, not to what was given.
  EXPECT_EQ(ShapeFileName(name + "X\\..", fake), name);
}

TEST(IsShortNameTest, TellsShortNames) {
  const struct {
    std::string name;
    bool isShort;
  } kCases[] = {
      {"FOREST~1.TXT", true},
      {"forest~1.txt", true},
      {"A B", true},
      {"ABCDEFGH.TXT", true},
      {"Forest Ruins 4.txt", false},
      {"ABC.TEXT", false},
      {"A+B", false},
      {".", false},
      {"..", false},
      {"", false},
      {".profile", false},
      {"A.B.C", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsShortName(c.name), c.isShort) << c.name;
  }
}

}  // namespace
}  // namespace cartrix::host
