// Looks at the followed log through the host's file facts.
#include "follow/log_watch.h"

namespace cartrix::follow {

LogWatch::LogWatch(host::Platform& platform, std::string_view dosName, host::FileHandle handle)
    : platform_(platform), dosName_(dosName), handle_(handle) {
  watching_ = platform_.FactsOf(handle_, &facts_) == host::HostError::kNone && facts_.onDisk;
}

LogWatch::Change LogWatch::Look() {
  if (!watching_) return Change::kNone;
  host::FileFacts now;
  if (++looks_ % kLooksPerNameLook == 0) {
    const host::HostError error = platform_.FactsAt(dosName_, &now);
    if (error == host::HostError::kFileNotFound || error == host::HostError::kPathNotFound) {
      return Change::kGone;
    }
    // A look the host refuses for a moment tells nothing; the next one may.
    if (error == host::HostError::kNone && !now.SameFile(facts_)) return Change::kGone;
  }
  if (platform_.FactsOf(handle_, &now) != host::HostError::kNone) return Change::kNone;
  const bool shrunk = now.size < facts_.size;
  facts_.size = now.size;
  return shrunk ? Change::kShrunk : Change::kNone;
}

}  // namespace cartrix::follow
