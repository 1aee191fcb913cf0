// Long options: a value after "=" or in the next argument, and the three
// usage errors.
#include "mapfile/long_option.h"

#include <gtest/gtest.h>

namespace cartrix::mapfile {
namespace {

// Runs ReadLongOption over a table of argument lists, one test per row, with two names that take a
// value and two that do not. Every row starts reading at index 0 and compares the usage error
// first; name, value and position are compared only for a sound option.
constexpr std::string_view kValued[] = {"port", "follow"};
constexpr std::string_view kFlags[] = {"help", "no-open"};

struct OptionCase {
  const char* name;
  std::vector<std::string> args;  // the option is the first
  std::string error;
  std::string option;
  std::optional<std::string> value;
  std::size_t next;  // where reading goes on: the argument after the option
};

class LongOptionTest : public testing::TestWithParam<OptionCase> {};

TEST_P(LongOptionTest, TakesItsValueOrGivesTheUsageError) {
  const OptionCase& c = GetParam();
  std::size_t i = 0;
  LongOption option;
  EXPECT_EQ(ReadLongOption(c.args, i, kValued, kFlags, option), c.error);
  // After a usage error the option's contents are not checked, so the last three columns of such
  // rows are mere fillers.
  if (!c.error.empty()) return;
  EXPECT_EQ(option.name, c.option);
  EXPECT_EQ(option.value, c.value);
  // i is left on the last argument used, so "--port=8717" leaves it at 0 and "--port" "8717" at 1,
  // giving 1 and 2 as the next.
  EXPECT_EQ(i + 1, c.next);
}

const OptionCase kCases[] = {
    {"ValueAfterEquals", {"--port=8717", "x"}, "", "port", "8717", 1},
    {"ValueInTheNextArgument", {"--port", "8717", "x"}, "", "port", "8717", 2},
    {"EmptyValueAfterEquals", {"--follow="}, "", "follow", "", 1},
    {"NextArgumentTakenWhateverItIs", {"--follow", "--help"}, "", "follow", "--help", 2},
    {"EqualsInTheValue", {"--follow=a=b.txt"}, "", "follow", "a=b.txt", 1},
    {"Flag", {"--no-open", "x"}, "", "no-open", std::nullopt, 1},
    {"ValuedNameAtTheEnd", {"--port"}, "option '--port' wants a value", "", std::nullopt, 0},
    {"FlagWithAValue", {"--help=yes"}, "option '--help' takes no value", "", std::nullopt, 0},
    {"UnknownName", {"--colour", "red"}, "unknown option '--colour'", "", std::nullopt, 0},
    {"UnknownNameWithAValue", {"--colour=red"}, "unknown option '--colour'", "", std::nullopt, 0},
    {"NoNameBeforeEquals", {"--=8717"}, "unknown option '--'", "", std::nullopt, 0},
    {"PrefixOfAName", {"--po=1"}, "unknown option '--po'", "", std::nullopt, 0},
};

INSTANTIATE_TEST_SUITE_P(Options, LongOptionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OptionCase>& info) {
                           // GoogleTest makes this part of the test's name, so each row needs a
                           // unique name of letters and digits.
                           return info.param.name;
                         });

}  // namespace
}  // namespace cartrix::mapfile
