/*
 * Exercises the cube kind lookups of CubeDataManager through its singleton, first with no
 * configuration asset and then with a three-kind configuration handed in. Each test builds a
 * TestWorld before it asks for Instance(), and the fixture points the global resource root at an
 * empty folder so that no asset is picked up from disk. A log capture is opened at the point from
 * which lines matter, so moving one changes what the checks after it can see.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Resources.h"
#include "game/data/CubeDataManager.h"

using namespace Korvane::Data;
using Engine::Color;
using Engine::LogLevel;

namespace {

class CubeDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Debug::SetConsole(false);
    // An empty folder: no configuration asset to be found.
    root_ = std::filesystem::temp_directory_path() /
            ("cube-data-manager-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Does not fail when the folder is still there from an earlier run.
    std::filesystem::create_directories(root_);
    Engine::Resources::SetRoot(root_);
  }
  void TearDown() override {
    // The root is process-wide, so it is reset before the folder it names is deleted.
    Engine::Resources::SetRoot({});
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
};

// Kinds 2 and 3 differ only in alpha, 1 against 0.9, which puts them 0.1 apart. ColourQueries
// depends on that gap and on the list order.
std::shared_ptr<CubeConfig> ThreeKinds() {
  auto config = std::make_shared<CubeConfig>();
  config->cubeDataList = {std::make_shared<CubeData>(std::string("1"), nullptr, Color::red()),
                          std::make_shared<CubeData>(std::string("2"), nullptr, Color::green()),
                          std::make_shared<CubeData>(std::string("3"), nullptr, Color(0, 1, 0, 0.9f))};
  return config;
}

}  // namespace

TEST_F(CubeDataManagerTest, WithoutAnyAssetFallsBackToTheBuiltInKinds) {
  Engine::TestWorld world;
  // Opened before Instance(), because the missing-asset lines are written during that call.
  Engine::LogCapture log;
  CubeDataManager* manager = CubeDataManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject().name, "CubeDataManager");
  EXPECT_TRUE(manager->gameObject().dontDestroyOnLoad);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "CubeConfig not found at path: Data/CubeConfig"));
  EXPECT_TRUE(log.Contains("Creating default CubeConfig..."));
  // The fallback kinds are not stored as a configuration: cubeConfig stays empty although 12 kinds
  // are answered.
  EXPECT_FALSE(manager->cubeConfig);
  EXPECT_EQ(manager->GetCubeCount(), 12);
  auto green = manager->GetCubeData("ball03");
  EXPECT_EQ(green->color, Color(0, 1, 0, 1));
  // Index 11 is the last of the 12 kinds; 12, tried below, is the first one outside.
  EXPECT_EQ(manager->GetCubeDataByIndex(11)->colorIndex, 0);
  // The fallback answers silently.
  Engine::LogCapture quiet;
  EXPECT_EQ(manager->GetCubeData("nope")->id, "default");
  EXPECT_EQ(manager->GetCubeDataByIndex(12)->id, "default");
  EXPECT_TRUE(quiet.lines().empty()) << quiet.Joined();
  EXPECT_EQ(CubeDataManager::Instance(), manager);
}

TEST_F(CubeDataManagerTest, LaterDuplicateDestroysItself) {
  Engine::TestWorld world;
  CubeDataManager* first = CubeDataManager::Instance();
  auto& obj = world.CreateGameObject("Second");
  // The Ref turns false once its object is gone, so it can still be tested when the plain
  // reference obj no longer may be used.
  Engine::Ref<Engine::GameObject> other(obj);
  obj.AddComponent<CubeDataManager>();
  // The duplicate is looked at only after a full frame, which gives its destruction time to take
  // effect.
  world.Frames(1);
  EXPECT_FALSE(other);
  EXPECT_EQ(CubeDataManager::Instance(), first);
}

TEST_F(CubeDataManagerTest, AssignedConfigurationAnswersLookups) {
  Engine::TestWorld world;
  CubeDataManager* manager = CubeDataManager::Instance();
  // Opened after Instance(), so the lines about the missing asset stay out of this capture.
  Engine::LogCapture log;
  manager->SetCubeConfig(ThreeKinds());
  EXPECT_TRUE(log.Contains("Loaded 3 cube data entries."));
  EXPECT_EQ(manager->loadedCubeData.size(), 3u);
  EXPECT_EQ(manager->GetCubeCount(), 3);
  EXPECT_EQ(manager->GetCubeData("2")->color, Color::green());
  // Lookups through the configuration warn as it does.
  EXPECT_EQ(manager->GetCubeData("9")->id, "default");
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Cube data with id '9' not found."));
}

TEST_F(CubeDataManagerTest, ColourQueries) {
  Engine::TestWorld world;
  CubeDataManager* manager = CubeDataManager::Instance();
  manager->SetCubeConfig(ThreeKinds());
  // All four channels count, alpha included: the square root of 1 + 1 + 1 + 1 is 2.
  EXPECT_FLOAT_EQ(CubeDataManager::ColorDistance(Color(0, 0, 0, 0), Color(1, 1, 1, 1)), 2.0f);
  // The first kind in list order within the tolerance.
  EXPECT_EQ(manager->GetCubeDataByColor(Color(0, 1, 0, 0.95f), 0.06f)->id, "2");
  // An exact match has distance 0 and passes a tolerance of 0, so the limit itself is included.
  // Kind 2 comes earlier but is 0.1 away.
  EXPECT_EQ(manager->GetCubeDataByColor(Color(0, 1, 0, 0.9f), 0.0f)->id, "3");
  EXPECT_FALSE(manager->GetCubeDataByColor(Color(0, 0, 1, 1), 0.5f));
}

TEST_F(CubeDataManagerTest, RandomPicksAreCappedAtTheKindCount) {
  Engine::TestWorld world;
  CubeDataManager* manager = CubeDataManager::Instance();
  manager->SetCubeConfig(ThreeKinds());
  EXPECT_EQ(manager->GetRandomCubeData(2).size(), 2u);
  auto many = manager->GetRandomCubeData(50);
  ASSERT_EQ(many.size(), 3u);
  // The picks are random, so each one is only checked to be one of the three ids.
  for (auto& d : many) EXPECT_TRUE(d->id == "1" || d->id == "2" || d->id == "3");
  EXPECT_TRUE(manager->GetRandomCubeData(-1).empty());
}

TEST_F(CubeDataManagerTest, PrintListsEveryKind) {
  Engine::TestWorld world;
  CubeDataManager* manager = CubeDataManager::Instance();
  manager->SetCubeConfig(ThreeKinds());
  // Opened after SetCubeConfig(), so only the printed lines are counted.
  Engine::LogCapture log;
  manager->PrintAllCubeData();
  EXPECT_TRUE(log.Contains("Total cube data: 3"));
  EXPECT_TRUE(log.Contains("ID: 1, Color: RGBA(1.000, 0.000, 0.000, 1.000)")) << log.Joined();
  EXPECT_EQ(log.Count("ID: "), 3u);
}
