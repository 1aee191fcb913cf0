// Standard output and standard error in binary mode, so that pictures and
// messages written there have the same bytes on every system.
#pragma once

namespace cartrix::svg {

// Switches both streams to binary mode where text mode would change line
// ends; elsewhere it does nothing.
void UseBinaryStandardStreams();

}  // namespace cartrix::svg
