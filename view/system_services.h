// What the viewer needs of the system beyond files and sockets: its own
// folder, the cartrix --follow child and the default browser.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cartrix::view {

// The folder that holds this program's binary; empty when unknown.
std::filesystem::path ProgramFolder();

// A program run as a child: standard input from the null device, standard
// output through a pipe whose lines go to onLine (on a thread of its own),
// standard error shared with the viewer.
class ChildProcess {
 public:
  // Starts program, a full path, with the arguments after its name, in the
  // current folder; nullptr with a message when it cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                             const std::vector<std::string>& args,
                                             std::function<void(std::string_view line)> onLine,
                                             std::string& error);
  virtual ~ChildProcess() = default;
  // Asks it to stop the way a follow run stops normally: SIGTERM, or
  // Ctrl-Break to its own process group on Windows. Where that cannot be
  // sent (on Windows, a viewer without a console to pass it on, as under
  // Wine), it ends the child at once with status 1 instead, which a follow
  // run survives (its next run files what it left pending), and gives false.
  virtual bool Stop() = 0;
  // Waits for its end and the last of its output; its exit status (128 and
  // the signal's number when a signal ended it).
  virtual int Wait() = 0;
};

// Splits what a child writes into lines (LF, or CR LF) for onLine; a last
// line without a line end comes with Finish.
class OutputLines {
 public:
  explicit OutputLines(std::function<void(std::string_view line)> onLine)
      : onLine_(std::move(onLine)) {}
  void Feed(std::string_view bytes);
  void Finish();

 private:
  std::function<void(std::string_view line)> onLine_;
  std::string pending_;
};

// Opens url in the default browser, without waiting for it.
void OpenInBrowser(const std::string& url);

// From here on a stop signal (Ctrl-C, SIGTERM, SIGHUP; Ctrl-Break and the
// console's events on Windows) changes nothing: the viewer ends with the
// status it has, also once the server that caught them is gone. Called on
// the last thread that the viewer joins.
void IgnoreStopSignals();

}  // namespace cartrix::view
