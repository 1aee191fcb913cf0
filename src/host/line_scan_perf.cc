// Micro-benchmarks of the buffer scan over typical log lines: how fast whole
// lines without a needle go by, with the needle of the log markers and with
// one that never matches.
#include <benchmark/benchmark.h>

#include <string>

#include "host/line_scan.h"

namespace cartrix::host {
namespace {

std::string TypicalLines(std::size_t bytes) {
  const char* lines[] = {
      "(1320103431)[Mon Oct 31 23:23:51 2011] You hit a giant rat for 330 points of divine "
      "damage.\r\n",
      "(1320103431)[Mon Oct 31 23:23:51 2011] Kestra hits a gnoll scout for 33 points of cold "
      "damage.\r\n",
      "(1320103431)[Mon Oct 31 23:23:51 2011] Your Cleave Flesh critically hits a shadowed man for "
      "558 magic damage.\r\n",
      "(1320103435)[Mon Oct 31 23:23:55 2011] You say to the group, \"brb, dog wants out\"\r\n",
      "(1320103429)[Mon Oct 31 23:23:49 2011] A froglok tad tries to pierce YOU, but YOU "
      "dodge!\r\n",
  };
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) text += lines[i % 5];
  return text;
}

void Scan(benchmark::State& state, const Needle& needle) {
  const std::string text = TypicalLines(256 * 1024);
  for (auto _ : state) {
    std::size_t at = 0;
    while (at < text.size()) {
      at = FindLineStop(text.data(), at, text.size(), needle);
      // Go on after the stop's line, as the reader would after reading it.
      while (at < text.size() && text[at] != '\r') ++at;
      at += 2;
    }
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

constexpr std::string_view kMarkerTails[] = {"r location is ", " have entered ", " say,"};
constexpr std::string_view kNoTails[] = {"zzz"};

void BM_ScanMarkerNeedle(benchmark::State& state) { Scan(state, Needle{"] You", kMarkerTails}); }
void BM_ScanNeedleThatNeverMatches(benchmark::State& state) {
  Scan(state, Needle{"] Zzzz", kNoTails});
}

BENCHMARK(BM_ScanMarkerNeedle);
BENCHMARK(BM_ScanNeedleThatNeverMatches);

}  // namespace
}  // namespace cartrix::host
