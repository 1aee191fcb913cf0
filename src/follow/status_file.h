// The live status file in the maps folder, replaced in one step: each update
// is written whole under a name of its own and then renamed over the last
// one, so that a viewer always reads a whole status.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"

namespace cartrix::follow {

class StatusFile {
 public:
  // The channel an update is written through.
  static constexpr int kChannel = 6;

  // Shapes both names in the working folder (the run's current directory).
  explicit StatusFile(host::Host& host);

  // Writes the object and CR LF, and puts it in place of the last status. A
  // rename that the host refuses (another program holds the status file)
  // leaves the last status in place; the next update tries again.
  void Replace(std::string_view object);
  // The same as far as the host lets it, raising nothing: after a failure
  // the last status stays in place and the channel is closed.
  void TryReplace(std::string_view object);

 private:
  host::Host& host_;
  std::string newName_;
  std::string name_;
};

}  // namespace cartrix::follow
