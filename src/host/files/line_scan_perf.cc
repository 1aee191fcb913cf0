// Micro-benchmarks of the buffer scans over a log of everyday lines: how fast
// whole lines go by with the needle of the log markers (also at each scan
// width the processor has) and with one that never matches, the same on
// blocks as reading hands them over, and how fast the end of each line is
// found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/line_scan.h"
#include "host/testing/log_line.h"

namespace cartrix::host {
namespace {

// The kinds of line of a hunting evening, each with how many of every 1,000
// lines are of its kind. The bytes right after the time stamp decide how often
// the scan has to look closely, so the kinds that begin alike ("You", "Your",
// "A", a player's name) keep their real shares, and so do the lines that begin
// like a marker without being one ("You say to", "You have slain", "Your Ice
// Comet"). One line in a thousand goes on the line before and has no stamp.
struct LineKind {
  int perThousand;
  std::string_view text;
};

constexpr LineKind kLineKinds[] = {
    {60, "You hit a giant rat for 330 points of divine damage."},
    {50, "You hit an orc centurion for 295 points of magic damage."},
    {50, "You hit a skeletal warrior for 82 points of piercing damage."},
    {36, "You hit Grimfang the Elder for 376 points of magic damage."},
    {29, "YOU hit a wolf for a critical of 156 mental damage."},
    {39, "You try to slash a wolf, but miss."},
    {39, "You loot a Rusty Dagger from the corpse of an undead knight."},
    {39, "You say to the group, \"brb, dog wants out\""},
    {19, "You tell Fenwick, \"LFG\""},
    {19, "You have slain Grimfang the Elder."},
    {19, "You gain experience!"},
    {10, "You say, \"grats!\""},
    {20, "Your target is too far away."},
    {20,
     "Your location is 1,464.76, 377.98, -346.79.  Your orientation is 98.50, your pitch is "
     "0.00, and your roll is 0.00"},
    {8, "Your Cleave Flesh critically hits a shadowed man for 558 magic damage."},
    {8, "Your Ice Comet hits a froglok tad for 46 slashing damage."},
    {8, "Your Arcane Bolt critically hits a Darkpaw brute for 613 mental damage."},
    {16, "Your Noxious Breath hits a gnoll for 507 crushing damage."},
    {16, "Your Divine Strike hits a bog sludge for 202 divine damage."},
    {16, "Your Thorn Volley hits a klicnik worker for 45 slashing damage."},
    {16, "Your Smite hits a klicnik worker for 314 mental damage."},
    {30, "A giant rat hits YOU for 181 points of magic damage."},
    {26, "A coldwind wisp hits YOU for 127 points of disease damage."},
    {12, "A treant hits YOU for 144 points of magic damage."},
    {13, "A skeletal warrior hits YOU for 232 points of slashing damage."},
    {13, "A gnoll scout hits YOU for 86 points of cold damage."},
    {8, "An orc centurion hits YOU for 220 points of cold damage."},
    {12, "Grimfang the Elder hits YOU for 197 points of disease damage."},
    {26, "A Darkpaw brute tries to pierce YOU, but YOU parry!"},
    {26, "A froglok tad tries to pierce YOU, but YOU dodge!"},
    {25, "Lorcan hits a treant for 51 points of slashing damage."},
    {24, "Gorath hits a bog sludge for 257 points of slashing damage."},
    {24, "Ilsa hits an undead knight for 220 points of divine damage."},
    {8, "Kestra hits a gnoll scout for 33 points of cold damage."},
    {7, "Bramble hits a coldwind wisp for 148 points of crushing damage."},
    {33, "Dalia's Arcane Bolt hits a shadowed man for 833 heat damage."},
    {32, "Hesper's Divine Strike hits Grimfang the Elder for 263 divine damage."},
    {7, "Kestra's Noxious Breath hits a giant rat for 682 slashing damage."},
    {6, "Bramble's Fire Bolt hits a treant for 425 divine damage."},
    {36, "\\aPC -1 Gorath:Gorath\\/a says to the group, \"who is tanking tonight?\""},
    {36, "\\aPC -1 Dalia:Dalia\\/a tells you, \"oom, give me a sec\""},
    {35, "\\aPC -1 Bramble:Bramble\\/a tells the guild, \"pull the next group when ready\""},
    {20, "Corvin shouts, \"thanks for the group, good night all\""},
    {1, "  Please keep the guild channel friendly."},
};

// About `bytes` of lines drawn at random in those shares, each ended by CR LF.
std::string EverydayLines(std::size_t bytes) {
  std::vector<int> weights;
  for (const LineKind& kind : kLineKinds) weights.push_back(kind.perThousand);
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  std::mt19937 random(1);
  std::string text;
  while (text.size() < bytes) {
    const std::string_view line = kLineKinds[pick(random)].text;
    if (!line.starts_with(' ')) text += testing::LogLinePrefix();
    text += line;
    text += "\r\n";
  }
  return text;
}

void Scan(benchmark::State& state, const Needle& needle) {
  const std::string text = EverydayLines(256 * 1024);
  for (auto _ : state) {
    std::size_t at = 0;
    while (at < text.size()) {
      at = FindLineStop(text.data(), at, text.size(), needle);
      // Go on after the stop's line, as the reader would after reading it.
      at = FindLineByte(text.data(), at, text.size()) + 2;
    }
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

constexpr std::string_view kMarkerTails[] = {"r location is ", " have entered ", " say,"};
constexpr std::string_view kNoTails[] = {"zzz"};

void BM_ScanMarkerNeedle(benchmark::State& state) { Scan(state, Needle{"] You", kMarkerTails}); }
// The same at each scan width the processor has, the argument a ScanWidth:
// the widths a run on another processor takes.
void BM_ScanMarkerNeedleAtWidth(benchmark::State& state) {
  const auto width = static_cast<ScanWidth>(state.range(0));
  if (width > WidestScanWidth()) {
    state.SkipWithError("this processor has no such vector steps");
    return;
  }
  LimitScanWidth(width);
  Scan(state, Needle{"] You", kMarkerTails});
  LimitScanWidth(WidestScanWidth());
}
void BM_ScanNeedleThatNeverMatches(benchmark::State& state) {
  Scan(state, Needle{"] Zzzz", kNoTails});
}

// The scan as reading meets it: blocks of 64 KiB copied fresh into one read
// buffer (the copy is timed too), from a log too long to stay in a cache or to
// teach the branch predictor where its hits are. Over one short text scanned
// again and again, a scan can look faster than it is on a real log.
void BM_ScanFreshBlocks(benchmark::State& state) {
  const Needle needle{"] You", kMarkerTails};
  const std::string log = EverydayLines(32 << 20);
  constexpr std::size_t kBlock = 64 * 1024;
  std::vector<char> block(kBlock);
  for (auto _ : state) {
    for (std::size_t from = 0; from < log.size(); from += kBlock) {
      const std::size_t size = std::min(kBlock, log.size() - from);
      std::memcpy(block.data(), log.data() + from, size);
      for (std::size_t at = 0; at < size;) {
        at = FindLineStop(block.data(), at, size, needle);
        if (at < size) at = FindLineByte(block.data(), at, size) + 2;
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
}

// Every line end in turn, as reading every line would find them.
void BM_FindEachLineEnd(benchmark::State& state) {
  const std::string text = EverydayLines(256 * 1024);
  for (auto _ : state) {
    for (std::size_t at = 0; at < text.size();) {
      at = FindLineByte(text.data(), at, text.size()) + 2;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ScanMarkerNeedle);
BENCHMARK(BM_ScanMarkerNeedleAtWidth)
    ->DenseRange(static_cast<int>(ScanWidth::kSse2), static_cast<int>(ScanWidth::kAvx512Vbmi));
BENCHMARK(BM_ScanNeedleThatNeverMatches);
BENCHMARK(BM_ScanFreshBlocks);
BENCHMARK(BM_FindEachLineEnd);

}  // namespace
}  // namespace cartrix::host
