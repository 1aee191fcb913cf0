// The cartrix-svg program: its command line, its inputs and outputs, its
// messages and its exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cartrix::svg {

inline constexpr int kStatusDone = 0;
inline constexpr int kStatusSomeFailed = 1;
inline constexpr int kStatusUsage = 2;

// Runs the program on the arguments after its name; out is standard output
// (in binary mode), err standard error. Gives the exit status.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cartrix::svg
