/*
 * Runs one LevelManager component against level files in a temporary folder and against levels
 * built in memory, then checks the list it built, the current index, the events and the log. The
 * fixture points the static Resources root at that folder before the manager exists. A test then
 * writes files or fills the manager's public fields and calls Init, which turns them into the play
 * list, so anything Init should see has to be in place first. Later calls move through that list
 * by index or puzzle id, and the log capture gathers messages over the whole test.
 */
#include "game/managers/LevelManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Resources.h"

using namespace Engine;
using namespace Korvane::Managers;
using Korvane::Data::LevelCollection;
using Korvane::Data::LevelData;
namespace fs = std::filesystem;

namespace {

// The level is filled in while it can still be changed and is then handed out as a pointer to
// const, the form the manager's lists take. The name drives sorting and the messages, while the
// puzzle id drives lookup, so tests give the two different values.
std::shared_ptr<const LevelData> MakeLevel(const std::string& name, const std::string& puzzleId) {
  auto level = std::make_shared<LevelData>();
  level->name = name;
  level->Initialize(0, puzzleId, std::nullopt, std::nullopt);
  return level;
}

class LevelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files. Tests
    // within one process get the same path, which is why TearDown has to remove it.
    root_ = fs::temp_directory_path() / ("korvane-levelmanager-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Data/SO");
    fs::create_directories(root_ / "Configs");
    Resources::SetRoot(root_);
    // The world owns the component and this pointer merely borrows it. Init is left to each test
    // so that the fields can be set beforehand.
    manager = &world.CreateGameObject("LevelManager").AddComponent<LevelManager>();
  }
  void TearDown() override {
    // The root is static and would outlive this test, so it is reset before the folder goes. The
    // world is destroyed after TearDown, when the files are already gone.
    Resources::SetRoot({});
    fs::remove_all(root_);
  }
  void WriteLevelFile(const std::string& name, const std::string& puzzleId) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything reads it. The file name without its extension comes back as the level's
    // name.
    std::ofstream(root_ / "Data/SO" / (name + ".json"))
        << "{\"level_type\": 0, \"puzzle_id\": \"" << puzzleId << "\", \"tubes\": [[1, 1, 1, 1], [0, 0, 0, 0]], "
        << "\"steps\": [[0, 1]]}";
  }
  // Asking for all levels makes the manager read every file in its list, so a test that counts
  // reads must call this after its counting is done.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& l : manager->GetAllLevels()) out.push_back(l->name);
    return out;
  }
  // A collection of three levels held in memory, as the scene would assign it.
  void UseCollection(std::vector<std::shared_ptr<const LevelData>> levels) {
    auto c = std::make_shared<LevelCollection>();
    for (auto& l : levels) c->AddLevel(l);
    manager->levelCollection = c;
  }

  fs::path root_;
  TestWorld world;
  LevelManager* manager = nullptr;
  // Built before SetUp runs, so messages logged while the manager is being created are captured
  // too.
  LogCapture log;
};

}  // namespace

TEST_F(LevelManagerTest, ManualModeAppendsTheHandMadeListAfterTheCollectionWithoutDuplicates) {
  auto a = MakeLevel("A", "a"), b = MakeLevel("B", "b"), c = MakeLevel("C", "c");
  auto d = MakeLevel("D", "d"), e = MakeLevel("E", "e");
  UseCollection({a, b, c});
  // B is already in the collection, so it is skipped and keeps second place, while D and E are
  // appended in the order given here.
  manager->additionalLevels = {d, b, e};
  manager->Init();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_TRUE(log.Contains("Loaded 3 levels from LevelCollection"));
  // This count is taken from the hand-made list before duplicates are dropped: 3 and 3 are
  // reported, yet the total is 5.
  EXPECT_TRUE(log.Contains("Loaded 3 levels manually from Additional Levels"));
  EXPECT_TRUE(log.Contains("Total levels loaded: 5 (Mode: Manual)"));
  EXPECT_TRUE(log.Contains("LevelManager initialized successfully with Manual mode"));

  // A second Init only warns.
  manager->additionalLevels.push_back(MakeLevel("F", "f"));
  manager->Init();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "LevelManager already initialized"));
  EXPECT_EQ(manager->TotalLevelCount(), 5);
}

TEST_F(LevelManagerTest, MissingCollectionWarnsAndCarriesOn) {
  manager->additionalLevels = {MakeLevel("A", "a")};
  manager->Init();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "LevelCollection not found in Resources/Configs/. Please create one."));
  EXPECT_EQ(manager->TotalLevelCount(), 1);
}

