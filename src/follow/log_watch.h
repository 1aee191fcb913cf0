// What a look at a followed log finds: the file at its name is still the one
// that was opened and has not shrunk, or it is gone, replaced or shorter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/platform.h"

namespace cartrix::follow {

class LogWatch {
 public:
  enum class Change {
    kNone,    // the same file, as long as before or longer
    kGone,    // no file at the name, or another one (the log was replaced)
    kShrunk,  // the same file, shorter than at the last look
  };

  // Takes the identity and size of the file at the log's DOS name (the name
  // the log's channel holds), right after the log was opened. A host that
  // cannot tell a file's identity has nothing to watch: every look finds no
  // change.
  LogWatch(host::Platform& platform, std::string_view dosName);

  Change Look();

 private:
  host::Platform& platform_;
  std::string dosName_;
  bool watching_ = false;
  host::FileFacts facts_;
};

}  // namespace cartrix::follow
