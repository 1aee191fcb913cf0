// Writing the live status through the file services, then the rename.
#include "follow/status_file.h"

#include <new>

#include "follow/live_status.h"
#include "host/ending/failure.h"
#include "host/files/file_name.h"

namespace cartrix::follow {

StatusFile::StatusFile(host::Host& host)
    : host_(host),
      newName_(host::ShapeFileName(kLiveStatusNewName, host.platform)),
      name_(host::ShapeFileName(kLiveStatusName, host.platform)) {}

void StatusFile::Replace(std::string_view object) {
  host::TextFiles& files = host_.files;
  files.OpenChannel(newName_, kChannel, host::ChannelMode::kWrite);
  files.FillTemplate(kChannel, "&", {object});
  files.CloseChannel(kChannel);
  [[maybe_unused]] const host::HostError refused = host_.platform.RenameReplacing(newName_, name_);
}

void StatusFile::TryReplace(std::string_view object) {
  try {
    Replace(object);
    return;
  } catch (const host::Failure&) {
  } catch (const std::bad_alloc&) {
  }
  try {
    host_.files.CloseChannel(kChannel);
  } catch (const host::Failure&) {
    // A close that fails has dropped the channel.
  }
}

}  // namespace cartrix::follow
