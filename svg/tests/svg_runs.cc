// The cartrix-svg runs and fixture places shared by its end-to-end tests.
#include "svg_runs.h"

#include <cstdlib>
#include <sstream>

namespace cartrix::svg::tests {

namespace fs = std::filesystem;

// Helpers that turn a bare name into something a test can use. The binary, the fixture folder and
// the source tree come from build-time macros, while other programs are looked up on PATH when the
// test runs.
RunResult RunSvg(const fs::path& workDir, const std::vector<std::string>& args) {
  return cartrix::tests::RunProgram(CARTRIX_SVG_BINARY, workDir, args);
}

fs::path FixtureFolder(const std::string& name) { return fs::path(CARTRIX_SVG_TEST_DATA) / name; }

Entries SampleZoneFiles() {
  return cartrix::tests::ListEntries(SourceFile("tests/fixtures/sample"));
}

std::optional<std::string> FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry stands for the current folder, so "/bin::/usr/bin" tries ./name second.
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    // With an error code, an unreadable folder counts as no match instead of throwing.
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return std::nullopt;
}

fs::path SourceFile(const std::string& relative) { return fs::path(CARTRIX_SOURCE_DIR) / relative; }

}  // namespace cartrix::svg::tests
