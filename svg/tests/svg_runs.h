// Runs of the real cartrix-svg binary for its end-to-end tests, and the
// checked-in files they compare with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_cartrix.h"

namespace cartrix::svg::tests {

using cartrix::tests::Entries;
using cartrix::tests::RunResult;

// Runs cartrix-svg in workDir with the arguments.
RunResult RunSvg(const std::filesystem::path& workDir, const std::vector<std::string>& args);

// The folder of expected files of one case: svg/tests/fixtures/NAME.
std::filesystem::path FixtureFolder(const std::string& name);

// The zone files cartrix makes from the bundled sample log, as its own
// golden tests keep them.
Entries SampleZoneFiles();

// The full path of a program on PATH.
std::optional<std::string> FindTool(const std::string& name);

// The path of a file of the source tree, from its relative name.
std::filesystem::path SourceFile(const std::string& relative);

}  // namespace cartrix::svg::tests
