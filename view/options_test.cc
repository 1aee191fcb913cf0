// The command line: what each form sets and the usage errors.
#include "options.h"

#include <gtest/gtest.h>

#include <functional>

namespace cartrix::view {
namespace {

// Runs ParseCommandLine over a table of command lines, where a row expects either certain options
// or the start of a usage error. Sound starts from the default options and applies the row's
// change, so a row states just what differs while the test also checks that the other compared
// fields kept their defaults. The shared test body chooses between the two kinds by whether the
// error is empty. Help and version are tested apart, because that body requires both to be off.
struct CommandLine {
  std::string name;
  std::vector<std::string> args;
  std::string error;  // the start of the usage error; empty for a sound line
  Options expected;
};

// A sound command line and how it changes the default options.
CommandLine Sound(std::string name, std::vector<std::string> args,
                  const std::function<void(Options&)>& change = [](Options&) {}) {
  Options expected;
  change(expected);
  return CommandLine{std::move(name), std::move(args), "", expected};
}

// The error must not be empty, or the row would be taken for a sound one. The default options are
// mere filler, as the test returns before comparing them.
CommandLine Refused(std::string name, std::vector<std::string> args, std::string error) {
  return CommandLine{std::move(name), std::move(args), std::move(error), Options()};
}

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const CommandLine& line, std::ostream* out) { *out << line.name; }

class CommandLines : public testing::TestWithParam<CommandLine> {};

TEST_P(CommandLines, AreReadByTheConventions) {
  const CommandLine& c = GetParam();
  const ParsedCommandLine parsed = ParseCommandLine(c.args);
  if (!c.error.empty()) {
    // Comparing the start alone lets a row leave out the part that quotes the input, such as "not
    // '65536'".
    EXPECT_TRUE(parsed.error.starts_with(c.error)) << parsed.error;
    return;
  }
  // An assertion that ends the test, so that the options of a failed reading are not compared as
  // well.
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.port, c.expected.port);
  EXPECT_EQ(parsed.options.open, c.expected.open);
  EXPECT_EQ(parsed.options.follow, c.expected.follow);
  EXPECT_EQ(parsed.options.operand, c.expected.operand);
  EXPECT_FALSE(parsed.options.help || parsed.options.version);
}

// The ports 65535 and 65536 stand on either side of the upper limit. The row names become parts of
// the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLines,
    testing::Values(
        Sound("Nothing", {}),
        Sound("Folder", {"maps"}, [](Options& o) { o.operand = "maps"; }),
        Sound("PortSeparate", {"--port", "0", "--no-open"}, [](Options& o) { o.port = 0, o.open = false; }),
        Sound("PortAttached", {"--port=65535"}, [](Options& o) { o.port = 65535; }),
        Sound("FollowSeparate", {"--follow", "eq2log Bob.txt"}, [](Options& o) { o.follow = "eq2log Bob.txt"; }),
        Sound("FollowAttached", {"--no-open", "--follow=log.txt"},
              [](Options& o) { o.open = false, o.follow = "log.txt"; }),
        Sound("DashOperandAfterEnd", {"--", "--port"}, [](Options& o) { o.operand = "--port"; }),
        Refused("PortTooLarge", {"--port", "65536"}, "--port wants a port number"),
        Refused("PortNotANumber", {"--port=80a"}, "--port wants a port number"),
        Refused("PortMissing", {"--port"}, "option '--port' wants a value"),
        Refused("FollowEmpty", {"--follow="}, "--follow wants the name of a log"),
        Refused("FlagWithValue", {"--no-open=yes"}, "option '--no-open' takes no value"),
        Refused("UnknownLong", {"--colour"}, "unknown option '--colour'"),
        Refused("UnknownShort", {"-p", "80"}, "unknown option '-p'"),
        Refused("TwoOperands", {"a", "b"}, "one FOLDER or LOG at most"),
        Refused("FollowAndFolder", {"--follow", "log.txt", "maps"}, "--follow serves the current folder")),
    [](const testing::TestParamInfo<CommandLine>& info) { return info.param.name; });

// Two operands alone would be a usage error, so an option that is still set shows that the check
// was passed over. The flag stands last in one line and first in the other.
TEST(CommandLines, HelpAndVersionWinOverOperands) {
  EXPECT_TRUE(ParseCommandLine({"a", "b", "--help"}).options.help);
  EXPECT_TRUE(ParseCommandLine({"--version", "a", "b"}).options.version);
}

}  // namespace
}  // namespace cartrix::view
