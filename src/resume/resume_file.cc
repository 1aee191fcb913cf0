// The resume file's text and its reading and writing through the host.
#include "resume/resume_file.h"

#include <charconv>
#include <cstring>
#include <sstream>

#include "host/ending/failure.h"
#include "host/files/file_failures.h"
#include "host/files/file_name.h"

namespace cartrix::resume {
namespace {

// Turns entries into lines of blank-separated words and back, and moves that text to and from the
// disk. Writing and parsing must stay mirror images: both sides agree on the order of lines, the
// number of words in each and the base of each number, so a change to one needs the same change to
// the other. Parsing goes forward through one Parser, and a line that does not fit rejects the
// whole text. On disk a new text is completed under a second name and only then renamed over the
// old file.
constexpr std::string_view kFirstLine = "cartrix resume 1";

// Blanks and line ends are escaped too, so the result is one non-empty word that Words cannot
// split. "a b" becomes "a%20b", and a text that is itself "%" becomes "%25", distinct from the
// mark for an empty one.
std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  if (text.empty()) return "%";  // an empty text is one lone "%"
  for (const char c : text) {
    // Where char is signed, a byte like 0xE9 would be negative and its shifted value would index
    // kHex out of bounds.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view text) {
  if (text == "%") return std::string();
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    // Both digits must be there: for "%4" i is 0, and 0 + 2 reaches the size 2, so it is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    // from_chars stops without an error at the first character that is no digit: "%4G" yields 4
    // with end one short, which only the check on end catches.
    if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

std::string Hex(std::uint64_t value) {
  // Sixteen digits hold the largest 64-bit value; to_chars writes no terminating zero, so the
  // length comes from end.
  char digits[17];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return std::string(digits, end);
}

// Without a precision, to_chars gives the shortest text that reads back as exactly the same
// double, the sign of -0.0 included.
std::string Number(double value) {
  char digits[64];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::hex).ptr;
  return std::string(digits, end);
}

std::string Facts(const host::FileFacts& facts) {
  return Hex(facts.volume) + " " + Hex(facts.fileId) + " " + Hex(facts.size) + " " +
         (facts.onDisk ? "1" : "0");
}

// Writes the five lines TakeCheckpoint reads, in the same order, with the prefix before each key.
// Position 300 with handler 2 starts "at 12c 2": the handler, the mode and the colours are
// decimal, unlike the other numbers.
void PutCheckpoint(std::ostringstream& out, std::string_view prefix, const Checkpoint& point) {
  out << prefix << "at " << Hex(point.position) << ' ' << point.handler << ' ' << Hex(point.seen)
      << ' ' << Hex(point.tail) << "\r\n";
  out << prefix << "zones " << Escaped(point.parsedZone) << ' ' << Escaped(point.currentZone)
      << "\r\n";
  const interpreter::DrawState& draw = point.draw;
  out << prefix << "draw " << (point.pendingSegments ? 1 : 0) << ' ' << static_cast<int>(draw.mode)
      << ' ' << draw.colour.red.value() << ' ' << draw.colour.green.value() << ' '
      << draw.colour.blue.value() << "\r\n";
  out << prefix << "point " << Number(draw.current.first) << ' ' << Number(draw.current.second)
      << ' ' << Number(draw.current.third) << "\r\n";
  if (draw.previous) {
    out << prefix << "previous " << Number(draw.previous->first) << ' '
        << Number(draw.previous->second) << ' ' << Number(draw.previous->third) << "\r\n";
  } else {
    out << prefix << "previous none\r\n";
  }
}

// The words of one line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    // Steps over exactly one blank, so two in a row yield an empty word and raise the count that
    // Take checks. The words are views into the text being parsed and last only as long as it
    // does.
    start = end + 1;
  }
  return words;
}

// A cursor that stands at the start of a line and moves only when that line has been taken, so
// after a failed Take the same line can be tried in another form.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The next line's words, when its first word is key.
  bool Take(std::string_view key, std::size_t count, std::vector<std::string_view>* words) {
    const std::size_t end = text_.find("\r\n", at_);
    if (end == std::string_view::npos) return false;
    std::vector<std::string_view> found = Words(text_.substr(at_, end - at_));
    // count leaves out the key, so after a success callers may index words[0] to words[count - 1]
    // without checking the size.
    if (found.empty() || found[0] != key || found.size() != count + 1) return false;
    found.erase(found.begin());
    *words = std::move(found);
    at_ = end + 2;
    return true;
  }
  bool Peek(std::string_view key) const {
    const std::size_t end = text_.find("\r\n", at_);
    if (end == std::string_view::npos) return false;
    const std::string_view line = text_.substr(at_, end - at_);
    // The added blank keeps a longer word that merely starts with key from matching.
    return line == key || line.starts_with(std::string(key) + " ");
  }
  bool AtEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The whole word must be hexadecimal digits: a sign, trailing characters or a value beyond 64 bits
// make it fail.
bool ToHex(std::string_view word, std::uint64_t* value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *value, 16);
  return error == std::errc() && end == word.data() + word.size();
}

