// The command line: GNU forms of every option and the usage errors.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cartrix::svg {
namespace {

using Args = std::vector<std::string>;

// Checks ParseCommandLine from outside: sound command lines go through Parse and are compared
// field by field, faulty ones stand in a table with the exact message each must give. Parse
// reports an unexpected message and still returns the options, since gtest's ASSERT macros cannot
// be used in a function that returns a value. The level arithmetic of the game map options is
// tested here as well. No test opens a file, so the file names are mere text.
Options Parse(const Args& args) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  EXPECT_EQ(parsed.error, "");
  return parsed.options;
}

// Pins the value of each setting that no option touched. The operands keep their order, spaces and
// capitals.
TEST(ParseCommandLine, ZoneFilesAndTheDefaults) {
  const Options options = Parse({"Qeynos Harbor.txt", "ANTONICA.TXT"});
  EXPECT_EQ(options.operands, (Args{"Qeynos Harbor.txt", "ANTONICA.TXT"}));
  EXPECT_FALSE(options.all || options.force || options.strict || options.help || options.version);
  EXPECT_FALSE(options.output.has_value());
  EXPECT_FALSE(options.render.band.has_value());
  EXPECT_TRUE(options.render.labels);
  EXPECT_FALSE(options.render.facing.flipX || options.render.facing.flipY);
  EXPECT_EQ(options.render.sizePixels, 1000);
}

// Four spellings of the same settings must give the same result, with options before and after the
// operand.
TEST(ParseCommandLine, ValuesAttachedOrSeparate) {
  // The band "-20:-5" starts with a dash on purpose: as a separate value it must not be taken for
  // an option.
  for (const Args& args :
       {Args{"-o", "out.svg", "--height", "-20:-5", "--size", "640", "a.txt"},
        Args{"-oout.svg", "--height=-20:-5", "--size=640", "a.txt"},
        Args{"--output=out.svg", "a.txt", "--height=-20:-5", "--size", "640"},
        Args{"--output", "out.svg", "--size=640", "--height", "-20:-5", "--", "a.txt"}}) {
    const Options options = Parse(args);
    EXPECT_EQ(options.operands, Args{"a.txt"});
    // Stops the test before an empty optional is dereferenced in the next line.
    ASSERT_TRUE(options.output.has_value());
    EXPECT_EQ(*options.output, "out.svg");
    ASSERT_TRUE(options.render.band.has_value());
    EXPECT_EQ(options.render.band->low, -20);
    EXPECT_EQ(options.render.band->high, -5);
    EXPECT_EQ(options.render.sizePixels, 640);
  }
}

// After "--", even "--all" is an operand, so options.all must stay false although the text occurs.
TEST(ParseCommandLine, FlagsAndTheEndOfOptions) {
  const Options options =
      Parse({"--force", "--strict", "--no-labels", "--flip-x", "--flip-y", "--", "--all", "-"});
  EXPECT_TRUE(options.force && options.strict && options.render.facing.flipX &&
              options.render.facing.flipY);
  EXPECT_FALSE(options.render.labels);
  EXPECT_FALSE(options.all);
  EXPECT_EQ(options.operands, (Args{"--all", "-"}));
}

// Both bounds belong to the band. 1.5, -0.5 and 12 are exact in binary, so the comparisons at the
// edges do not hang on rounding.
TEST(ParseCommandLine, HeightBandsWithDecimalsAndEqualBounds) {
  const Options options = Parse({"--height=1.5:1.5", "a.txt"});
  ASSERT_TRUE(options.render.band.has_value());
  EXPECT_TRUE(options.render.band->Holds(1.5));
  EXPECT_FALSE(options.render.band->Holds(1.50001));
  const Options wide = Parse({"--height", "-0.5:12", "a.txt"});
  EXPECT_TRUE(wide.render.band->Holds(-0.5) && wide.render.band->Holds(12));
  EXPECT_FALSE(wide.render.band->Holds(-0.6) || wide.render.band->Holds(12.1));
}

// Without a folder the parser itself puts "." in the operands, so its callers find one there
// either way.
TEST(ParseCommandLine, AllTakesOneFolderOrTheCurrentOne) {
  EXPECT_EQ(Parse({"--all"}).operands, Args{"."});
  const Options options = Parse({"--all", "maps"});
  EXPECT_TRUE(options.all);
  EXPECT_EQ(options.operands, Args{"maps"});
}

// Neither line names a zone file; without the early return of the parser both would end in "no
// zone file given".
TEST(ParseCommandLine, HelpAndVersionNeedNoOperands) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
}

// The first half gives --eq2 alone and pins the defaults; the second sets the other options,
// except --pack, to values that differ from them.
TEST(ParseCommandLine, GameMapOptionsAndTheirDefaults) {
  const Options plain = Parse({"--eq2=exp04_dun_sebilis", "Sebilis.txt"});
  ASSERT_TRUE(plain.gameMap.has_value());
  EXPECT_EQ(plain.gameMap->name, "exp04_dun_sebilis");
  EXPECT_TRUE(plain.gameMap->levels.empty());
  EXPECT_EQ(plain.gameMap->width, 436);
  EXPECT_EQ(plain.gameMap->height, 506);
  EXPECT_EQ(plain.gameMap->format, DdsFormat::kDxt1);
  EXPECT_EQ(plain.gameMap->background, kParchment);
  EXPECT_FALSE(plain.gameMap->font || plain.gameMap->outputDir || plain.gameMap->pack);

  // The levels show the lenient number forms: 1D+1 reads as 10, which keeps the list ascending
  // after -80.5 and -54. --background=none passes here because --dds=rgba stands beside it.
  const Options given =
      Parse({"--eq2", "z", "--levels=-80.5,-54,1D+1", "--image", "1024x64", "--dds=rgba",
             "--background=none", "--font", "a font.ttf", "--output-dir=maps", "z.txt"});
  ASSERT_TRUE(given.gameMap.has_value());
  EXPECT_EQ(given.gameMap->levels, (std::vector<double>{-80.5, -54, 10}));
  EXPECT_EQ(given.gameMap->width, 1024);
  EXPECT_EQ(given.gameMap->height, 64);
  EXPECT_EQ(given.gameMap->format, DdsFormat::kRgba);
  EXPECT_FALSE(given.gameMap->background.has_value());
  EXPECT_EQ(given.gameMap->font, "a font.ttf");
  EXPECT_EQ(given.gameMap->outputDir, "maps");
  // Hex digits of either case mix freely: A0b0C0 gives the bytes a0, b0 and c0.
  EXPECT_EQ(Parse({"--eq2=z", "--background=A0b0C0", "z.txt"}).gameMap->background,
            (Colour{0xa0, 0xb0, 0xc0}));
  // --pack is sound without a zone file, where --eq2 by itself is not.
  EXPECT_EQ(Parse({"--eq2=z", "--pack=map_z_0.png"}).gameMap->pack, "map_z_0.png");
}

