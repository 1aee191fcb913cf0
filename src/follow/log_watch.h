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

  // Finding the file at a name costs more than asking an open handle (on
  // Windows most): the name is looked at only every this many looks, about
  // once a second; the size every time.
  static constexpr int kLooksPerNameLook = 4;

  // Takes the identity and size of the open log (its handle, and the DOS name
  // its channel holds), right after the log was opened. A host that cannot
  // tell a file's identity has nothing to watch: every look finds no change.
  LogWatch(host::Platform& platform, std::string_view dosName, host::FileHandle handle);

  Change Look();

 private:
  host::Platform& platform_;
  std::string dosName_;
  host::FileHandle handle_;
  bool watching_ = false;
  host::FileFacts facts_;
  int looks_ = 0;
};

}  // namespace cartrix::follow