bool ToInt(std::string_view word, int* value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *value);
  return error == std::errc() && end == word.data() + word.size();
}

bool ToNumber(std::string_view word, double* value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *value,
                                            std::chars_format::hex);
  return error == std::errc() && end == word.data() + word.size();
}

// Needs four words from index from on, which the counts given to Take ensure. The comma expression
// stores the flag and yields true, so a "0" does not count as a failure.
bool ToFacts(const std::vector<std::string_view>& words, std::size_t from,
             host::FileFacts* facts) {
  return ToHex(words[from], &facts->volume) && ToHex(words[from + 1], &facts->fileId) &&
         ToHex(words[from + 2], &facts->size) && (words[from + 3] == "0" || words[from + 3] == "1") &&
         ((facts->onDisk = words[from + 3] == "1"), true);
}

bool ToPoint(const std::vector<std::string_view>& words, interpreter::MapPoint* point) {
  return ToNumber(words[0], &point->first) && ToNumber(words[1], &point->second) &&
         ToNumber(words[2], &point->third);
}

// On failure point may be half filled; ParseResumeText then returns nothing and drops the entry
// with it.
bool TakeCheckpoint(Parser& parser, std::string_view prefix, Checkpoint* point) {
  std::vector<std::string_view> w;
  const std::string p(prefix);
  if (!parser.Take(p + "at", 4, &w) || !ToHex(w[0], &point->position) ||
      !ToInt(w[1], &point->handler) || !ToHex(w[2], &point->seen) || !ToHex(w[3], &point->tail)) {
    return false;
  }
  if (point->handler < 0 || point->handler > 4) return false;
  if (!parser.Take(p + "zones", 2, &w)) return false;
  const std::optional<std::string> parsed = Unescaped(w[0]);
  const std::optional<std::string> current = Unescaped(w[1]);
  if (!parsed || !current) return false;
  point->parsedZone = *parsed;
  point->currentZone = *current;
  int pending = 0, mode = 0, red = 0, green = 0, blue = 0;
  if (!parser.Take(p + "draw", 5, &w) || !ToInt(w[0], &pending) || !ToInt(w[1], &mode) ||
      !ToInt(w[2], &red) || !ToInt(w[3], &green) || !ToInt(w[4], &blue) || mode < 0 || mode > 2) {
    return false;
  }
  // Checked while still int, because the casts below would wrap: 40000 would turn into -25536
  // instead of being refused.
  for (const int value : {red, green, blue}) {
    if (value < -32768 || value > 32767) return false;
  }
  point->pendingSegments = pending != 0;
  point->draw.mode = static_cast<interpreter::DrawMode>(mode);
  point->draw.colour = {host::Int16(static_cast<std::int16_t>(red)),
                        host::Int16(static_cast<std::int16_t>(green)),
                        host::Int16(static_cast<std::int16_t>(blue))};
  if (!parser.Take(p + "point", 3, &w) || !ToPoint(w, &point->draw.current)) return false;
  // With three coordinates on the line this one-word try fails without using the line up, and the
  // branch below reads it.
  if (parser.Take(p + "previous", 1, &w)) {
    if (w[0] != "none") return false;
    point->draw.previous.reset();
  } else {
    interpreter::MapPoint previous;
    if (!parser.Take(p + "previous", 3, &w) || !ToPoint(w, &previous)) return false;
    point->draw.previous = previous;
  }
  return true;
}

bool TakeCommit(Parser& parser, CommitRecord* commit) {
  std::vector<std::string_view> w;
  if (!parser.Take("commit", 6, &w)) return false;
  commit->provisional = w[0] == "provisional";
  commit->byRename = w[1] == "rename";
  // A flag that came out false is accepted only if its other word stands there: "append" passes as
  // not by rename, while an unknown word is refused.
  if ((!commit->provisional && w[0] != "intended") || (!commit->byRename && w[1] != "append")) {
    return false;
  }
  const std::optional<std::string> name = Unescaped(w[2]);
  if (!name) return false;
  commit->name = *name;
  commit->existed = w[3] == "1";
  commit->lineOpen = w[4] == "1";
  commit->undoable = w[5] == "1";
  if (!parser.Take("before", 4, &w) || !ToFacts(w, 0, &commit->before)) return false;
  if (!parser.Take("staging", 5, &w) || !ToFacts(w, 0, &commit->staging) ||
      !ToHex(w[4], &commit->stagingPrint)) {
    return false;
  }
  if (!parser.Take("result", 5, &w) || !ToFacts(w, 0, &commit->after) ||
      !ToHex(w[4], &commit->afterPrint)) {
    return false;
  }
  return true;
}

}  // namespace

