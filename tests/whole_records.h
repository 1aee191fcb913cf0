// The check that a file the tool leaves holds nothing but whole map records:
// shared by the tests that run the tool under faults.
#pragma once

#include <string_view>

namespace cartrix::tests {

// Whether bytes is a sequence of whole L and P records, each ending in CR LF.
// A P record's label may hold any byte a log line can hold (no NUL, no 1Ah, a
// CR only right after an LF), so where a label ends is found by trying every
// CR LF after it.
bool WholeRecords(std::string_view bytes);

}  // namespace cartrix::tests
