// Command line reading and its usage errors.
#include "options.h"

#include <string_view>

#include "mapfile/long_option.h"

namespace cartrix::view {

// Reads the arguments into options or into one usage error, and holds the help text. A single pass
// hands long options to mapfile::ReadLongOption and collects the rest as operands, ending at the
// first error. Rules that join several arguments are checked after the pass, because operands and
// options may come in either order. The operand stays plain text here; whether it names a folder
// or a log is for the caller to find out.
const char kHelpText[] =
    "Usage: cartrix-view [OPTION]... [FOLDER]\n"
    "  or:  cartrix-view [OPTION]... --follow LOG\n"
    "  or:  cartrix-view [OPTION]... LOG\n"
    "Show the Cartrix maps of FOLDER (the current one by default) in the browser,\n"
    "at http://127.0.0.1:PORT/. With a LOG, serve the current folder and run\n"
    "'cartrix --follow LOG' in it, so that /live shows the map while it is drawn.\n"
    "\n"
    "      --follow=LOG   run cartrix --follow LOG in the current folder\n"
    "      --port=N       the port to serve on (default 8717; 0 takes any free\n"
    "                     port, and the address printed tells which)\n"
    "      --no-open      do not open the page in the default browser\n"
    "      --help         show this help and end\n"
    "      --version      show the version and end\n"
    "\n"
    "Ctrl-C ends it. Exit status: 0 when served (with a LOG, the status of\n"
    "cartrix), 1 when it could not serve, 2 for a usage error.\n";

namespace {

bool ReadPort(std::string_view text, std::uint16_t& port) {
  // Five digits make at most 99999, so the sum cannot overflow before the range check.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return false;
  // The port is written only on success, so refused text leaves the default in place.
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  std::string& error = parsed.error;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as operands, as does everything after "--", even a
    // second "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] != '-') {
      // Just the dash and its letter are named, so "-p80" is reported as '-p'.
      error = "unknown option '" + arg.substr(0, 2) + "'";
      continue;
    }
    static constexpr std::string_view kValued[] = {"port", "follow"};
    static constexpr std::string_view kFlags[] = {"help", "version", "no-open"};
    mapfile::LongOption option;
    // The index goes along because a value may be the next argument: after "--port 0" the loop
    // must go on behind the "0".
    error = mapfile::ReadLongOption(args, i, kValued, kFlags, option);
    if (!error.empty()) continue;
    const std::string& name = option.name;
    const std::optional<std::string>& value = option.value;
    if (name == "port") {
      if (!ReadPort(*value, options.port)) {
        error = "--port wants a port number from 0 to 65535, not '" + *value + "'";
      }
    } else if (name == "follow") {
      if (value->empty()) error = "--follow wants the name of a log";
      options.follow = *value;
    } else if (name == "help") {
      options.help = true;
    } else if (name == "version") {
      options.version = true;
    } else {
      // What is left here is "no-open". A new entry in kFlags needs its own branch above, or it
      // would land here and keep the browser closed.
      options.open = false;
    }
  }
  // Help and version skip the operand checks, so "a b --help" shows the help. An error met earlier
  // in the pass still wins, as the loop ended there.
  if (!error.empty() || options.help || options.version) return parsed;
  if (operands.size() > 1) {
    error = "one FOLDER or LOG at most, and " + std::to_string(operands.size()) + " are given";
  } else if (operands.size() == 1 && options.follow) {
    error = "--follow serves the current folder: no FOLDER goes with it";
  } else if (operands.size() == 1) {
    options.operand = operands.front();
  }
  return parsed;
}

}  // namespace cartrix::view