// The resource collection is a list of names: a level file is read when its level is asked for,
// shared while it is held and let go after; names without a file are left out at once.
TEST_F(LevelManagerTest, ResourceCollectionReadsEachLevelWhenItIsNeeded) {
  WriteLevelFile("Level1", "p1");
  WriteLevelFile("Level2", "p2");
  WriteLevelFile("Level3", "p3");
  // Gone has no file and the second Level2 is a repeat, so the five names shrink to Level2,
  // Level1, Level3 at indexes 0, 1 and 2.
  std::ofstream(root_ / "Configs/LevelCollection.json") << R"(["Level2", "Gone", "Level1", "Level2", "Level3"])";
  manager->Init();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "LevelCollection LevelCollection: level 'Gone' not found"));
  EXPECT_TRUE(log.Contains("Loaded 3 levels from LevelCollection"));
  EXPECT_EQ(manager->TotalLevelCount(), 3);
  EXPECT_EQ(log.Count("Converting level:"), 0u) << "no level is read before it is needed";

  ASSERT_TRUE(manager->LoadLevel(1));
  EXPECT_EQ(manager->CurrentLevel()->name, "Level1");
  // Loading index 1 converted that one file; its neighbours in the list are still just names.
  EXPECT_EQ(log.Count("Converting level:"), 1u);
  EXPECT_EQ(manager->GetLevel(1), manager->CurrentLevel()) << "one record per file while it is held";
  // Find returns a level that is already in memory and does not read the file, which makes it a
  // probe for whether a record is still held.
  EXPECT_EQ(Resources::Find<LevelData>("Data/SO/Level1"), manager->CurrentLevel());

  // Moving to index 2 replaces the manager's hold on Level1. The test keeps no pointer to Level1
  // in a variable, as that would keep the record alive and make the check below fail.
  ASSERT_TRUE(manager->LoadNextLevel());
  EXPECT_EQ(manager->CurrentLevel()->PuzzleId(), "p3");
  EXPECT_FALSE(Resources::Find<LevelData>("Data/SO/Level1")) << "a level nobody holds is let go";

  // Queries that need every level read them, and find by puzzle id in play order.
  EXPECT_EQ(manager->GetLevelByPuzzleId("p1"), manager->GetLevel(1));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Level2", "Level1", "Level3"}));
}

// A level of the collection and the same file found by the folder scan are one level.
TEST_F(LevelManagerTest, AutoModeAfterAResourceCollectionListsEachFileOnce) {
  WriteLevelFile("Level1", "p1");
  WriteLevelFile("Level2", "p2");
  WriteLevelFile("Level3", "p3");
  std::ofstream(root_ / "Configs/LevelCollection.json") << R"(["Level3", "Level1"])";
  manager->levelLoadMode = LevelLoadMode::Auto;
  manager->Init();
  // Sorting by number is applied to the scanned levels before they are merged, not to the merged
  // list. The collection's order therefore stands and Level2, the one file it lacks, goes last.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Level3", "Level1", "Level2"}));
  EXPECT_TRUE(log.Contains("Auto-loaded 3 levels from Resources/Data/SO folder"));
  // Set after Init so that Init does not load a test level by itself.
  manager->isTestMode = true;
  // The index counts within additionalLevels, which the scan filled as Level1, Level2, Level3.
  // Entry 0 is thus Level1, which is then looked up in the main list, where it sits at 1.
  EXPECT_TRUE(manager->LoadTestLevelFromAdditionalLevels(0));
  EXPECT_EQ(manager->CurrentLevelIndex(), 1) << "Level1 keeps its place from the collection";
}

TEST_F(LevelManagerTest, AutoModeOrdersFolderLevelsByTheNumberInTheirNames) {
  WriteLevelFile("Level10", "p10");
  WriteLevelFile("Level2", "p2");
  WriteLevelFile("Level1", "p1");
  manager->levelLoadMode = LevelLoadMode::Auto;
  manager->Init();
  // Comparing the names as text would put Level10 before Level2; comparing 1, 2 and 10 as numbers
  // does not.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Level1", "Level2", "Level10"}));
  EXPECT_TRUE(log.Contains("Auto-loaded 3 levels from Resources/Data/SO folder"));
  // The scan stores what it found in additionalLevels, so test-level indexes work in Auto mode as
  // well.
  EXPECT_EQ(manager->additionalLevels.size(), 3u);

  // Without sorting they keep the store's order; switching sorting on re-orders everything.
  manager->autoSortLevels = false;
  // A second Init would be turned away, so a changed flag takes effect through a reload.
  // SetAutoSortLevels below needs no such call.
  manager->ReloadLevels();
  std::vector<std::string> unsorted = Names();
  EXPECT_NE(unsorted, (std::vector<std::string>{"Level1", "Level2", "Level10"}));
  manager->SetAutoSortLevels(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Level1", "Level2", "Level10"}));
  EXPECT_TRUE(log.Contains("Levels re-sorted"));
  EXPECT_EQ(manager->GetLevelLoadModeInfo(), "Load Mode: Auto (Auto-sort: ON)");
}

TEST_F(LevelManagerTest, AutoModeWithAnEmptyFolderKeepsTheHandMadeList) {
  manager->levelLoadMode = LevelLoadMode::Auto;
  manager->additionalLevels = {MakeLevel("Kept", "k")};
  manager->Init();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "No LevelData assets found in Resources/Data/SO folder"));
  // A scan that finds nothing leaves the list as it was instead of replacing it with an empty one.
  ASSERT_EQ(manager->additionalLevels.size(), 1u);
  EXPECT_EQ(manager->additionalLevels[0]->name, "Kept");
}

