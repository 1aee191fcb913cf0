// The cartrix-svg runs and fixture places shared by its end-to-end tests.
#include "svg_runs.h"

namespace cartrix::svg::tests {

namespace fs = std::filesystem;

RunResult RunSvg(const fs::path& workDir, const std::vector<std::string>& args) {
  return cartrix::tests::RunProgram(CARTRIX_SVG_BINARY, workDir, args);
}

fs::path FixtureFolder(const std::string& name) { return fs::path(CARTRIX_SVG_TEST_DATA) / name; }

Entries SampleZoneFiles() {
  return cartrix::tests::ListEntries(SourceFile("tests/fixtures/sample"));
}

fs::path SourceFile(const std::string& relative) { return fs::path(CARTRIX_SOURCE_DIR) / relative; }

}  // namespace cartrix::svg::tests
