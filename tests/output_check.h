// The check that what a run of the tool printed fits its exit status: shared
// by the robustness test and the whole-program fuzz target.
#pragma once

#include <string>

namespace cartrix::tests {

// Empty when the standard output fits the exit status (nothing after a
// normal end, one of the status-1 messages such as the refused rename, the
// exact failure report for a failure number), else what is wrong.
std::string CheckOutput(int status, const std::string& out);

}  // namespace cartrix::tests
