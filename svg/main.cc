// Entry point of cartrix-svg.
#include <iostream>
#include <string>
#include <vector>

#include "stdout_binary.h"
#include "tool.h"

int main(int argc, char** argv) {
  cartrix::svg::UseBinaryStandardOutput();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cartrix::svg::RunTool(args, std::cout, std::cerr);
}
