// The POSIX host as the fuzz target runs the tool on it: every call goes to
// the real host, except that standard output is collected instead of written,
// neither standard stream counts as a terminal (so a failure never waits at
// the key prompt, wherever the fuzzer was started from), and, when asked to
// be repeatable, no file is read on helper threads, as for a log read from a
// pipe, and the drive view lists a folder again at every lookup instead of
// deciding by the clock.
#pragma once

#include <string>

#include "host/posix/posix_platform.h"

namespace cartrix::fuzz {

class FuzzPlatform final : public host::Platform {
 public:
  // Runs the tool on the given log name, with an empty environment, in the
  // working directory of the moment. out collects standard output.
  FuzzPlatform(const std::string& logName, bool repeatable, std::string& out);

  std::string CommandTail() override { return real_.CommandTail(); }
  std::vector<std::string> EnvironmentEntries() override { return real_.EnvironmentEntries(); }
  std::uint16_t Multiplex(std::uint16_t ax) override { return real_.Multiplex(ax); }

  char CurrentDrive() override { return real_.CurrentDrive(); }
  std::optional<std::string> CurrentDirectory(char drive) override {
    return real_.CurrentDirectory(drive);
  }
  std::size_t MaxPathLength() override { return real_.MaxPathLength(); }

  host::HostError Open(std::string_view dosName, host::Access access,
                       host::FileHandle* handle) override {
    return real_.Open(dosName, access, handle);
  }
  host::HostError Create(std::string_view dosName, host::FileHandle* handle) override {
    return real_.Create(dosName, handle);
  }
  host::HostError Read(host::FileHandle handle, char* bytes, std::size_t count,
                       std::size_t* got) override {
    return real_.Read(handle, bytes, count, got);
  }
  bool MayReadOnAnyThread(host::FileHandle handle) override {
    return !repeatable_ && real_.MayReadOnAnyThread(handle);
  }
  host::HostError ReadAt(host::FileHandle handle, std::uint64_t offset, char* bytes,
                         std::size_t count, std::size_t* got) override {
    return real_.ReadAt(handle, offset, bytes, count, got);
  }
  host::HostError Write(host::FileHandle handle, const char* bytes, std::size_t count,
                        std::size_t* written) override {
    return real_.Write(handle, bytes, count, written);
  }
  host::HostError Seek(host::FileHandle handle, std::int64_t offset, bool fromEnd,
                       std::uint64_t* position) override {
    return real_.Seek(handle, offset, fromEnd, position);
  }
  host::HostError CutAtPosition(host::FileHandle handle) override {
    return real_.CutAtPosition(handle);
  }
  host::HostError Close(host::FileHandle handle) override { return real_.Close(handle); }

  std::optional<std::string> ShortPath(std::string_view name) override {
    return real_.ShortPath(name);
  }
  bool RenameLong(std::string_view oldName, std::string_view newName) override {
    return real_.RenameLong(oldName, newName);
  }

  bool IsConsole(int /*standardHandle*/) override { return false; }
  void WriteOutput(std::string_view bytes) override { out_.append(bytes); }
  int TakeBreakEvent() override { return real_.TakeBreakEvent(); }
  // Never asked for: no stream is a terminal.
  void WaitForKey() override;
  FolderLock LockWorkingFolder() override { return real_.LockWorkingFolder(); }
  void UnlockWorkingFolder() override { real_.UnlockWorkingFolder(); }

 private:
  host::PosixPlatform real_;
  bool repeatable_;
  std::string& out_;
};

}  // namespace cartrix::fuzz
