#include "host/names/drive_view.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/text.h"

namespace cartrix::host {
namespace {

// A volume in memory, letter case not minded. With short names of its own,
// each entry may carry one, and a lookup finds an entry by it as Windows does.
class FakeVolume : public Volume {
 public:
  struct Item {
    std::string name;
    bool folder;
    std::string shortName;  // the volume's own, "" for none
  };

  void Add(const std::string& folder, Item item) { folders_[UpperCase(folder)].push_back(item); }
  void AddDrive(char drive, std::string folder) { drives_[drive] = std::move(folder); }
  int lists = 0;
  int lookups = 0;
  std::vector<std::string> moves;

  std::optional<Entry> Lookup(const std::string& folder, std::string_view name) override {
    ++lookups;
    for (const Item& item : Items(folder)) {
      if (UpperCase(item.name) == UpperCase(name) ||
          (!item.shortName.empty() && item.shortName == UpperCase(name))) {
        return Entry{item.name, item.folder};
      }
    }
    return std::nullopt;
  }
  bool SameName(std::string_view a, std::string_view b) override {
    return UpperCase(a) == UpperCase(b);
  }
  bool List(const std::string& folder, std::vector<std::string>* names) override {
    const auto found = folders_.find(UpperCase(folder));
    if (found == folders_.end()) return false;
    ++lists;
    for (const Item& item : found->second) names->push_back(item.name);
    return true;
  }
  bool MoveNoReplace(const std::string& from, const std::string& to) override {
    const std::size_t fromSplit = from.rfind('\\');
    const std::size_t toSplit = to.rfind('\\');
    std::vector<Item>& source = folders_[UpperCase(from.substr(0, fromSplit))];
    std::vector<Item>& target = folders_[UpperCase(to.substr(0, toSplit))];
    const std::string newName = to.substr(toSplit + 1);
    for (const Item& item : target) {
      const bool self = UpperCase(item.name) == UpperCase(from.substr(fromSplit + 1));
      if (!self &&
          (UpperCase(item.name) == UpperCase(newName) || item.shortName == UpperCase(newName))) {
        return false;
      }
    }
    for (auto it = source.begin(); it != source.end(); ++it) {
      if (UpperCase(it->name) == UpperCase(from.substr(fromSplit + 1))) {
        Item moved{newName, it->folder, ""};
        source.erase(it);
        folders_[UpperCase(to.substr(0, toSplit))].push_back(moved);
        moves.push_back(from + " -> " + to);
        return true;
      }
    }
    return false;
  }
  std::optional<std::string> DriveFolder(char drive) override {
    const auto found = drives_.find(drive);
    if (found == drives_.end()) return std::nullopt;
    return found->second;
  }

 private:
  const std::vector<Item>& Items(const std::string& folder) {
    static const std::vector<Item> none;
    const auto found = folders_.find(UpperCase(folder));
    return found == folders_.end() ? none : found->second;
  }
  std::map<std::string, std::vector<Item>> folders_;
  std::map<char, std::string> drives_;
};

// Z:\Games\Maps holds two zone files; on the volume with short names of its
// own, the alias text that Cartrix gives the first is the volume's short name
// of another file.
void Fill(FakeVolume& volume, bool ownShortNames) {
  volume.Add("Z:", {"Games", true, ""});
  volume.Add("Z:\\Games", {"Maps", true, ""});
  volume.Add("Z:\\Games", {"logs", true, ""});
  volume.Add("Z:\\Games\\Maps", {"Forest Ruins 4.txt", false, ownShortNames ? "FOREST~2.TXT" : ""});
  volume.Add("Z:\\Games\\Maps", {"Zeta Ruins.txt", false, ownShortNames ? "FOREST~1.TXT" : ""});
  volume.Add("Z:\\Games\\Maps", {"QEYNOS.TXT", false, ""});
  volume.Add("Z:\\Games\\logs", {"eq2log_Bob.txt", false, ownShortNames ? "EQ2LOG~1.TXT" : ""});
  volume.Add("\\\\server\\share", {"logs", true, ""});
  volume.Add("\\\\server\\share\\logs", {"eq2log_Ann.txt", false, ""});
  volume.Add("D:", {"Work", true, ""});
  volume.AddDrive('D', "D:\\Work");
  volume.AddDrive('Z', "Z:\\Games\\Maps");
}

class DriveViewTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Fill(volume, GetParam());
    view = std::make_unique<DriveView>(volume, "Z:\\games\\MAPS");  // as typed
  }
  FakeVolume volume;
  std::unique_ptr<DriveView> view;
};

