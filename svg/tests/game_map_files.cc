// Readers of the game map files for the tests.
#include "game_map_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "svg_runs.h"

namespace cartrix::svg::tests {

namespace fs = std::filesystem;
using cartrix::tests::DescribeEnd;
using cartrix::tests::RunProgram;

namespace {

// The pattern wants white space before the name and =" right after it, so that Source does not
// match SourceRect. The name goes into the pattern as it is and must hold no regex characters. An
// empty value gives an empty string, an absent attribute nullopt.
std::optional<std::string> Attribute(const std::string& element, const std::string& name) {
  const std::regex pattern("\\s" + name + "=\"([^\"]*)\"");
  std::smatch match;
  if (!std::regex_search(element, match, pattern)) return std::nullopt;
  return match[1].str();
}

// strtod skips blanks before a number and the inner loop those after it, so "0, 0 ,436,506" reads
// like "0,0,436,506". Three numbers, a fifth one or trailing text give false, and the values read
// until then stay in the array.
bool ReadFour(const std::string& text, double (&values)[4]) {
  const char* at = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    values[i] = std::strtod(at, &end);
    if (end == at) return false;
    at = end;
    while (*at == ' ') ++at;
    if (i < 3 && *at++ != ',') return false;
  }
  return *at == '\0';
}

}  // namespace

std::vector<StyleEntry> ReadStyleEntries(const std::string& xml) {
  std::vector<StyleEntry> entries;
  const std::regex style("<ImageStyle([^>]*)>\\s*<ImageFrame([^>]*)/>\\s*</ImageStyle>");
  // An ImageStyle that does not hold just one self-closed ImageFrame is passed over without a
  // failure, so a caller has to check the number of entries.
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), style); it != std::sregex_iterator();
       ++it) {
    const std::string head = (*it)[1].str();
    const std::string frame = (*it)[2].str();
    StyleEntry entry;
    entry.name = Attribute(head, "Name").value_or("");
    entry.displayName = Attribute(head, "displayname").value_or("");
    entry.rectText = Attribute(head, "zonerect").value_or("");
    EXPECT_TRUE(ReadFour(entry.rectText, entry.rect)) << head;
    if (const auto low = Attribute(head, "heightmin")) entry.heightMin = std::stod(*low);
    if (const auto high = Attribute(head, "heightmax")) entry.heightMax = std::stod(*high);
    entry.source = Attribute(frame, "Source").value_or("");
    double region[4] = {};
    EXPECT_TRUE(ReadFour(Attribute(frame, "SourceRect").value_or(""), region)) << frame;
    // With left and top at 0, right and bottom are the size: 0,0,436,506 gives width 436 and
    // height 506.
    EXPECT_EQ(region[0], 0) << frame;
    EXPECT_EQ(region[1], 0) << frame;
    entry.width = static_cast<int>(region[2]);
    entry.height = static_cast<int>(region[3]);
    entries.push_back(entry);
  }
  return entries;
}

std::optional<ImageTools> FindImageTools() {
  const auto identify = FindTool("identify");
  const auto convert = FindTool("convert");
  if (!identify || !convert) return std::nullopt;
  return ImageTools{*identify, *convert};
}

std::optional<Pixels> DecodeImage(const ImageTools& tools, const fs::path& file) {
  const auto size = IdentifyImage(tools, file);
  Pixels pixels;
  // The failure text of IdentifyImage starts with no number, so sscanf fills nothing and the image
  // counts as undecoded.
  if (std::sscanf(size.c_str(), "%d %d", &pixels.width, &pixels.height) != 2) return std::nullopt;
  const auto run = RunProgram(tools.convert, file.parent_path(),
                              {file.filename().string(), "-depth", "8", "rgba:-"});
  if (!run.exited || run.exitStatus != 0) {
    ADD_FAILURE() << "convert " << file << ": " << DescribeEnd(run) << " " << run.err;
    return std::nullopt;
  }
  // The raw output tells no size, and At() relies on four bytes for each pixel: 436 x 506 needs
  // 882464. The cast makes the product a size_t, not an int.
  if (run.out.size() != 4 * static_cast<std::size_t>(pixels.width) * pixels.height) {
    return std::nullopt;
  }
  pixels.rgba.assign(run.out.begin(), run.out.end());
  return pixels;
}

std::string IdentifyImage(const ImageTools& tools, const fs::path& file) {
  const auto run = RunProgram(tools.identify, file.parent_path(),
                              {"-format", "%w %h %m %C", file.filename().string()});
  // The failure comes back as text, so that a test comparing the result shows the reason.
  if (!run.exited || run.exitStatus != 0) return "identify failed: " + run.err;
  return run.out;
}

}  // namespace cartrix::svg::tests
