// Shared files on POSIX systems: opened without following a symbolic link and
// without blocking on a fifo, then checked to be a regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared_file.h"

namespace cartrix::view {

namespace {

// Reads a regular file through a descriptor that the object owns and closes when destroyed. Open
// uses one fstat result for both the file check and the identity, so both describe the file that
// was opened, even if its name passes to another. Size asks anew at each call and so follows
// growth.
class PosixFile final : public SharedFile {
 public:
  PosixFile(int descriptor, const struct stat& status)
      : descriptor_(descriptor),
        identity_(std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino)) {}
  ~PosixFile() override { close(descriptor_); }

  const std::string& Identity() const override { return identity_; }

  std::uint64_t Size() const override {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
  }

  long long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
    for (;;) {
      // pread takes its own offset and leaves the descriptor's position alone, so calls do not
      // depend on their order. A signal's interruption is retried.
      const ssize_t got = pread(descriptor_, buffer, size, static_cast<off_t>(offset));
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

 private:
  int descriptor_;
  std::string identity_;
};

}  // namespace

std::unique_ptr<SharedFile> SharedFile::Open(const std::filesystem::path& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return nullptr;
  }
  return std::make_unique<PosixFile>(descriptor, status);
}

}  // namespace cartrix::view
