// Tests of the command tail, environment values and the host check, against
// a host whose command tail, environment and multiplex answers are set by the
// test.
#include "host/names/host_version.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "host/ending/failure.h"
#include "host/testing/failure_of.h"

namespace cartrix::host {
namespace {

// Answers only the run inputs and the multiplex queries; records which
// queries were asked. A query without a set answer comes back unchanged, as
// from a host where nothing answers.
class AnsweringHost final : public Platform {
 public:
  std::string tail;
  std::vector<std::string> environment;
  // Keyed by the AX word passed in; the value is the AX word handed back. Mapping a word to
  // itself, as 0x1700 to 0x1700, acts the same as leaving it out.
  std::map<std::uint16_t, std::uint16_t> answers;
  std::vector<std::uint16_t> asked;

  std::string CommandTail() override { return tail; }
  std::vector<std::string> EnvironmentEntries() override { return environment; }
  // The word is logged before the lookup, so asked holds unanswered queries too, in the order they
  // were made.
  std::uint16_t Multiplex(std::uint16_t ax) override {
    asked.push_back(ax);
    const auto answer = answers.find(ax);
    return answer == answers.end() ? ax : answer->second;
  }

  // The overrides from here down give fixed replies and touch none of the four fields above, so
  // they can't disturb a test's settings or its log of queries.
  char CurrentDrive() override { return 'C'; }
  std::optional<std::string> CurrentDirectory(char) override { return std::nullopt; }
  std::size_t MaxPathLength() override { return 129; }
  // Like Create, Read, Write and Seek below, this leaves its out-pointer unwritten, so a caller
  // has to look at the returned error before using the result.
  HostError Open(std::string_view, Access, FileHandle*) override { return HostError::kOther; }
  HostError Create(std::string_view, FileHandle*) override { return HostError::kOther; }
  HostError Read(FileHandle, char*, std::size_t, std::size_t*) override {
    return HostError::kOther;
  }
  HostError Write(FileHandle, const char*, std::size_t, std::size_t*) override {
    return HostError::kOther;
  }
  HostError Seek(FileHandle, std::int64_t, bool, std::uint64_t*) override {
    return HostError::kOther;
  }
  HostError CutAtPosition(FileHandle) override { return HostError::kOther; }
  HostError Close(FileHandle) override { return HostError::kOther; }
  std::optional<std::string> ShortPath(std::string_view) override { return std::nullopt; }
  bool RenameLong(std::string_view, std::string_view) override { return false; }
  bool IsConsole(int) override { return false; }
  void WriteOutput(std::string_view) override {}
  int TakeBreakEvent() override { return 0; }
  void WaitForKey() override {}
  FolderLock LockWorkingFolder() override { return FolderLock::kCannotLock; }
  void UnlockWorkingFolder() override {}
};

TEST(CommandTail, FoldsAndCuts) {
  struct Case {
    std::string tail;
    std::string expected;
    std::string typed;  // before the folding
  };
  // Three leading blanks go from the third row while its two trailing ones stay. A tab is not a
  // blank and is kept, and bytes from 80h up pass through unfolded. The row with the NUL gives its
  // length, 5, because a string built from the bare literal would already end at "ab".
  const std::vector<Case> cases = {
      {"", "", ""},
      {"    ", "", ""},
      {"   eq2log_Bob.txt  ", "EQ2LOG_BOB.TXT  ", "eq2log_Bob.txt  "},
      {"\tname", "\tNAME", "\tname"},
      {"caf\xe9 \x80\xff", "CAF\xe9 \x80\xff", "caf\xe9 \x80\xff"},
      {std::string("ab\0cd", 5), "AB", "ab"},
      {"ab\rcd", "AB", "ab"},
      {"a-z{}`@[", "A-Z{}`@[", "a-z{}`@["},
      {"--help", "--HELP", "--help"},
      // No 126-byte cut: a long path reaches its file whole.
      {std::string(300, 'x'), std::string(300, 'X'), std::string(300, 'x')},
  };
  for (const Case& c : cases) {
    AnsweringHost host;
    host.tail = c.tail;
    EXPECT_EQ(GetCommandTail(host), c.expected) << "tail " << c.tail;
    EXPECT_EQ(GetTypedCommandTail(host), c.typed) << "tail " << c.tail;
  }
}

TEST(EnvironmentValue, MatchesTheExactName) {
  struct Case {
    std::vector<std::string> environment;
    std::string expected;
  };
  // The first match wins, so "OS=second" is never returned. The value starts after the first "=",
  // which leaves "a=b " with its blank for "OS=a=b ". An entry without "=" gives no value, and an
  // empty entry ends the search, hiding the OS behind it.
  const std::vector<Case> cases = {
      {{"PATH=/bin", "OS=Windows_NT", "OS=second"}, "Windows_NT"},
      {{"os=Windows_NT"}, ""},
      {{"OSTYPE=linux", "OS2=x"}, ""},
      {{"OSTYPE=linux", "OS=here"}, "here"},
      {{"OS="}, ""},
      {{"OS=a=b "}, "a=b "},
      {{"OS"}, ""},
      {{"HOME=/", "", "OS=after the end"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    AnsweringHost host;
    host.environment = c.environment;
    EXPECT_EQ(GetEnvironmentValue(host, "OS"), c.expected);
  }
}

TEST(EnvironmentValue, RefusesBadNames) {
  AnsweringHost host;
  // These entries begin with three of the refused names and a "=", so a plain comparison of text
  // would find a value. The failure has to come from checking the name, not from a missing entry.
  host.environment = {"A B=1", "A=B=2", "=3"};
  for (const std::string_view name : {"", "A B", "A=B", "="}) {
    EXPECT_EQ(FailureOf([&] { GetEnvironmentValue(host, name); }), kIllegalFunctionCall)
        << "name " << name;
  }
}

TEST(HostCheck, WorkedTableOfHostAnswers) {
  struct Case {
    const char* what;
    std::uint16_t clipboardAnswer;
    std::uint16_t enhancedAnswer;
    int hostVersion;
    int clipboardHost;
  };
  // The low byte is the major version and the high byte the minor one: 0x0A03 is 3.10 and comes
  // back as 10 * 256 + 3 = 2563. Words from 0x8000 up turn negative in an Int16: 0x8003 is 32771 -
  // 65536 = -32765. AL 00h and 80h mean no enhanced mode, while AL 01h and FFh both give 2.
  const std::vector<Case> cases = {
      {"no clipboard host", 0x1700, 0x0004, -1, -1},
      {"no enhanced mode, AL 00h", 0x0A01, 0x1600, -1, 0x0A01},
      {"no enhanced mode, AL 80h", 0x0A01, 0x1680, -1, 0x0A01},
      {"Windows/386 2, AL 01h", 0x0A01, 0x1601, 2, 0x0A01},
      {"Windows/386 2, AL FFh", 0x0A01, 0x16FF, 2, 0x0A01},
      {"version 3.00", 0x0A01, 0x0003, 3, 0x0A01},
      {"version 3.10", 0x0A01, 0x0A03, 2563, 0x0A01},
      {"version 4.00", 0x0A01, 0x0004, 4, 0x0A01},
      {"version 4.10", 0x0A01, 0x0A04, 2564, 0x0A01},
      {"major 3, minor 128", 0x0A01, 0x8003, -32765, 0x0A01},
      {"clipboard word with the high bit", 0x8001, 0x0004, 4, -32767},
  };
  for (const Case& c : cases) {
    AnsweringHost host;
    // Any value but WINDOWS_NT will do here; it keeps the short cut from being taken, so that the
    // queries are made.
    host.environment = {"OS=Linux"};
    host.answers = {{0x1700, c.clipboardAnswer}, {0x1600, c.enhancedAnswer}};
    const HostVersion version = QueryHostVersion(host);
    EXPECT_EQ(version.hostVersion.value(), c.hostVersion) << c.what;
    EXPECT_EQ(version.clipboardHost.value(), c.clipboardHost) << c.what;
    // The clipboard query goes first, and when its word comes back unchanged the second is not
    // asked. That is why the first row expects -1 for the host version although 0x0004 is set for
    // enhanced mode.
    const std::vector<std::uint16_t> expectedQueries =
        c.clipboardAnswer == 0x1700 ? std::vector<std::uint16_t>{0x1700}
                                    : std::vector<std::uint16_t>{0x1700, 0x1600};
    EXPECT_EQ(host.asked, expectedQueries) << c.what;
  }
}

TEST(HostCheck, WindowsNtShortCutsTheQueries) {
  struct Case {
    std::string entry;
    bool shortCut;
  };
  // Letter case is ignored in the value but not in the name, and a blank on either side of the
  // value spoils the match.
  const std::vector<Case> cases = {
      {"OS=WINDOWS_NT", true},   {"OS=Windows_NT", true},   {"OS=windows_nt", true},
      {"OS=Windows_NT ", false}, {"OS= Windows_NT", false}, {"os=Windows_NT", false},
      {"OSX=Windows_NT", false},
  };
  for (const Case& c : cases) {
    AnsweringHost host;
    host.environment = {c.entry};
    host.answers = {{0x1700, 0x1700}};  // no clipboard host: -1 unless short-cut
    const HostVersion version = QueryHostVersion(host);
    EXPECT_EQ(version.hostVersion.value(), c.shortCut ? 4 : -1) << c.entry;
    EXPECT_EQ(version.clipboardHost.value(), -1) << c.entry;
    // The clipboard word is -1 in each row, so the version and this check tell the two ways apart:
    // a short cut must make no query at all.
    EXPECT_EQ(host.asked.empty(), c.shortCut) << c.entry;
  }
}

}  // namespace
}  // namespace cartrix::host
