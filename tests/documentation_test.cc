// What the README and the manual pages promise a reader who looks something
// up: the exit status tables of the README and of cartrix(1) list the same
// statuses, and every manual page of the project names all the others under
// SEE ALSO.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cartrix::tests {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = CARTRIX_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A status as both tables spell it once font changes and blanks are gone
// ("128 + n" and "128+\fIn\fP" are both "128+n").
std::string Plain(std::string cell) {
  std::string plain;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\\' && i + 2 < cell.size() && cell[i + 1] == 'f') {
      i += 2;
    } else if (cell[i] != ' ') {
      plain += cell[i];
    }
  }
  return plain;
}

// The first cells of the table rows under the README's "## Exit status".
std::set<std::string> ReadmeStatuses() {
  std::set<std::string> statuses;
  bool inSection = false;
  for (const std::string& line : Lines(ReadFile(kSource / "README.md"))) {
    if (line.starts_with("## ")) inSection = line == "## Exit status";
    if (!inSection || !line.starts_with("| ")) continue;
    const std::string status = Plain(line.substr(2, line.find(" |", 1) - 2));
    if (status != "status") statuses.insert(status);
  }
  return statuses;
}

// The first cells of the rows of the table under the manual's EXIT STATUS:
// a row begins "STATUS@T{", its next cells "T}@T{".
std::set<std::string> ManualStatuses() {
  std::set<std::string> statuses;
  bool inSection = false;
  for (const std::string& line : Lines(ReadFile(kSource / "cartrix.1"))) {
    if (line.starts_with(".SH ")) inSection = line == ".SH EXIT STATUS";
    const std::size_t cell = line.find("@T{");
    if (inSection && cell != std::string::npos && !line.starts_with("T}")) {
      statuses.insert(Plain(line.substr(0, cell)));
    }
  }
  return statuses;
}

TEST(Documentation, TheReadmeAndTheManualListTheSameExitStatuses) {
  const std::set<std::string> readme = ReadmeStatuses();
  EXPECT_TRUE(readme.contains("0") && readme.contains("53") && readme.contains("128+n"));
  EXPECT_EQ(readme, ManualStatuses());
}

// The manual pages of the project: NAME.1 at the top and one folder down.
std::vector<fs::path> ManualPages() {
  std::vector<fs::path> pages;
  for (const fs::directory_entry& top : fs::directory_iterator(kSource)) {
    const std::string name = top.path().filename().string();
    if (top.is_regular_file() && top.path().extension() == ".1") pages.push_back(top.path());
    if (!top.is_directory() || name.starts_with(".") || name.starts_with("build")) continue;
    for (const fs::directory_entry& inner : fs::directory_iterator(top.path())) {
      if (inner.is_regular_file() && inner.path().extension() == ".1") {
        pages.push_back(inner.path());
      }
    }
  }
  return pages;
}

// What a page names under SEE ALSO, one ".BR name (1)" line each; "\-" is
// read as "-".
std::string SeeAlso(const fs::path& page) {
  std::string text = ReadFile(page);
  for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.erase(at, 1);
  }
  const std::size_t start = text.find("\n.SH SEE ALSO\n");
  if (start == std::string::npos) return "";
  const std::size_t end = text.find("\n.SH ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(Documentation, EveryManualPageNamesTheOthers) {
  const std::vector<fs::path> pages = ManualPages();
  ASSERT_GE(pages.size(), 2u);
  for (const fs::path& page : pages) {
    const std::string seeAlso = SeeAlso(page);
    for (const fs::path& other : pages) {
      if (other == page) continue;
      EXPECT_NE(seeAlso.find("\n.BR " + other.stem().string() + " (1)"), std::string::npos)
          << page.filename().string() << " does not name " << other.stem().string()
          << "(1) under SEE ALSO";
    }
  }
}

}  // namespace
}  // namespace cartrix::tests
