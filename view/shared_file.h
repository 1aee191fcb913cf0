// Files of the maps folder opened for reading only, briefly, and in a way that
// never stands in the way of cartrix: on Windows with read, write and delete
// sharing, so that cartrix can append to, rename and replace the file while
// it is open. Only regular files open: no symbolic link, no reparse point, no
// device or fifo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace cartrix::view {

class SharedFile {
 public:
  // The file at path, or nullptr when it does not exist, is not a regular
  // file itself or cannot be opened.
  static std::unique_ptr<SharedFile> Open(const std::filesystem::path& path);

  virtual ~SharedFile() = default;

  // What tells this file from one that later takes its name: device and
  // inode, or volume and file index.
  virtual const std::string& Identity() const = 0;
  // The size now.
  virtual std::uint64_t Size() const = 0;
  // Reads up to size bytes at offset into buffer; the count read, 0 at the
  // end, -1 when reading failed.
  virtual long long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const = 0;
};

}  // namespace cartrix::view
