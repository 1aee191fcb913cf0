// Entry point of cartrix-svg.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "binary_streams.h"
#include "tool.h"

int main(int argc, char** argv) {
  cartrix::svg::UseBinaryStandardStreams();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return cartrix::svg::RunTool(args, std::cout, std::cerr);
  } catch (const std::exception& failure) {
    // Only what the system itself refuses (such as memory) gets here.
    std::cerr << "cartrix-svg: " << failure.what() << "\n";
    return cartrix::svg::kStatusSomeFailed;
  }
}