TEST_F(LevelManagerTest, ExtractLevelNumber) {
  struct Case {
    const char* name;
    int number;
  };
  // The name must start with "Level" in exactly that case, and the whole remainder must be one
  // integer, with an optional sign and spaces around it. "Level12a" fails on the trailing letter
  // and "Level99999999999" does not fit an int. Failures give 0 rather than an error, so 0 also
  // means "no number".
  for (Case c : {Case{"Level12", 12}, Case{"Level 7", 7}, Case{"Level-3", -3}, Case{"Level12a", 0},
                 Case{"Level_12", 0}, Case{"lv_12", 0}, Case{"", 0}, Case{"level5", 0}, Case{"Level", 0},
                 Case{"Level 42 ", 42}, Case{"Level+8", 8}, Case{"Level99999999999", 0}}) {
    EXPECT_EQ(LevelManager::ExtractLevelNumber(c.name), c.number) << c.name;
  }
}

TEST_F(LevelManagerTest, SortIsStableAndPutsUnnumberedNamesFirst) {
  auto sorted = LevelManager::SortLevelsByName({MakeLevel("Level2", "x"), MakeLevel("Bonus", "b1"),
                                                MakeLevel("Level1", "y"), MakeLevel("Extra", "b2"),
                                                MakeLevel("Level 2", "z")});
  std::vector<std::string> names;
  for (auto& l : sorted) names.push_back(l->name);
  // The sort keys of the input are 2, 0, 1, 0, 2. Equal keys keep their input order, so Bonus
  // stays before Extra and "Level2" before "Level 2".
  EXPECT_EQ(names, (std::vector<std::string>{"Bonus", "Extra", "Level1", "Level2", "Level 2"}));
}

TEST_F(LevelManagerTest, NavigationRaisesEventsAndRefusesOutOfRange) {
  std::vector<std::shared_ptr<const LevelData>> levels;
  for (int i = 1; i <= 5; ++i) levels.push_back(MakeLevel("Level" + std::to_string(i), "p" + std::to_string(i)));
  manager->additionalLevels = levels;
  manager->Init();
  std::vector<int> indexes;
  int loads = 0;
  // Subscribed after Init, so the lists start empty and record navigation alone. The handlers
  // write to locals by reference and must not run once the test body has ended.
  auto s1 = manager->OnLevelIndexChanged.Subscribe([&](int i) { indexes.push_back(i); });
  auto s2 = manager->OnLevelLoaded.Subscribe([&](std::shared_ptr<const LevelData>) { ++loads; });

  // Valid indexes are 0 to 4. The refusal raises no event and leaves no level current, which is
  // why the next step lands on index 0.
  EXPECT_FALSE(manager->LoadLevel(5));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Invalid level index: 5. Total levels: 5"));
  EXPECT_TRUE(manager->LoadNextLevel());  // from none to index 0
  EXPECT_FALSE(manager->LoadPreviousLevel());
  EXPECT_TRUE(log.Contains("No previous level available"));
  EXPECT_TRUE(manager->LoadLastLevel());
  EXPECT_FALSE(manager->LoadNextLevel());
  EXPECT_TRUE(log.ContainsAt(LogLevel::Info, "No more levels available"));
  EXPECT_TRUE(manager->LoadLevel(4));  // the current one again raises both events
  // The three entries come from the step to 0, the jump to the last level at 4 and the repeated
  // load of 4. The refused calls add nothing.
  EXPECT_EQ(indexes, (std::vector<int>{0, 4, 4}));
  EXPECT_EQ(loads, 3);
  // Text shown to people counts from one, so index 4 reads as 5/5.
  EXPECT_EQ(manager->GetCurrentLevelInfo(), "Level 5/5: Level5 (ID: p5)");
  EXPECT_TRUE(log.Contains("Loaded level 5: Level5 (Puzzle ID: p5)"));

  EXPECT_FALSE(manager->LoadLevelByPuzzleId(""));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Puzzle ID is null or empty"));
  EXPECT_FALSE(manager->LoadLevelByPuzzleId("P2"));  // case-sensitive
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Level with puzzle ID 'P2' not found"));
  EXPECT_TRUE(manager->LoadLevelByPuzzleId("p2"));
  EXPECT_EQ(manager->CurrentLevelIndex(), 1);

  manager->ClearCurrentLevel();
  EXPECT_EQ(manager->CurrentLevelIndex(), -1);
  EXPECT_EQ(manager->GetCurrentLevelInfo(), "No level loaded");
  // The fourth entry is from the load by puzzle id "p2" above.
  EXPECT_EQ(indexes.size(), 4u);  // clearing raises nothing
  manager->CompleteCurrentLevel();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "No current level to complete"));
}

