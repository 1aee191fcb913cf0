// Looks at the followed log through the host's file facts.
#include "follow/log_watch.h"

namespace cartrix::follow {

LogWatch::LogWatch(host::Platform& platform, std::string_view dosName)
    : platform_(platform), dosName_(dosName) {
  watching_ = platform_.FactsAt(dosName_, &facts_) == host::HostError::kNone && facts_.onDisk;
}

LogWatch::Change LogWatch::Look() {
  if (!watching_) return Change::kNone;
  host::FileFacts now;
  const host::HostError error = platform_.FactsAt(dosName_, &now);
  if (error == host::HostError::kFileNotFound || error == host::HostError::kPathNotFound) {
    return Change::kGone;
  }
  // A look the host refuses for a moment tells nothing; the next one may.
  if (error != host::HostError::kNone) return Change::kNone;
  if (!now.SameFile(facts_)) return Change::kGone;
  const bool shrunk = now.size < facts_.size;
  facts_.size = now.size;
  return shrunk ? Change::kShrunk : Change::kNone;
}

}  // namespace cartrix::follow
