// Speed of reading a location report's three coordinates: the one-pass
// reading of the game's own shape against the general cut and reading, on
// reports of a walk (one to four whole digits, either sign, now and then a
// thousands comma).
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "interpreter/location_report.h"

namespace cartrix::interpreter {
namespace {

constexpr std::string_view kMarker = "(1168549002)[Thu Jan 11 21:00:00 2007] Your location is ";
constexpr std::array<std::string_view, 8> kNumbers = {
    "-2920.99, 234.99, -1443.88", "623.52, 150.29, -2606.83", "-1572.21, 117.69, -780.27",
    "5.00, -0.45, 17.51",         "-1,234.56, 56.78, 901.23", "88.10, 2.02, -3,001.99",
    "1454.44, 383.70, -356.88",   "-7.07, -1.00, 2400.50"};

std::array<std::string, kNumbers.size()> Reports() {
  std::array<std::string, kNumbers.size()> reports;
  for (std::size_t i = 0; i < kNumbers.size(); ++i) {
    reports[i] = std::string(kMarker) + std::string(kNumbers[i]) +
                 ".  Your orientation is 12.34, your pitch is 0.00, and your roll is 0.00";
  }
  return reports;
}

void BM_ReadEverydayReport(benchmark::State& state) {
  const auto reports = Reports();
  for (auto _ : state) {
    for (const std::string& report : reports) {
      benchmark::DoNotOptimize(ReadEverydayReport(report, kMarker.size()));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * reports.size()));
}

void BM_ReadReport(benchmark::State& state) {
  const auto reports = Reports();
  const host::Int16 start(static_cast<long long>(kMarker.size() + 1));
  for (auto _ : state) {
    for (const std::string& report : reports) benchmark::DoNotOptimize(ReadReport(report, start));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * reports.size()));
}

BENCHMARK(BM_ReadEverydayReport);
BENCHMARK(BM_ReadReport);

}  // namespace
}  // namespace cartrix::interpreter
