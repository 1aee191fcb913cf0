// Entry point of cartrix-view: the command line, the server, the follow child
// and the exit status.
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "http_server.h"
#include "options.h"
#include "site.h"
#include "system_services.h"

namespace fs = std::filesystem;
using namespace cartrix::view;

namespace {

// Turns the command line into a running local server: the arguments are checked, the port is
// bound, the address is printed, and the main thread then stays in server.Run until the server is
// stopped. With a log, cartrix runs as a child and a watcher thread ties the two lifetimes
// together, stopping the server when the child ends. On the way out the child is stopped and the
// watcher joined before the child's status is read. The entry points gather the arguments and turn
// an exception into status 1.
constexpr int kStatusServed = 0;
constexpr int kStatusCannotServe = 1;
constexpr int kStatusUsage = 2;

// Going through u8string makes the path read the bytes as UTF-8 on every platform; a plain string
// would be taken in the system's narrow encoding, which on Windows need not be UTF-8.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

int CannotServe(const std::string& message) {
  std::cerr << "cartrix-view: " << message << "\n";
  return kStatusCannotServe;
}

int Run(const std::vector<std::string>& args) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "cartrix-view: " << parsed.error
              << "\nTry 'cartrix-view --help' for more information.\n";
    return kStatusUsage;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::cout << kHelpText;
    return kStatusServed;
  }
  if (options.version) {
    std::cout << "cartrix-view " CARTRIX_VIEW_VERSION "\n";
    return kStatusServed;
  }
  fs::path folder = ".";
  std::optional<std::string> log = options.follow;
  if (options.operand) {
    // With an error code these checks answer false where they would otherwise throw, so an
    // unreadable operand ends in the message below.
    std::error_code error;
    const fs::path operand = PathOf(*options.operand);
    if (fs::is_regular_file(operand, error)) {
      log = options.operand;  // a log dropped on the program
    } else if (fs::is_directory(operand, error)) {
      folder = operand;
    } else {
      return CannotServe(*options.operand + ": no such folder or log");
    }
  }
  fs::path cartrix;
  if (log) {
#ifdef _WIN32
    cartrix = ProgramFolder() / "cartrix.exe";
#else
    cartrix = ProgramFolder() / "cartrix";
#endif
    std::error_code error;
    // Checked before the port is bound, so a missing cartrix ends the run with nothing started and
    // no address printed.
    if (!fs::is_regular_file(cartrix, error)) {
      return CannotServe("cartrix is not beside cartrix-view (" + cartrix.string() + ")");
    }
  }

  HttpServer server(MakeSite(folder));
  std::string problem;
  // Listening comes before the address is built because with port 0 the number is known only once
  // the port is bound.
  if (!server.Listen(options.port, problem)) return CannotServe(problem);
  const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
  std::cout << address << std::endl;

  // Declared before the child because the line callback refers to it: locals are destroyed in
  // reverse order, so the mutex outlives the child.
  std::mutex outputMutex;
  std::unique_ptr<ChildProcess> child;
  std::thread watcher;
  int childStatus = kStatusServed;
  if (log) {
    child = ChildProcess::Start(cartrix, {"--follow", *log},
                                [&outputMutex](std::string_view line) {
                                  std::lock_guard<std::mutex> lock(outputMutex);
                                  std::cout << line << std::endl;
                                },
                                problem);
    // This return comes before the watcher starts; destroying a thread that is still joinable
    // would end the program.
    if (!child) return CannotServe("cannot start " + cartrix.string() + ": " + problem);
    // When cartrix ends by itself, so does the viewer, with its status.
    watcher = std::thread([&] {
      // The status is stored before the server is told to stop, and read only after the join, so
      // it needs no lock.
      childStatus = child->Wait();
      server.Stop();
    });
  }
  // Run holds this thread until the server stops, so the browser has to be opened first.
  if (options.open) OpenInBrowser(log ? address + "live" : address);
  server.Run();
  IgnoreStopSignals();
  if (child) {
    // Control gets here both when the server was stopped first and when the child ended by itself,
    // so Stop may meet a child that has already ended.
    if (!child->Stop()) {
      std::cerr << "cartrix-view: cartrix could not be stopped the ordinary way here (no console "
                   "to pass the break on), so it was ended at once; its next run files what it "
                   "left pending\n";
    }
    // The watcher uses child, childStatus and server by reference, so it must be finished before
    // the status is returned and these locals go away.
    watcher.join();
  }
  // No thread of the viewer's is left when it ends: the connections that
  // browsers still hold open end here.
  server.EndConnections();
  return child ? childStatus : kStatusServed;
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

// The arguments come in as UTF-16 and go on as UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    // The program name is skipped, and PathOf later reverses this conversion for the operand.
    const std::u8string text = fs::path(argv[i]).u8string();
    args.emplace_back(text.begin(), text.end());
  }
  try {
    return Run(args);
  } catch (const std::exception& failure) {
    std::cerr << "cartrix-view: " << failure.what() << "\n";
    return kStatusCannotServe;
  }
}
#else
int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& failure) {
    std::cerr << "cartrix-view: " << failure.what() << "\n";
    return kStatusCannotServe;
  }
}
#endif
