// The level files and configuration assets the game ships with.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "game/data/CubeConfig.h"
#include "game/data/GameConfig.h"
#include "game/data/LevelCollection.h"
#include "game/data/LevelDataConverter.h"
#include "game/levels/LevelSolver.h"

using namespace Korvane::Data;
namespace fs = std::filesystem;

namespace {

// Fixed at compile time by a macro, so the tests read the project's own resource tree.
const fs::path kResources = fs::path(KORVANE_SOURCE_DIR) / "resources";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives empty text,
// which the level and game configuration loaders turn into none, so the failure shows at the
// caller's assertion.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Takes JSON files whose name starts with Level: Level12.json qualifies, TestLevel.json would not.
// The order of a directory iterator is unspecified, so callers must not depend on it.
std::vector<fs::path> LevelFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kResources / "Data" / "SO"))
    if (e.path().extension() == ".json" && e.path().stem().string().rfind("Level", 0) == 0) files.push_back(e.path());
  return files;
}

class ShippedDataTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Debug::SetConsole(false); }
};

}  // namespace

TEST_F(ShippedDataTest, TestLevelIsTheBuiltInOne) {
  auto level = LevelData::LoadFromText("TestLevel", ReadText(kResources / "Data" / "TestLevel.json"));
  ASSERT_TRUE(level);
  EXPECT_EQ(level->name, "TestLevel");
  EXPECT_EQ(level->PuzzleId(), "test_puzzle_001");
  EXPECT_EQ(level->LevelType(), 0);
  ASSERT_EQ(level->GetTubeCount(), 3);
  EXPECT_EQ(level->GetTube(1)->Blocks(), (std::vector<int>{2, 1, 3, 2}));
  EXPECT_EQ(level->GetTube(2)->Blocks(), (std::vector<int>{0, 0, 0, 0}));
  ASSERT_EQ(level->GetStepCount(), 3);
  EXPECT_EQ(level->GetStep(1)->FromTube(), 1);
  EXPECT_EQ(level->GetStep(1)->ToTube(), 2);
}

// Every shipped level reads without a warning and its recorded steps win it.
TEST_F(ShippedDataTest, EveryLevelReadsCleanlyAndItsStepsWin) {
  auto files = LevelFiles();
  // Without files the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    // A new capture for each file, so a warning is reported against the file that caused it.
    Engine::LogCapture log;
    auto level = LevelData::LoadFromText(file.stem().string(), ReadText(file));
    ASSERT_TRUE(level) << file;
    EXPECT_FALSE(log.ContainsAt(Engine::LogLevel::Warning, "")) << file << "\n" << log.Joined();
    // The solver works on plain vectors and its own Step type, so the record is copied over before
    // the replay.
    std::vector<std::vector<int>> tubes;
    for (int i = 0; i < level->GetTubeCount(); ++i) tubes.push_back(level->GetTube(i)->Blocks());
    std::vector<Korvane::Levels::Step> steps;
    for (int i = 0; i < level->GetStepCount(); ++i)
      steps.emplace_back(level->GetStep(i)->FromTube(), level->GetStep(i)->ToTube());
    // Replays the recorded steps in file order from the starting blocks; the result tells whether
    // they win the level.
    EXPECT_TRUE(Korvane::Levels::Replay(Korvane::Levels::SolverBoard::FromBlocks(tubes, 4), steps)) << file;
  }
}

TEST_F(ShippedDataTest, CollectionNamesExistingLevelsWithDistinctPuzzleIds) {
  auto collection = LevelCollection::LoadFromText(
      "LevelCollection", ReadText(kResources / "Configs" / "LevelCollection.json"), [](const std::string& name) {
        fs::path p = kResources / "Data" / "SO" / (name + ".json");
        // A missing file gives null, so the collection leaves that name out and ends up shorter
        // than the list of names.
        return fs::exists(p) ? LevelData::LoadFromText(name, ReadText(p)) : nullptr;
      });
  ASSERT_TRUE(collection);
  // Parsed a second time for the names alone. This list still has names without a file, which is
  // what makes the count comparison below meaningful.
  auto names = LevelCollection::ParseLevelNames(ReadText(kResources / "Configs" / "LevelCollection.json"));
  ASSERT_TRUE(names);
  EXPECT_EQ(collection->LevelCount(), static_cast<int>(names->size()));
  // A set keeps one copy of each id, so two levels sharing an id would make it smaller than the
  // list of names.
  std::set<std::string> ids;
  for (const auto& level : collection->Levels()) ids.insert(level->PuzzleId());
  EXPECT_EQ(ids.size(), names->size());
}