// With no entries the text is the first line alone, which ParseResumeText reads as an empty list.
std::string ResumeText(const std::vector<Entry>& entries) {
  std::ostringstream out;
  out << kFirstLine << "\r\n";
  for (const Entry& entry : entries) {
    out << "log " << Hex(entry.headLength) << ' ' << Hex(entry.head) << "\r\n";
    PutCheckpoint(out, "", entry.checkpoint);
    if (entry.commit) {
      const CommitRecord& c = *entry.commit;
      out << "commit " << (c.provisional ? "provisional" : "intended") << ' '
          << (c.byRename ? "rename" : "append") << ' ' << Escaped(c.name) << ' '
          << (c.existed ? 1 : 0) << ' ' << (c.lineOpen ? 1 : 0) << ' ' << (c.undoable ? 1 : 0)
          << "\r\n";
      out << "before " << Facts(c.before) << "\r\n";
      out << "staging " << Facts(c.staging) << ' ' << Hex(c.stagingPrint) << "\r\n";
      out << "result " << Facts(c.after) << ' ' << Hex(c.afterPrint) << "\r\n";
    }
    // The prefix tells this checkpoint from the entry's first one: ParseResumeText looks for
    // "then-at" to know that it is there.
    if (entry.after) PutCheckpoint(out, "then-", *entry.after);
    out << "end\r\n";
  }
  return out.str();
}

std::optional<std::vector<Entry>> ParseResumeText(std::string_view text) {
  if (!text.starts_with(std::string(kFirstLine) + "\r\n")) return std::nullopt;
  Parser parser(text.substr(kFirstLine.size() + 2));
  std::vector<Entry> entries;
  std::vector<std::string_view> w;
  // Each round takes at least one line or returns, so the loop ends. The entries own their texts,
  // since Unescaped copies them, and the parsed buffer may go afterwards.
  while (!parser.AtEnd()) {
    Entry entry;
    if (!parser.Take("log", 2, &w) || !ToHex(w[0], &entry.headLength) ||
        !ToHex(w[1], &entry.head) || !TakeCheckpoint(parser, "", &entry.checkpoint)) {
      return std::nullopt;
    }
    if (parser.Peek("commit")) {
      CommitRecord commit;
      if (!TakeCommit(parser, &commit)) return std::nullopt;
      entry.commit = commit;
    }
    if (parser.Peek("then-at")) {
      Checkpoint after;
      if (!TakeCheckpoint(parser, "then-", &after)) return std::nullopt;
      entry.after = after;
    }
    if (!parser.Take("end", 0, &w)) return std::nullopt;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<Entry> ReadResumeFile(host::Host& host) {
  host::Platform& platform = host.platform;
  const std::string name = host::ShapeFileName(kResumeFileName, platform);
  host::FileHandle handle;
  host::HostError error = platform.Open(name, host::Access::kReadOnly, &handle);
  if (error == host::HostError::kFileNotFound) return {};
  if (error != host::HostError::kNone) {
    host::Fail(host::FileFailure(host::FileCall::kOpenRead, error));
  }
  std::string text;
  char block[4096];
  for (;;) {
    std::size_t got = 0;
    error = platform.Read(handle, block, sizeof block, &got);
    if (error != host::HostError::kNone) {
      // Close comes before Fail, as nothing after Fail would release the handle.
      platform.Close(handle);
      host::Fail(host::FileFailure(host::FileCall::kRead, error));
    }
    // Only a read of zero bytes ends the loop; a block that is merely short is appended and
    // reading goes on.
    if (got == 0) break;
    text.append(block, got);
  }
  platform.Close(handle);
  std::optional<std::vector<Entry>> entries = ParseResumeText(text);
  if (!entries) throw NotAResumeFile{};
  return std::move(*entries);
}

void WriteResumeFile(host::Host& host, const std::vector<Entry>& entries) {
  host::Platform& platform = host.platform;
  const std::string newName = host::ShapeFileName(kResumeNewName, platform);
  const std::string name = host::ShapeFileName(kResumeFileName, platform);
  const std::string text = ResumeText(entries);
  host::FileHandle handle;
  host::HostError error = platform.Create(newName, &handle);
  if (error != host::HostError::kNone) {
    host::Fail(host::FileFailure(host::FileCall::kOpenWrite, error));
  }
  std::size_t written = 0;
  error = platform.Write(handle, text.data(), text.size(), &written);
  // Fewer bytes written without an error count as a full disk, so a shortened text does not
  // replace the old file.
  if (error == host::HostError::kNone && written != text.size()) error = host::HostError::kDiskFull;
  // The flush has to come before the rename; otherwise a crash could leave the file's name on
  // contents that never reached the disk.
  if (error == host::HostError::kNone) error = platform.FlushToDisk(handle);
  // Closes the handle even after a failed write or flush. A close error counts only when nothing
  // failed earlier, so the first cause is the one reported.
  const host::HostError closed = platform.Close(handle);
  if (error == host::HostError::kNone) error = closed;
  if (error == host::HostError::kNone) error = platform.RenameReplacing(newName, name);
  if (error != host::HostError::kNone) {
    // Removes the leftover new file. The result is ignored so that the earlier error is still the
    // one reported.
    platform.Delete(newName);
    host::Fail(host::FileFailure(host::FileCall::kWrite, error));
  }
}

}  // namespace cartrix::resume
