// Standard output in binary mode, so that pictures written there have the
// same bytes on every system.
#pragma once

namespace cartrix::svg {

// Switches standard output to binary mode where text mode would change line
// ends; elsewhere it does nothing.
void UseBinaryStandardOutput();

}  // namespace cartrix::svg
