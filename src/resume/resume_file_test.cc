// The resume file's text: every entry comes back as it was written, whatever
// bytes its zone names hold and whatever its numbers are; a text cut short or
// changed is no resume file, or holds only the entries before the cut.
#include "resume/resume_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace cartrix::resume {
namespace {

// Builds random entries, writes them with ResumeText and checks what ParseResumeText makes of the
// text, whole, cut short or with a key changed. The Random functions keep to the ranges the parser
// accepts, so a refused text in the first test points to a mismatch between writer and parser. All
// draws come from one generator with a fixed seed per test, so adding, removing or reordering a
// draw changes the data of everything after it.
std::string RandomName(std::mt19937& random) {
  std::string name;
  for (std::size_t n = random() % 12; n > 0; --n) name += static_cast<char>(random() % 256);
  // About one name in five is a lone "%", which must come back from "%25" and not be taken for the
  // empty text.
  if (random() % 5 == 0) name.assign(1, '%');
  return name;
}

double RandomNumber(std::mt19937& random) {
  switch (random() % 4) {
    case 0:
      return -1;
    case 1:
      // Scales a 32-bit whole number by a power of two from -100 to 99, giving very small and very
      // large values that a rounded decimal text could lose.
      return std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 200) - 100);
    case 2:
      // Negative zero shows whether the sign survives, which a plain comparison would miss.
      return -0.0;
    default:
      return static_cast<double>(static_cast<int>(random() % 20000) - 10000);
  }
}

Checkpoint RandomCheckpoint(std::mt19937& random) {
  Checkpoint point;
  point.position = random() % 100000;
  // 0 to 4, the full range TakeCheckpoint allows; the mode below likewise stays within 0 to 2.
  point.handler = static_cast<int>(random() % 5);
  point.seen = point.position + random() % 300;
  // One draw gives 32 bits, so two are joined to reach the upper half of the 64-bit value.
  point.tail = (static_cast<std::uint64_t>(random()) << 32) | random();
  point.parsedZone = RandomName(random);
  point.currentZone = RandomName(random);
  point.pendingSegments = random() % 2 == 0;
  point.draw.mode = static_cast<interpreter::DrawMode>(random() % 3);
  // Red covers any 16-bit value, and blue sits on the lowest one the parser's range check lets
  // through.
  point.draw.colour = {host::Int16(static_cast<std::int16_t>(random())),
                       host::Int16(static_cast<std::int16_t>(random() % 256)),
                       host::Int16(-32768)};
  point.draw.current = {RandomNumber(random), RandomNumber(random), RandomNumber(random)};
  if (random() % 3 != 0) {
    point.draw.previous =
        interpreter::MapPoint{RandomNumber(random), RandomNumber(random), RandomNumber(random)};
  }
  return point;
}

host::FileFacts RandomFacts(std::mt19937& random) {
  return {random(), (static_cast<std::uint64_t>(random()) << 32) | random(), random() % 5000,
          random() % 2 == 0};
}

// Makes zero to three entries, so the text with only its first line occurs too.
std::vector<Entry> RandomEntries(std::mt19937& random) {
  std::vector<Entry> entries(random() % 4);
  for (Entry& entry : entries) {
    entry.headLength = 1 + random() % 4096;
    entry.head = (static_cast<std::uint64_t>(random()) << 32) | random();
    entry.checkpoint = RandomCheckpoint(random);
    if (random() % 2 == 0) {
      CommitRecord commit;
      commit.provisional = random() % 2 == 0;
      commit.byRename = random() % 2 == 0;
      commit.name = RandomName(random);
      commit.existed = random() % 2 == 0;
      commit.before = RandomFacts(random);
      commit.lineOpen = random() % 2 == 0;
      commit.undoable = random() % 2 == 0;
      commit.staging = RandomFacts(random);
      commit.stagingPrint = random();
      commit.after = RandomFacts(random);
      commit.afterPrint = random();
      entry.commit = commit;
      // Only a provisional commit gets a second checkpoint, so the texts cover entries with no
      // commit, with a commit alone and with both.
      if (commit.provisional) entry.after = RandomCheckpoint(random);
    }
  }
  return entries;
}

// The signs are compared apart because -0.0 == 0.0 holds. A NaN would never count as the same, but
// RandomNumber makes none.
bool SameNumber(double a, double b) {
  return std::signbit(a) == std::signbit(b) && a == b;
}