// Two bounds make three levels: 0 from -30 upwards, 1 from -54 to just below -30, and 2 below -54.
// A height equal to a bound goes to the higher level, which has the smaller number.
TEST(ParseCommandLine, LevelsCountFromTheTopAndABoundBelongsAbove) {
  GameMapOptions options;
  options.levels = {-54, -30};
  const std::pair<double, int> heights[] = {{100, 0}, {-30, 0},    {-30.5, 1},
                                            {-54, 1}, {-54.01, 2}, {-1e300, 2}};
  for (const auto& [height, level] : heights) EXPECT_EQ(LevelOf(options, height), level) << height;
  EXPECT_EQ(LevelCount(options), 3);
}

// Compares whole messages, so a change of wording in the parsers has to be made here too.
TEST(ParseCommandLine, UsageErrors) {
  struct Case {
    Args args;
    std::string error;
  };
  // Some rows pin which rule speaks first. "--eq2=a --all" lacks a zone file too, yet the clash
  // with --all is reported; "--size -5" takes -5 as the value and then refuses its sign. The size
  // of twenty nines would overflow an int if the digits were simply added up.
  const Case cases[] = {
      {{}, "no zone file given"},
      {{"--force"}, "no zone file given"},
      {{"--height=5:1", "a.txt"}, "--height 5:1: LOW lies above HIGH"},
      {{"--height=5", "a.txt"}, "--height wants LOW:HIGH, two numbers, not '5'"},
      {{"--height=a:b", "a.txt"}, "--height wants LOW:HIGH, two numbers, not 'a:b'"},
      {{"--height=1:2:3", "a.txt"}, "--height wants LOW:HIGH, two numbers, not '1:2:3'"},
      {{"--height=:2", "a.txt"}, "--height wants LOW:HIGH, two numbers, not ':2'"},
      {{"a.txt", "--height"}, "option '--height' wants a value"},
      {{"--size=0", "a.txt"}, "--size wants a whole number of pixels from 1 to 100000, not '0'"},
      {{"--size=12.5", "a.txt"},
       "--size wants a whole number of pixels from 1 to 100000, not '12.5'"},
      {{"--size=99999999999999999999", "a.txt"},
       "--size wants a whole number of pixels from 1 to 100000, not '99999999999999999999'"},
      {{"--size", "-5", "a.txt"},
       "--size wants a whole number of pixels from 1 to 100000, not '-5'"},
      {{"-o"}, "option '-o' wants a file name"},
      {{"-x", "a.txt"}, "unknown option '-x'"},
      {{"--colour", "a.txt"}, "unknown option '--colour'"},
      {{"--force=yes", "a.txt"}, "option '--force' takes no value"},
      {{"-o", "x.svg", "a.txt", "b.txt"}, "-o names the output of one zone file, and 2 are given"},
      {{"--all", "a", "b"}, "--all takes one folder"},
      {{"--all", "-o", "x.svg"}, "--all writes beside the maps: -o does not go with it"},
      {{"--eq2=a", "--levels=", "a.txt"},
       "--levels wants heights in ascending order, separated by commas (such as -54,-30), not "
       "''"},
      {{"--eq2=a", "--levels=-54,-54", "a.txt"},
       "--levels wants heights in ascending order, separated by commas (such as -54,-30), not "
       "'-54,-54'"},
      {{"--eq2=a", "--levels=1,", "a.txt"},
       "--levels wants heights in ascending order, separated by commas (such as -54,-30), not "
       "'1,'"},
      {{"--eq2=a", "--image=436", "a.txt"},
       "--image wants WIDTHxHEIGHT in pixels, each from 32 to 8192, not '436'"},
      {{"--eq2=a", "--image=8193x100", "a.txt"},
       "--image wants WIDTHxHEIGHT in pixels, each from 32 to 8192, not '8193x100'"},
      {{"--eq2=", "a.txt"}, "--eq2 wants a NAME of letters, digits and _ only, not ''"},
      {{"--eq2=a", "--font=", "a.txt"}, "option '--font' wants a value"},
      {{"--eq2=a", "--all"}, "--all does not go with --eq2: it draws one zone file"},
      {{"--eq2=a", "--size=5", "a.txt"}, "--size does not go with --eq2: --image gives the size"},
      {{"--eq2=a"}, "--eq2 wants the zone file to draw"},
      {{"--pack=x.png"}, "--pack goes with --eq2 only"},
  };
  // The arguments are joined to name the failing row, since many rows share a message.
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += " " + arg;
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << joined;
  }
}

}  // namespace
}  // namespace cartrix::svg
