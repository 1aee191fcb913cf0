// Test helper: runs an action and gives the number of the failure it raised,
// or 0 when it raised none.
#pragma once

#include "host/ending/failure.h"

namespace cartrix::host {

template <typename Action>
int FailureOf(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

}  // namespace cartrix::host