TEST_P(DriveViewTest, ShortPathsAreTheAliasRulesOverTheListing) {
  EXPECT_EQ(view->CurrentDrive(), 'Z');
  EXPECT_EQ(view->CurrentDirectory('z'), "GAMES\\MAPS");
  EXPECT_EQ(view->CurrentDirectory('D'), "WORK");
  EXPECT_EQ(view->CurrentDirectory('Q'), std::nullopt);
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Forest Ruins 4.txt", "Z:\\GAMES\\MAPS\\FOREST~1.TXT"},
      {"forest ruins 4.TXT", "Z:\\GAMES\\MAPS\\FOREST~1.TXT"},
      {"FOREST~1.TXT", "Z:\\GAMES\\MAPS\\FOREST~1.TXT"},
      {"Zeta Ruins.txt", "Z:\\GAMES\\MAPS\\ZETARU~1.TXT"},
      {"Qeynos.txt", "Z:\\GAMES\\MAPS\\QEYNOS.TXT"},
      {"..\\logs\\eq2log_Bob.txt", "Z:\\GAMES\\LOGS\\EQ2LOG~1.TXT"},
      {"\\Games\\.\\Maps", "Z:\\GAMES\\MAPS"},
      {"z:/GAMES/maps/zeta ruins.txt", "Z:\\GAMES\\MAPS\\ZETARU~1.TXT"},
      {"D:", "D:\\WORK"},
      {"Z:\\", "Z:\\"},
      {"\\\\server\\share\\logs\\eq2log_Ann.txt", "\\\\SERVER\\SHARE\\LOGS\\EQ2LOG~1.TXT"},
      {"FOREST~2.TXT", std::nullopt},  // the volume's own short name is none of ours
      {"Missing.txt", std::nullopt},
      {"Qeynos.txt\\x", std::nullopt},
      {"Q:\\x.txt", std::nullopt},
      {"*.txt", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(view->ShortPath(name), expected) << name;
  }
}

TEST_P(DriveViewTest, DosNamesResolveToRealPaths) {
  struct Case {
    std::string dosName;
    HostError error;
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {"Z:\\GAMES\\MAPS\\FOREST~1.TXT", HostError::kNone, "Z:\\Games\\Maps\\Forest Ruins 4.txt",
       true},
      {"Z:\\GAMES\\MAPS\\ZETARU~1.TXT", HostError::kNone, "Z:\\Games\\Maps\\Zeta Ruins.txt", true},
      {"Z:\\GAMES\\MAPS\\QEYNOS.TXT", HostError::kNone, "Z:\\Games\\Maps\\QEYNOS.TXT", true},
      {"Z:\\GAMES\\MAPS\\CARTRIXQ.TMP", HostError::kNone, "Z:\\Games\\Maps\\CARTRIXQ.TMP", false},
      {"Z:\\GAMES\\MAPS\\FOREST~2.TXT", HostError::kNone, "Z:\\Games\\Maps\\FOREST~2.TXT", false},
      {"Z:\\GAMES\\NOPE\\X.TXT", HostError::kPathNotFound, "", false},
      {"Z:\\GAMES\\MAPS\\QEYNOS.TXT\\X", HostError::kPathNotFound, "", false},
      {"Z:\\\\SERVER\\SHARE\\LOGS\\EQ2LOG~1.TXT", HostError::kNone,
       "\\\\SERVER\\SHARE\\logs\\eq2log_Ann.txt", true},
  };
  for (const Case& c : cases) {
    DriveView::Resolved resolved;
    EXPECT_EQ(view->Resolve(c.dosName, &resolved), c.error) << c.dosName;
    if (c.error != HostError::kNone) continue;
    EXPECT_EQ(resolved.path, c.path) << c.dosName;
    EXPECT_EQ(resolved.exists, c.exists) << c.dosName;
  }
  DriveView::Resolved folder;
  ASSERT_EQ(view->Resolve("Z:\\GAMES\\MAPS\\", &folder), HostError::kNone);
  EXPECT_TRUE(folder.isFolder);
}

// Each lookup and listing is a call into the file system (under Wine a trip
// to its server): a DOS name asks only for the components that the working
// directory does not hold already, and a folder is listed at most once for one
// name.
TEST_P(DriveViewTest, ResolvingLooksUpOnlyWhatTheWorkingDirectoryDoesNotHold) {
  struct Case {
    std::string dosName;
    int lookups;
  };
  const Case cases[] = {
      {"Z:\\GAMES\\MAPS\\QEYNOS.TXT", 1},
      {"z:\\games\\maps\\qeynos.txt", 1},
      {"Z:\\GAMES\\MAPS\\", 0},
      {"Z:\\GAMES\\MAPS\\FOREST~1.TXT", 2},   // not by its long name: the table's, checked
      {"Z:\\GAMES\\LOGS\\EQ2LOG~1.TXT", 3},   // LOGS, the alias, the long name
      {"Z:\\\\SERVER\\SHARE\\LOGS\\EQ2LOG~1.TXT", 3},
  };
  for (const Case& c : cases) {
    volume.lookups = 0;
    DriveView::Resolved resolved;
    ASSERT_EQ(view->Resolve(c.dosName, &resolved), HostError::kNone) << c.dosName;
    EXPECT_TRUE(resolved.exists) << c.dosName;
    EXPECT_EQ(volume.lookups, c.lookups) << c.dosName;
  }
}

