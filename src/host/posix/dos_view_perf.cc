// Micro-benchmarks of the DOS view in a maps folder of 1,000 long-named zone
// files: building its name table, and the repeated short path and open of
// one zone file while the folder stays unchanged.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/files/file_name.h"
#include "host/names/dos_names.h"
#include "host/names/long_names.h"
#include "host/posix/posix_platform.h"

namespace cartrix::host {
namespace {

// Times two costs over the same generated names. The first benchmark builds a DosNameTable from
// names held in memory; the second fills a real temp folder, makes it the working directory and
// repeats GetShortPath, Open and Close on one file. Setup and cleanup stay outside the timed
// loops.
constexpr int kZoneFiles = 1000;

std::string ZoneFile(int i) { return "Forest Ruins " + std::to_string(i) + ".txt"; }

void BM_NameTableOfAMapsFolder(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kZoneFiles; ++i) names.push_back(ZoneFile(i));
  for (auto _ : state) {
    DosNameTable table(names);
    // Using the size keeps the optimizer from dropping a table nothing else reads.
    benchmark::DoNotOptimize(table.size());
  }
}
BENCHMARK(BM_NameTableOfAMapsFolder);

void BM_ShortPathAndOpenInAnUnchangedFolder(benchmark::State& state) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/cartrix-perf-XXXXXX";
  // mkdtemp overwrites the six X's in place, so pattern holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string folder = std::filesystem::canonical(pattern).string();
  for (int i = 0; i < kZoneFiles; ++i) {
    ::close(::open((folder + "/" + ZoneFile(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  // A folder nobody has touched for an hour.
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  // Set after the files are made, since each new entry moves the folder's modification time to
  // now.
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, folder.c_str(), times, 0);
  // Taken before chdir, so that fchdir can leave the folder before it is removed.
  const int previous = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (::chdir(folder.c_str()) == 0) {
    static const char* const argv[] = {"cartrix", nullptr};
    // Built after chdir, because the platform captures the working directory on construction.
    PosixPlatform platform(1, argv, nullptr);
    const std::string source = ZoneFile(500) + '\0';
    for (auto _ : state) {
      std::string buffer = NewPathBuffer();
      GetShortPath(platform, buffer, source);
      FileHandle handle;
      if (platform.Open(ShapeFileName(TrimNul(buffer), platform), Access::kReadWrite, &handle) ==
          HostError::kNone) {
        platform.Close(handle);
      }
    }
    // A plain total for this platform, not divided by the iterations.
    state.counters["listings"] = static_cast<double>(platform.view().cache().listings());
  }
  (void)::fchdir(previous);
  ::close(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ShortPathAndOpenInAnUnchangedFolder);

}  // namespace
}  // namespace cartrix::host
