// The command line: GNU forms of every option and the usage errors.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cartrix::svg {
namespace {

using Args = std::vector<std::string>;

Options Parse(const Args& args) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  EXPECT_EQ(parsed.error, "");
  return parsed.options;
}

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

TEST(ParseCommandLine, ValuesAttachedOrSeparate) {
  for (const Args& args :
       {Args{"-o", "out.svg", "--height", "-20:-5", "--size", "640", "a.txt"},
        Args{"-oout.svg", "--height=-20:-5", "--size=640", "a.txt"},
        Args{"--output=out.svg", "a.txt", "--height=-20:-5", "--size", "640"},
        Args{"--output", "out.svg", "--size=640", "--height", "-20:-5", "--", "a.txt"}}) {
    const Options options = Parse(args);
    EXPECT_EQ(options.operands, Args{"a.txt"});
    ASSERT_TRUE(options.output.has_value());
    EXPECT_EQ(*options.output, "out.svg");
    ASSERT_TRUE(options.render.band.has_value());
    EXPECT_EQ(options.render.band->low, -20);
    EXPECT_EQ(options.render.band->high, -5);
    EXPECT_EQ(options.render.sizePixels, 640);
  }
}

TEST(ParseCommandLine, FlagsAndTheEndOfOptions) {
  const Options options =
      Parse({"--force", "--strict", "--no-labels", "--flip-x", "--flip-y", "--", "--all", "-"});
  EXPECT_TRUE(options.force && options.strict && options.render.facing.flipX &&
              options.render.facing.flipY);
  EXPECT_FALSE(options.render.labels);
  EXPECT_FALSE(options.all);
  EXPECT_EQ(options.operands, (Args{"--all", "-"}));
}

TEST(ParseCommandLine, HeightBandsWithDecimalsAndEqualBounds) {
  const Options options = Parse({"--height=1.5:1.5", "a.txt"});
  ASSERT_TRUE(options.render.band.has_value());
  EXPECT_TRUE(options.render.band->Holds(1.5));
  EXPECT_FALSE(options.render.band->Holds(1.50001));
  const Options wide = Parse({"--height", "-0.5:12", "a.txt"});
  EXPECT_TRUE(wide.render.band->Holds(-0.5) && wide.render.band->Holds(12));
  EXPECT_FALSE(wide.render.band->Holds(-0.6) || wide.render.band->Holds(12.1));
}

TEST(ParseCommandLine, AllTakesOneFolderOrTheCurrentOne) {
  EXPECT_EQ(Parse({"--all"}).operands, Args{"."});
  const Options options = Parse({"--all", "maps"});
  EXPECT_TRUE(options.all);
  EXPECT_EQ(options.operands, Args{"maps"});
}

TEST(ParseCommandLine, HelpAndVersionNeedNoOperands) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
}

TEST(ParseCommandLine, UsageErrors) {
  struct Case {
    Args args;
    std::string error;
  };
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
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += " " + arg;
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << joined;
  }
}

}  // namespace
}  // namespace cartrix::svg
