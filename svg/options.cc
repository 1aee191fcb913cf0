// Command line reading and its usage errors.
#include "options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "mapfile/long_option.h"
#include "mapfile/number_text.h"

namespace cartrix::svg {

using mapfile::ReadNumber;

// Turns the argument list into Options or one usage message. ParseCommandLine walks the arguments
// once and stops at the first error; the value parsers it calls answer with an empty string for
// success and with the message otherwise. Game map values gather in a local GameMapOptions while
// the lists given and refused note which options came by. Combinations are judged after that walk,
// when it is known whether --eq2 was among them, so the order of the options does not matter.
const char kHelpText[] =
    "Usage: cartrix-svg [OPTION]... ZONEFILE...\n"
    "  or:  cartrix-svg [OPTION]... --all [FOLDER]\n"
    "  or:  cartrix-svg --eq2=NAME [--levels=H1,H2,...] [OPTION]... ZONEFILE\n"
    "  or:  cartrix-svg --eq2=NAME --pack=PNG [OPTION]...\n"
    "Draw Cartrix zone files (L and P map records) as SVG pictures: NAME.svg\n"
    "beside each NAME.txt, north up and east to the right.\n"
    "\n"
    "  -o, --output=FILE     write the picture of the one ZONEFILE to FILE\n"
    "                        (- for standard output)\n"
    "      --all             draw every map file of FOLDER (the current one by\n"
    "                        default) and write its index.html\n"
    "      --force           replace files that cartrix-svg did not write, or\n"
    "                        that were changed since\n"
    "      --height=LOW:HIGH draw only what lies in that band of heights\n"
    "      --no-labels       leave the labels out\n"
    "      --flip-x          mirror east and west\n"
    "      --flip-y          mirror north and south\n"
    "      --size=PIXELS     the longer side of the picture (default 1000)\n"
    "      --strict          treat lines that are not map records as errors\n"
    "\n"
    "Game map images (--eq2): map_NAME_i.dds, .png and .svg for each level i (0\n"
    "the highest) and NAME_mapstyles.xml with their map style entries.\n"
    "      --eq2=NAME        the entries' name: letters, digits and _ only\n"
    "      --levels=H1,...   the heights between levels, ascending\n"
    "      --image=WxH       the image region in pixels (default 436x506)\n"
    "      --dds=FORMAT      dxt1 (the default), dxt5 or rgba\n"
    "      --background=RRGGBB  the colour behind the map, or none (transparent,\n"
    "                        not with dxt1); default a parchment tone\n"
    "      --font=FILE       the TrueType font of the labels\n"
    "      --output-dir=DIR  the folder of the files (default the current one)\n"
    "      --pack=PNG        turn a touched-up map_NAME_i.png into its DDS\n"
    "\n"
    "      --help            show this help and end\n"
    "      --version         show the version and end\n"
    "\n"
    "Exit status: 0 when every picture was written, 1 when an input could not\n"
    "be read or an output not written, 2 for a usage error.\n";

namespace {

constexpr int kLargestSize = 100000;

// ReadNumber cuts the number off this function's own copy of the view, so whatever is left makes
// the text fail: "2:3" reads 2 and leaves ":3". value may already be changed when the answer is
// false.
bool ReadWhole(std::string_view text, double& value) {
  return ReadNumber(text, value) && text.empty();
}

// Fills a local band first, so render keeps its old band when the text is refused.
std::string ParseHeight(std::string_view value, RenderSettings& render) {
  // The first colon divides the text. A second one stays in the upper half, where ReadWhole
  // refuses it, as in "1:2:3".
  const std::size_t colon = value.find(':');
  HeightBand band;
  if (colon == std::string_view::npos || !ReadWhole(value.substr(0, colon), band.low) ||
      !ReadWhole(value.substr(colon + 1), band.high)) {
    return "--height wants LOW:HIGH, two numbers, not '" + std::string(value) + "'";
  }
  // Equal bounds pass: 1.5:1.5 is a band of that single height.
  if (band.low > band.high) {
    return "--height " + std::string(value) + ": LOW lies above HIGH";
  }
  render.band = band;
  return "";
}

// Takes plain digits without sign, point or exponent, unlike the heights, which go through
// ReadNumber.
std::string ParseSize(std::string_view value, RenderSettings& render) {
  int size = 0;
  bool digits = !value.empty();
  for (const char c : value) {
    // The test of size stands before the multiplication, so size is at most 100000 when multiplied
    // and at most 1000009 afterwards. However long the run of digits, int cannot overflow.
    if (c < '0' || c > '9' || size > kLargestSize) {
      digits = false;
      break;
    }
    size = size * 10 + (c - '0');
  }
  // The upper bound is tested again because the loop looks at size before adding a digit: for
  // "100001" it ends with 100001 and no complaint. The lower bound refuses "0" and "000".
  if (!digits || size < 1 || size > kLargestSize) {
    return "--size wants a whole number of pixels from 1 to " + std::to_string(kLargestSize) +
           ", not '" + std::string(value) + "'";
  }
  render.sizePixels = size;
  return "";
}

// A name listed here must also stand in kValued of ParseCommandLine, which passes *value on
// without a test.
bool IsGameMapOption(std::string_view name) {
  static constexpr std::string_view kNames[] = {"eq2",        "levels", "image",      "dds",
                                                "background", "font",   "output-dir", "pack"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Expects a name that IsGameMapOption accepts. The last branch takes whatever is left, today
// "pack", so a name added to that list without a branch here would overwrite the pack file.
std::string ParseGameMapOption(const std::string& name, std::string_view value,
                               GameMapOptions& gameMap, std::vector<std::string>& given) {
  // Noted with its dashes, the form that the messages print and that the search for "--eq2"
  // compares.
  given.push_back("--" + name);
  if (name == "eq2") return ParseGameMapName(value, gameMap);
  if (name == "levels") return ParseLevels(value, gameMap);
  if (name == "image") return ParseImageSize(value, gameMap);
  if (name == "dds") return ParseDdsFormat(value, gameMap);
  if (name == "background") return ParseBackground(value, gameMap);
  // The five options above get even an empty value, so that their parsers can word the error:
  // "--eq2=" is answered with the rule for names. The three file and folder options share this
  // message.
  if (value.empty()) return "option '--" + name + "' wants a value";
  if (name == "font") {
    gameMap.font = value;
  } else if (name == "output-dir") {
    gameMap.outputDir = value;
  } else {
    gameMap.pack = value;
  }
  return "";
}

// The rules between --eq2, its options and the others.
std::string CheckGameMapOptions(bool eq2, const std::vector<std::string>& given,
                                const std::vector<std::string>& refused,
                                const GameMapOptions& gameMap,
                                const std::vector<std::string>& operands) {
  // front() needs an entry: the caller comes here only when --eq2 was given or the list is not
  // empty, and without --eq2 that leaves the second case.
  if (!eq2) return given.front() + " goes with --eq2 only";
  if (!refused.empty()) {
    const std::string& option = refused.front();
    // Reports the first refused option and no other. The last reason serves --flip-x and --flip-y,
    // so a new refused option needs its own line here.
    const char* why = option == "--height" ? "--levels divides a zone by height"
                      : option == "--size" ? "--image gives the size"
                      : option == "--all"  ? "it draws one zone file"
                      : option == "-o"     ? "--output-dir names the folder"
                                           : "the game's map faces north up";
    return option + " does not go with --eq2: " + why;
  }
  // DXT1 is the default format, so --background=none by itself ends here. The test stands before
  // the --pack branch and so holds for packing too.
  if (!gameMap.background && gameMap.format == DdsFormat::kDxt1) {
    return "--background=none wants --dds=dxt5 or --dds=rgba: DXT1 keeps no transparency";
  }
  // Packing reads a PNG in place of a zone file, so it has to return before the count of operands
  // below, which demands exactly one.
  if (gameMap.pack) {
    if (!operands.empty()) return "--pack takes no zone file: it packs the PNG it names";
    return "";
  }
  if (operands.size() != 1) {
    return operands.empty()
               ? "--eq2 wants the zone file to draw"
               : "--eq2 draws one zone file, and " + std::to_string(operands.size()) + " are given";
  }
  return "";
}

}  // namespace

// On an error, options holds what was read up to that point and is not meant for use. A repeated
// --output, --height or --size keeps its last value.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  std::string& error = parsed.error;
  GameMapOptions gameMap;
  std::vector<std::string> given;    // the game map options given, by name
  std::vector<std::string> refused;  // options that do not go with --eq2
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are operands. The size test also guards the look at arg[1]
    // further down.
    if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      options.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] != '-') {
      // Short options: only -o, with its value attached or next.
      if (arg[1] != 'o') {
        error = "unknown option '-" + std::string(1, arg[1]) + "'";
      } else if (arg.size() > 2) {
        options.output = arg.substr(2);
      } else if (i + 1 < args.size()) {
        // Takes the next argument whatever it looks like, and steps over it so that it is not read
        // again as an option or operand.
        options.output = args[++i];
      } else {
        error = "option '-o' wants a file name";
      }
      continue;
    }
    // An option needs an entry in one of these tables and a branch below. The branches for valued
    // names dereference value untested, so a name belongs in kValued exactly when its branch does
    // that.
    static constexpr std::string_view kValued[] = {"output",     "height", "size",      "eq2",
                                                   "levels",     "image",  "dds",       "font",
                                                   "background", "pack",   "output-dir"};
    static constexpr std::string_view kFlags[] = {"help",   "version",   "all",    "force",
                                                  "strict", "no-labels", "flip-x", "flip-y"};
    mapfile::LongOption option;
    // i goes along because a separate value uses up the next argument: "--size 640" takes two.
    error = mapfile::ReadLongOption(args, i, kValued, kFlags, option);
    if (!error.empty()) continue;
    const std::string& name = option.name;
    const std::optional<std::string>& value = option.value;
    if (IsGameMapOption(name)) {
      error = ParseGameMapOption(name, *value, gameMap, given);
    } else if (name == "output") {
      options.output = *value;
    } else if (name == "height") {
      // Noted, not refused, since --eq2 may still follow.
      refused.push_back("--height");
      error = ParseHeight(*value, options.render);
    } else if (name == "size") {
      refused.push_back("--size");
      error = ParseSize(*value, options.render);
    } else if (name == "help") {
      options.help = true;
    } else if (name == "version") {
      options.version = true;
    } else if (name == "all") {
      refused.push_back("--all");
      options.all = true;
    } else if (name == "force") {
      options.force = true;
    } else if (name == "strict") {
      options.strict = true;
    } else if (name == "no-labels") {
      options.render.labels = false;
    } else if (name == "flip-x") {
      refused.push_back("--flip-x");
      options.render.facing.flipX = true;
    } else if (name == "flip-y") {
      refused.push_back("--flip-y");
      options.render.facing.flipY = true;
    }
  }
  // Leaves before the operand rules, so --help needs no zone file. A bad option beside --help is
  // still reported, because the loop has read on.
  if (!error.empty() || options.help || options.version) return parsed;
  const bool eq2 = std::find(given.begin(), given.end(), "--eq2") != given.end();
  if (eq2 || !given.empty()) {
    // Added here so that -o and --output share one entry. It comes last in the list, so any other
    // refused option is reported before it.
    if (options.output) refused.push_back("-o");
    error = CheckGameMapOptions(eq2, given, refused, gameMap, options.operands);
    // gameMap is set only once the rules have passed, so a value in it means a sound --eq2 command
    // line.
    if (error.empty() && eq2) options.gameMap = std::move(gameMap);
    return parsed;
  }
  if (options.all) {
    if (options.operands.size() > 1) {
      error = "--all takes one folder";
    } else if (options.output) {
      error = "--all writes beside the maps: -o does not go with it";
    } else if (options.operands.empty()) {
      // After this, a sound --all has exactly one operand.
      options.operands.push_back(".");
    }
  } else if (options.operands.empty()) {
    error = "no zone file given";
  } else if (options.output && options.operands.size() > 1) {
    error = "-o names the output of one zone file, and " + std::to_string(options.operands.size()) +
            " are given";
  }
  return parsed;
}

}  // namespace cartrix::svg
