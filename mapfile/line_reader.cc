// Block-wise line splitting of map files.
#include "mapfile/line_reader.h"

#include <cstring>
#include <fstream>

namespace cartrix::mapfile {

namespace {

// Splits a stream into lines through one buffer. Each pass reads a block behind the bytes carried
// over, hands out the lines that have their LF, and moves the unfinished rest to the front for the
// next pass. The view given to onLine points into this buffer, so a callback that keeps a line
// must copy it.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool ForEachLine(std::istream& stream,
                 const std::function<void(std::uint64_t number, std::string_view line)>& onLine) {
  std::string buffer(kBlock, '\0');
  std::size_t held = 0;  // bytes of a line begun in an earlier block
  std::uint64_t number = 0;
  bool first = true;
  for (;;) {
    // With 10 bytes held the buffer grows to 65546, leaving room for a full block. This must come
    // before pointers into the buffer are taken, as growing may move it.
    if (buffer.size() - held < kBlock) buffer.resize(held + kBlock);
    stream.read(buffer.data() + held, static_cast<std::streamsize>(kBlock));
    const auto got = static_cast<std::size_t>(stream.gcount());
    // A short last block still gives bytes, so the end shows only in the next read, which gives
    // none; eof then tells it from a failure.
    const bool atEnd = got == 0;
    if (atEnd && !stream.eof()) return false;
    const char* const start = buffer.data();
    const char* const end = start + held + got;
    const char* line = start;
    if (first && static_cast<std::size_t>(end - start) >= kByteOrderMark.size()) {
      if (std::string_view(start, kByteOrderMark.size()) == kByteOrderMark) {
        line += kByteOrderMark.size();
      }
      first = false;
    }
    for (;;) {
      const auto* feed =
          static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
      if (feed == nullptr) break;
      const char* lineEnd = feed;
      if (lineEnd > line && lineEnd[-1] == '\r') --lineEnd;
      onLine(++number, std::string_view(line, static_cast<std::size_t>(lineEnd - line)));
      line = feed + 1;
    }
    held = static_cast<std::size_t>(end - line);
    if (atEnd) {
      // Nothing was read in this pass, so what is held is a last line without LF.
      if (held > 0) {
        std::string_view last(line, held);
        if (last.back() == '\r') last.remove_suffix(1);
        onLine(++number, last);
      }
      return !stream.bad();
    }
    // The rest may overlap its new place, which memmove allows and memcpy does not.
    if (line != start) std::memmove(buffer.data(), line, held);
  }
}

bool ForEachLineOfFile(
    const std::filesystem::path& file,
    const std::function<void(std::uint64_t number, std::string_view line)>& onLine) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  return ForEachLine(stream, onLine);
}

}  // namespace cartrix::mapfile
