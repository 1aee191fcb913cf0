// Micro-benchmarks of the per-record work: reading a record as Cartrix writes
// it, and writing a pixel coordinate.
#include <benchmark/benchmark.h>

#include <string>

#include "mapfile/map_record.h"
#include "mapfile/number_text.h"

namespace cartrix::mapfile {
namespace {

// Times the parsing of one L line and one P line and the appending of one number. Inputs are built
// before each loop, so their setup is not timed, and DoNotOptimize keeps the compiler from
// dropping results that nothing else uses.
void BM_ParseSegment(benchmark::State& state) {
  const std::string line = "L  1483, -333,  388,  1486, -332,  388,  240,  160,  0";
  MapRecord record;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseMapRecord(line, record));
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_ParseSegment);

void BM_ParseLabel(benchmark::State& state) {
  // The comma inside the label takes the path where the label runs to the line's end.
  const std::string line = "P  791,  61, -20, 128, 127, 129, 1, Harbor Bank, by the docks";
  MapRecord record;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseMapRecord(line, record));
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_ParseLabel);

void BM_AppendPixel(benchmark::State& state) {
  std::string out;
  double value = 387.654321;
  for (auto _ : state) {
    out.clear();
    AppendFixed(out, value, 2);
    benchmark::DoNotOptimize(out.data());
    // The value changes on every pass, so the timing does not rest on a single number.
    value += 0.37;
  }
}
BENCHMARK(BM_AppendPixel);

}  // namespace
}  // namespace cartrix::mapfile