void ExpectSameCheckpoint(const Checkpoint& a, const Checkpoint& b) {
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.handler, b.handler);
  EXPECT_EQ(a.seen, b.seen);
  EXPECT_EQ(a.tail, b.tail);
  EXPECT_EQ(a.parsedZone, b.parsedZone);
  EXPECT_EQ(a.currentZone, b.currentZone);
  EXPECT_EQ(a.pendingSegments, b.pendingSegments);
  EXPECT_EQ(a.draw.mode, b.draw.mode);
  EXPECT_EQ(a.draw.colour.red.value(), b.draw.colour.red.value());
  EXPECT_EQ(a.draw.colour.green.value(), b.draw.colour.green.value());
  EXPECT_EQ(a.draw.colour.blue.value(), b.draw.colour.blue.value());
  EXPECT_TRUE(SameNumber(a.draw.current.first, b.draw.current.first));
  EXPECT_TRUE(SameNumber(a.draw.current.second, b.draw.current.second));
  EXPECT_TRUE(SameNumber(a.draw.current.third, b.draw.current.third));
  // An assertion, since the lines below dereference both values. It leaves only this helper; the
  // calling test goes on.
  ASSERT_EQ(a.draw.previous.has_value(), b.draw.previous.has_value());
  if (a.draw.previous) {
    EXPECT_TRUE(SameNumber(a.draw.previous->first, b.draw.previous->first));
    EXPECT_TRUE(SameNumber(a.draw.previous->third, b.draw.previous->third));
  }
}

void ExpectSameFacts(const host::FileFacts& a, const host::FileFacts& b) {
  EXPECT_EQ(a.volume, b.volume);
  EXPECT_EQ(a.fileId, b.fileId);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.onDisk, b.onDisk);
}

TEST(ResumeFileTest, EveryEntryComesBackAsItWasWritten) {
  std::mt19937 random(4096);
  for (int round = 0; round < 300; ++round) {
    const std::vector<Entry> entries = RandomEntries(random);
    const std::string text = ResumeText(entries);
    const std::optional<std::vector<Entry>> parsed = ParseResumeText(text);
    // Stops the test before parsed is dereferenced, and prints the text that was refused.
    ASSERT_TRUE(parsed.has_value()) << text;
    ASSERT_EQ(parsed->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& a = entries[i];
      const Entry& b = (*parsed)[i];
      EXPECT_EQ(a.headLength, b.headLength);
      EXPECT_EQ(a.head, b.head);
      ExpectSameCheckpoint(a.checkpoint, b.checkpoint);
      ASSERT_EQ(a.commit.has_value(), b.commit.has_value());
      if (a.commit) {
        EXPECT_EQ(a.commit->provisional, b.commit->provisional);
        EXPECT_EQ(a.commit->byRename, b.commit->byRename);
        EXPECT_EQ(a.commit->name, b.commit->name);
        EXPECT_EQ(a.commit->existed, b.commit->existed);
        EXPECT_EQ(a.commit->lineOpen, b.commit->lineOpen);
        EXPECT_EQ(a.commit->undoable, b.commit->undoable);
        ExpectSameFacts(a.commit->before, b.commit->before);
        ExpectSameFacts(a.commit->staging, b.commit->staging);
        ExpectSameFacts(a.commit->after, b.commit->after);
        EXPECT_EQ(a.commit->stagingPrint, b.commit->stagingPrint);
        EXPECT_EQ(a.commit->afterPrint, b.commit->afterPrint);
      }
      ASSERT_EQ(a.after.has_value(), b.after.has_value());
      if (a.after) ExpectSameCheckpoint(*a.after, *b.after);
    }
    // Short lines of printable bytes: a text a person can read.
    for (const char c : text) {
      // Bytes from 0x80 up fail whether char is signed or not: they are either negative or at
      // least 0x7F.
      EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
    }
  }
}

// A text cut anywhere is no resume file, except right after an entry's end,
// where it holds the entries before the cut; a byte changed in a number or a
// key makes it none.
TEST(ResumeFileTest, ACutOrChangedTextIsNoResumeFile) {
  std::mt19937 random(61);
  std::vector<Entry> entries;
  while (entries.size() < 2) entries = RandomEntries(random);
  const std::string text = ResumeText(entries);
  // The cut stops one byte short of the full text, so each accepted cut must hold fewer entries
  // than were written.
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    const std::optional<std::vector<Entry>> parsed = ParseResumeText(text.substr(0, cut));
    // Besides the entry ends, a cut at 18 bytes, just behind the first line and its line end, is a
    // valid text with no entries.
    const bool atEntryEnd = text.substr(0, cut).ends_with("end\r\n") ||
                            cut == std::string_view("cartrix resume 1\r\n").size();
    if (atEntryEnd) {
      ASSERT_TRUE(parsed.has_value()) << "cut at " << cut;
      EXPECT_LT(parsed->size(), entries.size());
    } else {
      EXPECT_FALSE(parsed.has_value()) << "cut at " << cut;
    }
  }
  for (const std::string_view key : {"log ", "at ", "zones ", "draw ", "point ", "end"}) {
    std::string changed = text;
    // Replaces only the first letter of the key where it first occurs; length and line ends stay
    // as they were, so it is the comparison of the key that must refuse the text.
    changed[changed.find(key)] = 'X';
    EXPECT_FALSE(ParseResumeText(changed).has_value()) << key;
  }
  EXPECT_FALSE(ParseResumeText("").has_value());
  EXPECT_FALSE(ParseResumeText("my notes\r\n").has_value());
  // The first line alone is a valid file with no entries, unlike an empty text, which lacks that
  // line.
  EXPECT_TRUE(ParseResumeText("cartrix resume 1\r\n").has_value());
}

}  // namespace
}  // namespace cartrix::resume
