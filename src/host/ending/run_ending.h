// How a run ends: the normal end, the failure report, the break, and the
// ending sequence they share (every channel closed with its pending bytes
// written, the key prompt at a terminal, the exit status). Each returns the
// process exit status.
#pragma once

#include <string_view>

#include "host/ending/failure.h"
#include "host/host.h"

namespace cartrix::host {

// What the key prompt shows before it waits.
inline constexpr std::string_view kKeyPrompt = "\r\nHit any key to return to system";

// Ends the run at a step boundary when a break key (a stop signal) came in,
// or, while breaks are held, keeps it for the run.
void CheckBreak(Host& host);

// The normal end, with the given exit status (0, or 1 after a refused rename).
int EndRun(Host& host, int status);

// The failure report, then the ending sequence; the exit status is the
// failure number.
int ReportFatal(Host& host, const Failure& failure);

// "*Break*", then the ending sequence; the exit status is 128 + the signal.
int ReportBreak(Host& host, int signal);

// The report line of a failure: CR LF, text, location, CR LF.
std::string FailureReport(const Failure& failure);

}  // namespace cartrix::host
