// Speed of the number text operations on the texts and values a log's
// location reports bring: short plain decimals in, whole coordinates out.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "host/numbers/number_parse.h"
#include "host/numbers/number_text.h"

namespace cartrix::host {
namespace {

// Location texts as the report handler cuts them (last decimal dropped).
constexpr std::array<std::string_view, 8> kLocationTexts = {
    "-1234.5", "56.7", "901.2", "100.2", "-20.7", "3000.5", "-0.4", "12345.6"};
// Texts only the full reader takes.
constexpr std::array<std::string_view, 4> kOtherTexts = {"1.5E-7", "  -12.5", "12 %", "&HFF"};
constexpr std::array<double, 8> kWholeValues = {-1234, 57, 901, 100, -21, 3001, 0, 12346};
constexpr std::array<double, 4> kFractionValues = {123.456, -0.25, 0.1, 1.5e-15};

template <std::size_t N>
void ParseEach(benchmark::State& state, const std::array<std::string_view, N>& texts,
               double (*parse)(std::string_view)) {
  for (auto _ : state) {
    for (std::string_view text : texts) benchmark::DoNotOptimize(parse(text));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_ParseNumberLocation(benchmark::State& state) {
  ParseEach(state, kLocationTexts, ParseNumber);
}
void BM_ParseNumberTextLocation(benchmark::State& state) {
  ParseEach(state, kLocationTexts, ParseNumberText);
}
void BM_ParseNumberOther(benchmark::State& state) { ParseEach(state, kOtherTexts, ParseNumber); }

template <std::size_t N>
void FormatEach(benchmark::State& state, const std::array<double, N>& values) {
  for (auto _ : state) {
    for (double value : values) benchmark::DoNotOptimize(FormatNumber(value));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_FormatNumberWhole(benchmark::State& state) { FormatEach(state, kWholeValues); }
void BM_FormatNumberFraction(benchmark::State& state) { FormatEach(state, kFractionValues); }

void BM_RoundLocation(benchmark::State& state) {
  constexpr std::array<double, 8> kValues = {-1234.5, 56.7,   901.2, 100.2,
                                             -20.7,   3000.5, -0.4,  12345.6};
  for (auto _ : state) {
    for (double value : kValues) benchmark::DoNotOptimize(RoundLocation(value));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues.size()));
}

void BM_LocationCoordinate(benchmark::State& state) {
  // Text to record text, as one coordinate of a report travels.
  for (auto _ : state) {
    for (std::string_view text : kLocationTexts) {
      benchmark::DoNotOptimize(FormatNumber(RoundLocation(ParseNumber(text))));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLocationTexts.size()));
}

void BM_RoundPlainLocation(benchmark::State& state) {
  // The quick way a report's number text becomes its whole coordinate.
  constexpr std::array<std::string_view, 8> kReportTexts = {
      "-1,234.5", "56.7", "901.2", "100.2", "-20.7", "3,000.5", "-0.4", "12,345.6"};
  for (auto _ : state) {
    for (std::string_view text : kReportTexts) benchmark::DoNotOptimize(RoundPlainLocation(text));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kReportTexts.size()));
}

BENCHMARK(BM_ParseNumberLocation);
BENCHMARK(BM_ParseNumberTextLocation);
BENCHMARK(BM_ParseNumberOther);
BENCHMARK(BM_FormatNumberWhole);
BENCHMARK(BM_FormatNumberFraction);
BENCHMARK(BM_RoundLocation);
BENCHMARK(BM_LocationCoordinate);
BENCHMARK(BM_RoundPlainLocation);

}  // namespace
}  // namespace cartrix::host
