// The ending sequence of a run and its reports.
#include "host/ending/run_ending.h"

#include <cstdio>
#include <string>

#include "host/files/working_folder.h"

namespace cartrix::host {
namespace {

enum class Reason { kNormal, kFailure, kBreak };

void ShowKeyPrompt(Host& host) {
  host.console.Write(kKeyPrompt);
  host.platform.WaitForKey();
  host.console.Write("\r\n");
}

// Closes every channel; a failure while closing is reported and the rest are
// closed still. The first failure of the run decides the exit status. The
// working folder is let go once nothing is open there and the run's last
// write is done, before the key prompt waits.
int EndingSequence(Host& host, Reason reason, int status) {
  for (;;) {
    try {
      host.files.CloseAll();
      break;
    } catch (const Failure& failure) {
      host.console.Write(FailureReport(failure));
      if (reason == Reason::kNormal) {
        reason = Reason::kFailure;
        status = failure.number;
      }
    }
  }
  if (host.lastWrite) {
    const std::function<void()> write = std::move(host.lastWrite);
    host.lastWrite = nullptr;
    write();
  }
  ReleaseWorkingFolder(host);
  if (reason != Reason::kNormal && host.console.inputIsConsole() &&
      host.console.outputIsConsole()) {
    ShowKeyPrompt(host);
  }
  return status;
}

}  // namespace

void CheckBreak(Host& host) {
  const int signal = host.platform.TakeBreakEvent();
  if (signal == 0) return;
  if (!host.holdBreaks) throw BreakEnd{signal};
  if (host.heldBreak == 0) host.heldBreak = signal;
}

std::string FailureReport(const Failure& failure) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", failure.site.segment, failure.site.offset);
  std::string report = "\r\n";
  report += FailureText(failure.number);
  report += " in line No line number in module CARTRIX  at address ";
  report += address;
  report += "\r\n";
  return report;
}

int EndRun(Host& host, int status) { return EndingSequence(host, Reason::kNormal, status); }

int ReportFatal(Host& host, const Failure& failure) {
  host.console.Write(FailureReport(failure));
  return EndingSequence(host, Reason::kFailure, failure.number);
}

int ReportBreak(Host& host, int signal) {
  host.console.Write("*Break*");
  return EndingSequence(host, Reason::kBreak, 128 + signal);
}

}  // namespace cartrix::host