TEST_P(DriveViewTest, AFolderIsListedOnceForANameAndSeesWhatOthersChanged) {
  const std::string maps = "Z:\\Games\\Maps";
  const auto lists = [&](const std::string& dosName, bool exists) {
    volume.lists = 0;
    DriveView::Resolved resolved;
    EXPECT_EQ(view->Resolve(dosName, &resolved), HostError::kNone) << dosName;
    EXPECT_EQ(resolved.exists, exists) << dosName;
    return volume.lists;
  };
  const std::string staging = "Z:\\GAMES\\MAPS\\CARTRIXQ.TMP";
  EXPECT_EQ(lists(staging, false), 1);  // the first listing
  EXPECT_EQ(lists(staging, false), 1);  // a fresh one: another program may have made it
  view->Added(maps);
  EXPECT_EQ(lists(staging, false), 1);  // the run's own change: brought up to date once
  EXPECT_EQ(lists("Z:\\GAMES\\MAPS\\QEYNOS.TXT", true), 0);

  // Another program makes a file and takes it away again between two names;
  // the next alias is the new file's as long as it is there.
  volume.Add(maps, {"Forest Ruins 5.txt", false, ""});
  EXPECT_EQ(lists("Z:\\GAMES\\MAPS\\FOREST~2.TXT", true), 1);
  EXPECT_EQ(view->ShortPath("Forest Ruins 5.txt"), "Z:\\GAMES\\MAPS\\FOREST~2.TXT");
  volume.Add("Z:\\Games\\logs", {"old", true, ""});
  ASSERT_TRUE(volume.MoveNoReplace(maps + "\\Forest Ruins 5.txt", "Z:\\Games\\logs\\old\\x.txt"));
  EXPECT_EQ(lists("Z:\\GAMES\\MAPS\\FOREST~2.TXT", false), 1);
  EXPECT_EQ(view->ShortPath("Forest Ruins 5.txt"), std::nullopt);
  EXPECT_EQ(view->ShortPath("Forest Ruins 4.txt"), "Z:\\GAMES\\MAPS\\FOREST~1.TXT");
}

TEST_P(DriveViewTest, RenameNeverTakesANameInUse) {
  volume.Add("Z:\\Games\\Maps", {"CARTRIXQ.TMP", false, ""});
  view->Added("Z:\\Games\\Maps");
  for (const char* taken :
       {"qeynos.txt", "FOREST RUINS 4.TXT", "FOREST~1.TXT", "..\\Maps\\Qeynos.txt"}) {
    EXPECT_FALSE(view->RenameLong("CARTRIXQ.TMP", taken)) << taken;
  }
  EXPECT_TRUE(volume.moves.empty());
  EXPECT_FALSE(view->RenameLong("CARTRIXQ.TMP", ""));
  EXPECT_FALSE(view->RenameLong("nothing.tmp", "Antonica.txt"));

  ASSERT_TRUE(view->RenameLong("cartrixq.tmp", "Forest Ruins 3.txt"));
  EXPECT_EQ(volume.moves.back(),
            "Z:\\Games\\Maps\\CARTRIXQ.TMP -> Z:\\Games\\Maps\\Forest Ruins 3.txt");
  // An entry keeps its alias for the run; the new one takes the next number.
  EXPECT_EQ(view->ShortPath("Forest Ruins 4.txt"), "Z:\\GAMES\\MAPS\\FOREST~1.TXT");
  EXPECT_EQ(view->ShortPath("Forest Ruins 3.txt"), "Z:\\GAMES\\MAPS\\FOREST~2.TXT");
  // The entry itself may take another letter case of its own name.
  EXPECT_TRUE(view->RenameLong("Forest Ruins 3.txt", "FOREST RUINS 3.txt"));
  EXPECT_EQ(volume.moves.size(), 2u);
  EXPECT_TRUE(view->RenameLong("FOREST RUINS 3.txt", "FOREST RUINS 3.txt"));
  EXPECT_EQ(volume.moves.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Volumes, DriveViewTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithShortNamesOfItsOwn")
                                             : std::string("WithoutShortNames");
                         });

}  // namespace
}  // namespace cartrix::host