TEST_F(LevelManagerTest, EmptyListHasNoFirstOrLastLevel) {
  manager->Init();
  EXPECT_FALSE(manager->LoadFirstLevel());
  EXPECT_FALSE(manager->LoadLastLevel());
  // One message from each of the two calls; neither reports an invalid index.
  EXPECT_EQ(log.Count("No levels available"), 2u);
  EXPECT_EQ(manager->GetLevel(0), nullptr);
}

TEST_F(LevelManagerTest, TestModeLoadsByPuzzleIdOrFallsBackToTheFirstLevel) {
  std::vector<std::shared_ptr<const LevelData>> levels = {MakeLevel("L1", "one"), MakeLevel("L2", "two"),
                                                          MakeLevel("L3", "three")};
  manager->additionalLevels = levels;
  manager->isTestMode = true;
  // Test mode and the id are set before Init, which then loads the matching level itself: "three"
  // is the third entry, index 2.
  manager->testLevelPuzzleId = "three";
  manager->Init();
  EXPECT_EQ(manager->CurrentLevelIndex(), 2);
  EXPECT_TRUE(log.Contains("Test level loaded by puzzle ID: three"));

  // Neither the id nor the index is usable.
  TestWorld other;
  auto& m2 = other.CreateGameObject("LM").AddComponent<LevelManager>();
  m2.additionalLevels = levels;
  m2.isTestMode = true;
  m2.testLevelPuzzleId = "missing";
  // With three levels the valid indexes end at 2, so after the unknown id the index fails as well
  // and the first level is used.
  m2.testLevelIndex = 7;
  m2.Init();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Could not load test level, loading first level instead"));
  EXPECT_EQ(m2.CurrentLevelIndex(), 0);

  // Stepping through test levels.
  m2.SetTestMode(true, 0, "");
  EXPECT_TRUE(log.Contains("Test mode enabled - Index: 0, Puzzle ID: "));
  EXPECT_TRUE(log.Contains("Test mode enabled and test level loaded from Additional Levels at index 0"));
  EXPECT_TRUE(m2.LoadNextTestLevel());
  EXPECT_EQ(m2.CurrentLevelIndex(), 1);
  EXPECT_TRUE(m2.LoadNextTestLevel());
  // The two steps before reached indexes 1 and 2; there is no fourth entry, so this one is
  // refused.
  EXPECT_FALSE(m2.LoadNextTestLevel());
  EXPECT_TRUE(log.Contains("No more test levels available in Additional Levels"));
  m2.SetTestMode(false, 0, "");
  EXPECT_FALSE(m2.LoadPreviousTestLevel());
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Test mode is not enabled"));
}

TEST_F(LevelManagerTest, DebugInfoLines) {
  manager->additionalLevels = {MakeLevel("Level1", "a"), MakeLevel("Level2", "b")};
  manager->Init();
  manager->LoadLevel(1);
  EXPECT_EQ(manager->GetDebugInfo(),
            "LevelManager Debug Info:\nLoad Mode: Manual\nAuto Sort: True\nTotal Levels: 2\nCurrent Level: 2\n"
            "Test Mode: False\nManual levels: 2\n");
  // The auto-sort suffix appears in Auto mode alone, although the flag is on here too.
  EXPECT_EQ(manager->GetLevelLoadModeInfo(), "Load Mode: Manual");
  int modeEvents = 0;
  auto s = manager->OnLevelLoadModeChanged.Subscribe([&](LevelLoadMode) { ++modeEvents; });
  // Setting the mode it already has raises no event, even with a reload requested by the second
  // argument.
  manager->SetLevelLoadMode(LevelLoadMode::Manual, true);
  EXPECT_EQ(modeEvents, 0);
  manager->SetLevelLoadMode(LevelLoadMode::Auto, false);
  EXPECT_EQ(modeEvents, 1);
  EXPECT_TRUE(log.Contains("Level load mode changed to: Auto"));
  EXPECT_EQ(manager->TotalLevelCount(), 2);  // no reload asked for
}
