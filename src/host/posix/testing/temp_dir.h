// Test helpers on real directories: a fresh temporary directory removed with
// everything in it at the end, and a stay in another working directory.
#pragma once

#include <string>
#include <string_view>

namespace cartrix::host::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory's absolute POSIX path, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string At(std::string_view relative) const;

  // Makes a file (its directories must exist) holding content.
  void MakeFile(std::string_view relative, std::string_view content = "") const;
  void MakeDirectory(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  std::string Contents(std::string_view relative) const;

 private:
  std::string path_;
};

// Changes the working directory to path while it lives, then back.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  int previous_;
};

}  // namespace cartrix::host::testing
