// Temporary directories and working-directory stays for tests.
#include "host/posix/testing/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace cartrix::host::testing {

TempDir::TempDir() {
  // An upper-case 8.3 name is its own short name: its alias cannot shift when
  // tests running beside this one add folders to the same parent.
  const std::string parent = std::filesystem::temp_directory_path().string();
  std::random_device seed;
  std::string name;
  for (int attempt = 0;; ++attempt) {
    char letters[9];
    std::snprintf(letters, sizeof letters, "CT%06X", seed() & 0xFFFFFF);
    name = parent + "/" + letters;
    if (::mkdir(name.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt > 100) throw std::runtime_error("no temp directory");
  }
  // The physical path, as the working directory is named.
  path_ = std::filesystem::canonical(name).string();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Directories a test made unwritable are opened up again first.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      ::chmod(entry.path().c_str(), 0700);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::At(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempDir::MakeFile(std::string_view relative, std::string_view content) const {
  std::ofstream file(At(relative), std::ios::binary);
  file << content;
  if (!file) throw std::runtime_error("cannot write " + At(relative));
}

void TempDir::MakeDirectory(std::string_view relative) const {
  std::filesystem::create_directories(At(relative));
}

bool TempDir::Exists(std::string_view relative) const {
  struct stat status;
  return ::lstat(At(relative).c_str(), &status) == 0;
}

std::string TempDir::Contents(std::string_view relative) const {
  std::ifstream file(At(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

WorkingDirectory::WorkingDirectory(const std::string& path)
    : previous_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  if (::chdir(path.c_str()) != 0) throw std::runtime_error("cannot enter " + path);
}

WorkingDirectory::~WorkingDirectory() {
  if (previous_ >= 0) {
    (void)::fchdir(previous_);
    ::close(previous_);
  }
}

}  // namespace cartrix::host::testing
