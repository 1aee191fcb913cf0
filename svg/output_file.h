// Writing pictures and pages: a buffered writer that marks what this tool
// wrote, the test whether an existing file carries that mark, and the
// replacement of a file through a temporary one beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace cartrix::svg {

// The hash that marks files this tool wrote: FNV-1a, 64 bits, started at
// kHashStart and written as 16 lower-case hex digits.
inline constexpr std::uint64_t kHashStart = 0xcbf29ce484222325u;
std::uint64_t AddToHash(std::uint64_t hash, std::string_view bytes);
std::string HashDigits(std::uint64_t hash);

// Collects text in a buffer and hands it to a stream in large pieces. Finish
// ends the text with the check comment: a last line holding a hash of every
// byte before it, so that a later run can tell a file it wrote, unchanged,
// from one that someone made or edited.
class OutputSink {
 public:
  explicit OutputSink(std::ostream& stream) : stream_(stream) {}
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  // The buffer to append to; call Commit now and then.
  std::string& text() { return buffer_; }
  // Passes the buffer on once it has grown large.
  void Commit() {
    if (buffer_.size() >= kFlushSize) Flush();
  }
  // Appends the check comment and passes everything on; false when the
  // stream failed.
  bool Finish();

 private:
  static constexpr std::size_t kFlushSize = 64 * 1024;
  void Flush();

  std::ostream& stream_;
  std::string buffer_;
  std::uint64_t hash_ = kHashStart;
};

// The program's name and version, as --version shows them.
inline constexpr std::string_view kProgramVersion = "cartrix-svg " CARTRIX_SVG_VERSION;

// The first comment of every file this tool writes.
inline constexpr std::string_view kGeneratorComment =
    "<!-- Generator: cartrix-svg " CARTRIX_SVG_VERSION " -->";

// True when file ends in a check comment whose hash matches the bytes before
// it: this tool wrote it and nobody changed it since.
bool IsOwnUnchangedFile(const std::filesystem::path& file);

// What became of a write.
enum class WriteOutcome { kWritten, kNotOurs, kFailed };

// Writes target through write(sink) into a temporary file beside it, then
// puts that file in target's place, so that target is never left half
// written. An existing target that IsOwnUnchangedFile does not recognise is
// left alone (kNotOurs) unless force is set. write gives false when it could
// not produce the text; the temporary file is then removed (kFailed).
WriteOutcome WriteFileSafely(const std::filesystem::path& target, bool force,
                             const std::function<bool(OutputSink& sink)>& write);

// Puts bytes in target's place through a temporary file beside it, whatever
// target holds; false when that failed (target is then as it was).
bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace cartrix::svg
