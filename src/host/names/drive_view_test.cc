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
  // With probes set, the volume tells cheaply what it finds under a name,
  // as Windows tells a name's attributes.
  bool probes = false;
  int probed = 0;
  void Remove(const std::string& folder, const std::string& name) {
    std::erase_if(folders_[UpperCase(folder)],
                  [&](const Item& item) { return UpperCase(item.name) == UpperCase(name); });
  }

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
  Probe ProbeName(const std::string& folder, std::string_view name) override {
    if (!probes) return Probe::kUnknown;
    ++probed;
    for (const Item& item : Items(folder)) {
      if (UpperCase(item.name) == UpperCase(name) ||
          (!item.shortName.empty() && item.shortName == UpperCase(name))) {
        return item.folder ? Probe::kFolder : Probe::kFile;
      }
    }
    return Probe::kNone;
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

// A volume that tells cheaply what it holds under a name spares the view
// lookups and listings, and the view answers every name as it does without:
// before and after other programs make, rename and remove files.
TEST_P(DriveViewTest, ProbesChangeNoAnswer) {
  FakeVolume probing;
  Fill(probing, GetParam());
  probing.probes = true;
  DriveView fast(probing, "Z:\\games\\MAPS");
  const std::string maps = "Z:\\Games\\Maps";
  const std::vector<std::string> longNames = {
      "Forest Ruins 4.txt", "forest ruins 4.TXT", "FOREST~1.TXT", "Zeta Ruins.txt",
      "Qeynos.txt",         "Forest Ruins 5.txt", "FOREST~2.TXT", "CARTRIXQ.TMP",
      "Missing.txt",        "..\\logs\\eq2log_Bob.txt",       "FOREST~3.TXT", "QEYNOS~1.TXT",
  };
  const std::vector<std::string> dosNames = {
      "Z:\\GAMES\\MAPS\\FOREST~1.TXT", "Z:\\GAMES\\MAPS\\FOREST~2.TXT",
      "Z:\\GAMES\\MAPS\\ZETARU~1.TXT", "Z:\\GAMES\\MAPS\\QEYNOS.TXT",
      "Z:\\GAMES\\MAPS\\CARTRIXQ.TMP", "Z:\\GAMES\\MAPS\\MISSING.TXT",
      "Z:\\GAMES\\LOGS\\EQ2LOG~1.TXT", "Z:\\GAMES\\NOPE\\X.TXT",
      "Z:\\GAMES\\MAPS\\QEYNOS.TXT\\X",
  };
  const auto same = [&](const std::string& when) {
    for (const std::string& name : longNames) {
      EXPECT_EQ(fast.ShortPath(name), view->ShortPath(name)) << when << ": " << name;
    }
    for (const std::string& dosName : dosNames) {
      DriveView::Resolved slowly, quickly;
      EXPECT_EQ(fast.Resolve(dosName, &quickly), view->Resolve(dosName, &slowly))
          << when << ": " << dosName;
      EXPECT_EQ(quickly.path, slowly.path) << when << ": " << dosName;
      EXPECT_EQ(quickly.exists, slowly.exists) << when << ": " << dosName;
    }
  };
  same("at first");
  for (FakeVolume* each : {&volume, &probing}) {
    each->Add(maps, {"Forest Ruins 5.txt", false, ""});
    each->Add(maps, {"CARTRIXQ.TMP", false, ""});
  }
  same("two files made");
  for (FakeVolume* each : {&volume, &probing}) {
    each->Remove(maps, "Forest Ruins 4.txt");
    each->Add(maps, {"FOREST RUINS 4.TXT", false, ""});
    each->Remove(maps, "QEYNOS.TXT");
  }
  same("one renamed in another letter case, one removed");
  for (DriveView* each : {view.get(), &fast}) {
    ASSERT_TRUE(each->RenameLong("cartrixq.tmp", "Forest Ruins 6.txt"));
  }
  same("the run's own rename");
  EXPECT_GT(probing.probed, 0);
  EXPECT_LT(probing.lookups + probing.lists, volume.lookups + volume.lists);
}

TEST_P(DriveViewTest, ProbesSpareTheLookupsOfNamesThatAreNotThereOrKnown) {
  volume.probes = true;
  const struct {
    std::string name;
    int lookups, lists;
  } kCases[] = {
      {"Missing.txt", 0, 0},          // nothing there, and no alias
      {"Forest Ruins 4.txt", 1, 1},   // the first time: looked up, the folder listed
      {"Forest Ruins 4.txt", 0, 0},   // then known from the listing
      {"forest ruins 4.txt", 1, 0},   // another spelling: looked up
      {"FOREST~9.TXT", 0, 1},         // an alias nobody has: listed again, never looked up
  };
  for (const auto& c : kCases) {
    volume.lookups = 0;
    volume.lists = 0;
    view->ShortPath(c.name);
    EXPECT_EQ(volume.lookups, c.lookups) << c.name;
    EXPECT_EQ(volume.lists, c.lists) << c.name;
  }
}

TEST_P(DriveViewTest, GuessesNameTheFileOrNothing) {
  volume.probes = true;
  ASSERT_TRUE(view->ShortPath("Zeta Ruins.txt").has_value());  // the folder's table is there
  const std::string maps = "Z:\\GAMES\\MAPS\\";
  const struct {
    std::string dosName;
    std::optional<std::string> path;
    bool ownName;
  } kCases[] = {
      {maps + "QEYNOS.TXT", "Z:\\Games\\Maps\\QEYNOS.TXT", true},
      {maps + "CARTRIXQ.TMP", "Z:\\Games\\Maps\\CARTRIXQ.TMP", true},  // missing: surely
      {maps + "ZETARU~1.TXT", "Z:\\Games\\Maps\\Zeta Ruins.txt", false},
      {maps + "FOREST~9.TXT", std::nullopt, false},  // no entry's alias
      {maps + "CON.TXT", std::nullopt, false},       // a device
      {maps + "*.TXT", std::nullopt, false},
      {"Z:\\GAMES\\NOPE\\X.TXT", std::nullopt, false},
      {maps, std::nullopt, false},
  };
  for (const auto& c : kCases) {
    const std::optional<DriveView::Guess> guess = view->GuessPath(c.dosName);
    ASSERT_EQ(guess.has_value(), c.path.has_value()) << c.dosName;
    if (!guess) continue;
    EXPECT_EQ(guess->path, *c.path) << c.dosName;
    EXPECT_EQ(guess->ownName, c.ownName) << c.dosName;
    EXPECT_EQ(guess->folder, "Z:\\Games\\Maps") << c.dosName;
  }
  // A table the run's own change made out of date: Resolve decides.
  view->Added("Z:\\Games\\Maps");
  EXPECT_FALSE(view->GuessPath(maps + "FOREST~1.TXT").has_value());
}

// On Windows a file's short name stays its own while the file is there:
// another program cannot make a file under that name (the name opens the
// file that has it), and the name goes only with the file. So an alias the
// view gave keeps designating its entry when a file whose own name is the
// alias text turns up later, by every way the view answers; once the entry is
// gone, the alias text is the other file's own name.
TEST_P(DriveViewTest, AnAliasStaysItsEntrysWhenAFileOfThatNameTurnsUpLater) {
  volume.probes = true;
  const std::string maps = "Z:\\Games\\Maps";
  const std::string dosName = "Z:\\GAMES\\MAPS\\ZETARU~1.TXT";
  ASSERT_EQ(view->ShortPath("Zeta Ruins.txt"), dosName);  // the folder's table is there
  // The guess is the path that the opener tries first; where no file is
  // there, it falls back to Resolve (the guess is no own name).
  const auto answers = [&](const std::string& when, const std::string& path,
                           const std::string& guessed) {
    DriveView::Resolved resolved;
    ASSERT_EQ(view->Resolve(dosName, &resolved), HostError::kNone) << when;
    EXPECT_EQ(resolved.path, path) << when;
    EXPECT_TRUE(resolved.exists) << when;
    const std::optional<DriveView::Guess> guess = view->GuessPath(dosName);
    ASSERT_TRUE(guess.has_value()) << when;
    EXPECT_EQ(guess->path, guessed) << when;
    EXPECT_FALSE(guess->ownName) << when;
    EXPECT_EQ(view->ShortPath("ZETARU~1.TXT"), dosName) << when;
  };
  const std::string zeta = maps + "\\Zeta Ruins.txt";
  answers("before", zeta, zeta);
  for (const std::string made : {"ZETARU~1.TXT", "zetaru~1.txt"}) {
    volume.Add(maps, {made, false, ""});
    answers("with " + made + " made by another program", zeta, zeta);
    volume.Remove(maps, made);
  }
  volume.Add(maps, {"ZETARU~1.TXT", false, ""});
  volume.Remove(maps, "Zeta Ruins.txt");
  answers("its entry gone", maps + "\\ZETARU~1.TXT", zeta);
  // A view that lists the folder after both were there gives the alias text
  // to the file of that name, and the other entry an alias of its own.
  volume.Add(maps, {"Zeta Ruins.txt", false, ""});
  DriveView later(volume, "Z:\\games\\MAPS");
  EXPECT_EQ(later.ShortPath("ZETARU~1.TXT"), dosName);
  EXPECT_EQ(later.ShortPath("Zeta Ruins.txt"), "Z:\\GAMES\\MAPS\\ZETARU~2.TXT");
  DriveView::Resolved resolved;
  ASSERT_EQ(later.Resolve(dosName, &resolved), HostError::kNone);
  EXPECT_EQ(resolved.path, maps + "\\ZETARU~1.TXT");
}

INSTANTIATE_TEST_SUITE_P(Volumes, DriveViewTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithShortNamesOfItsOwn")
                                             : std::string("WithoutShortNames");
                         });

}  // namespace
}  // namespace cartrix::host