TEST_F(ShippedDataTest, CubeConfigHasAKindForEveryBlockValue) {
  auto config = CubeConfig::LoadFromText("CubeConfig", ReadText(kResources / "Configs" / "CubeConfig.json"));
  ASSERT_TRUE(config);
  // ValidateData() reports through the log, so the capture must be open before the call.
  Engine::LogCapture validation;
  config->ValidateData();
  EXPECT_TRUE(validation.Contains("All cube data is valid.")) << validation.Joined();
  for (const auto& data : config->cubeDataList) {
    EXPECT_GE(data->colorIndex, 0);
    // Colour indexes have to stay below the number of kinds: with 12 kinds, 0 to 11.
    EXPECT_LT(data->colorIndex, config->GetCubeCount());
    EXPECT_FALSE(data->spriteName.empty()) << *data->id;
  }
  std::vector<fs::path> files = LevelFiles();
  // This level lies outside the folder that LevelFiles() scans, so it is added by hand.
  files.push_back(kResources / "Data" / "TestLevel.json");
  for (const auto& file : files) {
    auto level = LevelDataConverter::ConvertFromJson(ReadText(file));
    ASSERT_TRUE(level);
    for (int t = 0; t < level->GetTubeCount(); ++t)
      for (int v : level->GetTube(t)->Blocks()) {
        // No kind is required for the value 0.
        if (v == 0) continue;
        Engine::LogCapture log;
        // The returned kind is ignored, because a miss is recognised by its warning. Block values
        // are numbers but kinds are looked up by text, so 3 is asked for as "3".
        config->GetCubeData(std::to_string(v));
        EXPECT_FALSE(log.ContainsAt(Engine::LogLevel::Warning, "not found")) << file << " block " << v;
      }
  }
}

TEST_F(ShippedDataTest, GameConfigLoads) {
  auto config = GameConfig::LoadFromText("GameConfig", ReadText(kResources / "Configs" / "GameConfig.json"));
  ASSERT_TRUE(config);
  EXPECT_GT(config->MovementAnimationDuration(), 0);
  // The flight time is the duration divided by this multiplier, so zero must not occur.
  EXPECT_GT(config->TransferSpeedMultiplier(), 0);
}

// The same assets through the resource store, by the paths the game asks for.
TEST_F(ShippedDataTest, ResourceStoreLoadsEveryAssetByItsPath) {
  // Changes the root for the whole process; the last line of the test sets it back.
  Engine::Resources::SetRoot(kResources);
  auto test = Engine::Resources::Load<LevelData>("Data/TestLevel");
  ASSERT_TRUE(test);
  EXPECT_EQ(test->name, "TestLevel");
  EXPECT_EQ(test->PuzzleId(), "test_puzzle_001");

  // Its first level is later compared by pointer with a separate load of the same path, which
  // holds only while the store hands out one shared record per path.
  auto collection = Engine::Resources::Load<LevelCollection>("Configs/LevelCollection");
  ASSERT_TRUE(collection);
  ASSERT_GT(collection->LevelCount(), 0);
  EXPECT_EQ(collection->GetLevel(0)->name, "Level1");
  // The collection holds the very records the store hands out.
  EXPECT_EQ(collection->GetLevel(0), Engine::Resources::Load<LevelData>("Data/SO/Level1"));

  // The count is matched against the files named Level*, so another loadable level in that folder
  // would upset it.
  auto all = Engine::Resources::LoadAll<LevelData>("Data/SO");
  EXPECT_EQ(all.size(), LevelFiles().size());

  auto cubes = Engine::Resources::Load<CubeConfig>("Configs/CubeConfig");
  ASSERT_TRUE(cubes);
  // The lookup table has to be ready as soon as the asset is loaded, with no further call from the
  // user.
  EXPECT_TRUE(cubes->HasDictionary());
  EXPECT_EQ(cubes->GetCubeData("3")->id, "3");
  EXPECT_TRUE(Engine::Resources::Load<GameConfig>("Configs/GameConfig"));
  Engine::Resources::SetRoot({});
}
