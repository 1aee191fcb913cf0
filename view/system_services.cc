// What the system services share on every system: the lines of a child's
// output.
#include "system_services.h"

namespace cartrix::view {

void OutputLines::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t start = 0;
  for (std::size_t feed; (feed = pending_.find('\n', start)) != std::string::npos; start = feed + 1) {
    std::string_view line(pending_.data() + start, feed - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    onLine_(line);
  }
  pending_.erase(0, start);
}

void OutputLines::Finish() {
  if (!pending_.empty()) onLine_(pending_);
  pending_.clear();
}

}  // namespace cartrix::view
