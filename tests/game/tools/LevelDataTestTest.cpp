/*
 * Exercises LevelDataTest, a component whose methods each check one part of level loading and
 * leave the outcome in a last-result string. Tests write files under a temporary Resources root,
 * call a method and compare that string, the log and the tool's public fields. The load and create
 * methods fill testLevelData or testCollection, and the access methods read them, so loading has
 * to come first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "game/tools/LevelDataTest.h"

using namespace Engine;
using Korvane::Data::LevelDataTest;
namespace fs = std::filesystem;

namespace {

class LevelDataTestToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("korvane-leveldatatest-" + std::to_string(::getpid()));
    // Clears leftovers from an earlier run that had the same process id; a stale TestLevel.json
    // would make the missing-file test fail.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Data/SO");
    Resources::SetRoot(root_);
    tool = &world.CreateGameObject("LevelDataTest").AddComponent<LevelDataTest>();
  }
  void TearDown() override {
    Resources::SetRoot({});
    fs::remove_all(root_);
  }
  // The path is relative to the root, and its folder must exist already, since opening a stream
  // creates no directories. SetUp provides Data and Data/SO.
  void Write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }

  fs::path root_;
  TestWorld world;
  LevelDataTest* tool = nullptr;
  LogCapture log;
};

TEST_F(LevelDataTestToolTest, ResourceLoadingFindsTheTestLevel) {
  Write("Data/TestLevel.json", LevelDataTest::TestLevelJson());
  tool->LoadTestLevelFromResources();
  EXPECT_EQ(tool->GetLastTestResult(), "Resource loading: PASSED");
  ASSERT_TRUE(tool->testLevelData);
  EXPECT_EQ(tool->testLevelData->PuzzleId(), "test_puzzle_001");
}

TEST_F(LevelDataTestToolTest, AMissingTestLevelIsNotFoundWithAHint) {
  tool->LoadTestLevelFromResources();
  EXPECT_EQ(tool->GetLastTestResult(), "Resource loading: NOT FOUND");
  // A failed load leaves the field null, so callers can test it.
  EXPECT_FALSE(tool->testLevelData);
  EXPECT_TRUE(log.Contains("Try running 'Korvane/Create Test Level' first.")) << log.Joined();
}

TEST_F(LevelDataTestToolTest, AnUnreadableTestLevelIsNotFoundEither) {
  // Text that does not parse gives the same result as an absent file, and no exception reaches the
  // caller.
  Write("Data/TestLevel.json", "{ not a level");
  tool->LoadTestLevelFromResources();
  EXPECT_EQ(tool->GetLastTestResult(), "Resource loading: NOT FOUND");
}

TEST_F(LevelDataTestToolTest, CollectionLoadingGoodAndMissing) {
  // Called before any file exists, to cover the missing case first.
  tool->LoadCollectionFromResources();
  EXPECT_EQ(tool->GetLastTestResult(), "Collection loading: NOT FOUND");
  EXPECT_TRUE(log.Contains("Try running 'Korvane/Parse Level Data' first."));

  Write("Data/SO/Level1.json", R"({"level_type":0,"puzzle_id":"p1","tubes":[[1,1],[0,0]],"steps":[]})");
  Write("Data/SO/Level2.json", R"({"level_type":0,"puzzle_id":"p2","tubes":[[2,2],[0,0]],"steps":[]})");
  // The collection lists level names without extension, and the levels themselves lie beside it in
  // the same folder.
  Write("Data/SO/lv_1_100_Collection.json", R"(["Level1", "Level2"])");
  // Drops what Resources keeps in memory, so the second load looks at the files just written.
  Resources::UnloadAll();
  tool->LoadCollectionFromResources();
  EXPECT_EQ(tool->GetLastTestResult(), "Collection loading: PASSED");
  ASSERT_TRUE(tool->testCollection);
  EXPECT_EQ(tool->testCollection->LevelCount(), 2);

  tool->TestCollectionAccess();
  EXPECT_EQ(tool->GetLastTestResult(), "Collection access: PASSED");
  // Indexes are printed from zero, so the second entry, Level2, appears as Level 1.
  EXPECT_TRUE(log.Contains("  Level 1: Level2 (p2)")) << log.Joined();
}

TEST_F(LevelDataTestToolTest, TheBuiltInLevelReadsAndWritesBack) {
  // Works on text built into the tool, so no file is written here.
  tool->TestJsonParsing();
  EXPECT_EQ(tool->GetLastTestResult(), "JSON parsing: PASSED");
  EXPECT_TRUE(log.Contains("\"test_puzzle_001\"")) << "the written-back file is logged";
}

TEST_F(LevelDataTestToolTest, LevelDataAccessPrintsTubesAndSteps) {
  Write("Data/TestLevel.json", LevelDataTest::TestLevelJson());
  tool->LoadTestLevelFromResources();
  // Reads the level stored by the load just before it.
  tool->TestLevelDataAccess();
  EXPECT_EQ(tool->GetLastTestResult(), "Level data access: PASSED");
  // Each line must appear exactly once. Tubes and steps are numbered from zero, and a step reads
  // as source tube, then target tube.
  for (const char* line : {"  Tube 0: [1, 2, 3, 1]", "  Tube 1: [2, 1, 3, 2]", "  Tube 2: [0, 0, 0, 0]",
                           "  Step 0: 0 -> 2", "  Step 1: 1 -> 2", "  Step 2: 0 -> 1"})
    EXPECT_EQ(log.Count(line), 1u) << line << "\n" << log.Joined();
}

TEST_F(LevelDataTestToolTest, TheSampleLevelIsBuiltInCode) {
  tool->CreateSampleLevel();
  EXPECT_EQ(tool->GetLastTestResult(), "Sample creation: PASSED");
  ASSERT_TRUE(tool->testLevelData);
  const auto& level = *tool->testLevelData;
  EXPECT_EQ(level.name, "SampleLevel");
  EXPECT_EQ(level.LevelType(), 1);
  EXPECT_EQ(level.PuzzleId(), "sample_puzzle_001");
  // Asserts rather than expects, because the lines below dereference tubes by index and must not
  // run with fewer than three.
  ASSERT_EQ(level.GetTubeCount(), 3);
  EXPECT_EQ(level.GetTube(0)->Blocks().size(), 4u);
  EXPECT_EQ(level.GetTube(2)->Blocks(), (std::vector<int>{0, 0, 0, 0}));
  ASSERT_EQ(level.GetStepCount(), 3);
  EXPECT_EQ(level.GetStep(1)->FromTube(), 1);
  EXPECT_EQ(level.GetStep(1)->ToTube(), 2);
}

TEST_F(LevelDataTestToolTest, RunAllTestsOnStartOnlyWhenAsked) {
  // The flag is off by default, so a frame passes without any check and the result stays empty.
  world.Frames(1);
  EXPECT_FALSE(log.Contains("JSON parsing"));
  EXPECT_EQ(tool->GetLastTestResult(), "");
  auto& second = world.CreateGameObject("Second").AddComponent<LevelDataTest>();
  // Set before the next frame, which is when this component starts and looks at the flag.
  second.runTestOnStart = true;
  world.Frames(1);
  EXPECT_EQ(second.GetLastTestResult(), "JSON parsing: PASSED") << "nothing else assigned to check";
}

}  // namespace
