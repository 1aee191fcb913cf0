// Writing the live status through the file services, then the rename.
#include "follow/status_file.h"

#include "follow/live_status.h"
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

}  // namespace cartrix::follow
