// The check comment, its test, and the replacement through a temporary file.
#include "output_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace cartrix::svg {

namespace fs = std::filesystem;

namespace {

// Makes output recognisable and replaces files whole. OutputSink hashes the text as it passes it
// on and ends it with a comment of fixed length holding that hash; IsOwnUnchangedFile hashes a
// file up to that length from its end and compares. WriteFileSafely asks this before it replaces a
// file, and shares with ReplaceFile the way through a temporary file that is renamed at the end.
constexpr std::string_view kCheckLead = "<!-- cartrix-svg check: ";
constexpr std::string_view kCheckTail = " -->\n";
constexpr std::size_t kHashDigits = 16;
// 24 + 16 + 5 = 45 bytes. The reader finds the comment by this length alone, so CheckComment must
// write exactly as many.
constexpr std::size_t kCheckSize = kCheckLead.size() + kHashDigits + kCheckTail.size();

std::string CheckComment(std::uint64_t hash) {
  std::string comment(kCheckLead);
  comment += HashDigits(hash);
  comment += kCheckTail;
  return comment;
}

}  // namespace

// Going on from an earlier result gives the same hash as one call over the joined bytes, which
// lets the sink and the reader cut their pieces differently.
std::uint64_t AddToHash(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would otherwise be widened with ones and change
    // the upper bits as well.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::string HashDigits(std::uint64_t hash) {
  std::string digits(kHashDigits, '0');
  for (std::size_t i = 0; i < kHashDigits; ++i) {
    // The lowest four bits go to the last place: 0x1f ends in "1f" behind fourteen zeros.
    digits[kHashDigits - 1 - i] = "0123456789abcdef"[(hash >> (4 * i)) & 15];
  }
  return digits;
}

void OutputSink::Flush() {
  hash_ = AddToHash(hash_, buffer_);
  stream_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

// The hash is taken before the comment joins the buffer, so it covers the text alone. Call this
// once, as the last step.
bool OutputSink::Finish() {
  const std::uint64_t hash = AddToHash(hash_, buffer_);
  buffer_ += CheckComment(hash);
  stream_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  stream_.flush();
  // A stream keeps its failed state, so a failure in an earlier Flush shows here too.
  return static_cast<bool>(stream_);
}

bool IsOwnUnchangedFile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  stream.seekg(0, std::ios::end);
  const std::streamoff size = stream.tellg();
  // Also catches the -1 that tellg gives on failure.
  if (size < static_cast<std::streamoff>(kCheckSize)) return false;
  const std::streamoff body = size - static_cast<std::streamoff>(kCheckSize);
  stream.seekg(0);
  std::uint64_t hash = kHashStart;
  std::string block(64 * 1024, '\0');
  for (std::streamoff left = body; left > 0;) {
    const auto piece = static_cast<std::streamsize>(
        std::min<std::streamoff>(left, static_cast<std::streamoff>(block.size())));
    if (!stream.read(block.data(), piece)) return false;
    hash = AddToHash(hash, std::string_view(block.data(), static_cast<std::size_t>(piece)));
    left -= piece;
  }
  std::string tail(kCheckSize, '\0');
  if (!stream.read(tail.data(), static_cast<std::streamsize>(kCheckSize))) return false;
  return tail == CheckComment(hash);
}

namespace {

// Writes a temporary file beside target with write(stream) and puts it in
// target's place; false (and no temporary file left) when anything failed.
bool WriteThroughTemporary(const fs::path& target,
                           const std::function<bool(std::ostream& stream)>& write) {
  fs::path temporary = target;
  temporary += ".cartrix-svg-tmp";
  bool written = false;
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (stream) {
      written = write(stream);
      // Closing writes out what is still buffered and can fail itself, so the state is tested
      // afterwards. The file is also closed before it is renamed.
      stream.close();
      written = written && !stream.fail();
    }
  }
  std::error_code error;
  if (written) {
    fs::rename(temporary, target, error);
    if (!error) return true;
  }
  fs::remove(temporary, error);
  return false;
}

}  // namespace

WriteOutcome WriteFileSafely(const fs::path& target, bool force,
                             const std::function<bool(OutputSink& sink)>& write) {
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status)) {
    // Stands before the test of force: even force does not replace a folder.
    if (!fs::is_regular_file(status)) return WriteOutcome::kFailed;
    if (!force && !IsOwnUnchangedFile(target)) return WriteOutcome::kNotOurs;
  }
  const bool written = WriteThroughTemporary(target, [&](std::ostream& stream) {
    OutputSink sink(stream);
    return write(sink) && sink.Finish();
  });
  return written ? WriteOutcome::kWritten : WriteOutcome::kFailed;
}

bool ReplaceFile(const fs::path& target, std::string_view bytes) {
  return WriteThroughTemporary(target, [&](std::ostream& stream) {
    // Adds no check comment; bytes must bring their own. A failed write shows in the test after
    // close.
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
  });
}

}  // namespace cartrix::svg
