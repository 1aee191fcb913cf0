// The command line of cartrix-svg, read by GNU conventions: long options with
// "=" or a separate value, -o with its value attached or separate, "--" to end
// the options, operands anywhere before it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game_map_options.h"
#include "render_map.h"

namespace cartrix::svg {

struct Options {
  bool help = false;
  bool version = false;
  bool all = false;
  bool force = false;
  bool strict = false;
  std::optional<std::string> output;  // -o; "-" is standard output
  RenderSettings render;
  // --eq2: game map images and map style entries instead of a picture.
  std::optional<GameMapOptions> gameMap;
  // The zone files; with --all, the folder (at most one, "." when none).
  std::vector<std::string> operands;
};

// Options, or the message of a usage error.
struct ParsedCommandLine {
  Options options;
  std::string error;  // empty when the command line is sound
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
extern const char kHelpText[];

}  // namespace cartrix::svg
