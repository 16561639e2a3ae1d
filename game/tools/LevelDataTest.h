#pragma once
// A self-check of the level records for developers: reading and writing the built-in test
// level, printing an assigned level and collection, loading both from the resources and making
// a sample level in code. Each check leaves a one-line verdict in lastTestResult.

#include <memory>
#include <string>

#include "engine/Component.h"
#include "game/data/LevelCollection.h"
#include "game/data/LevelData.h"

namespace Korvane::Data {

class LevelDataTest : public Engine::Component {
 public:
  static constexpr const char* kTestLevelPath = "Data/TestLevel";
  static constexpr const char* kCollectionPath = "Data/SO/lv_1_100_Collection";
  // The built-in test level, as a level file.
  static const char* TestLevelJson();

  bool runTestOnStart = false;
  std::shared_ptr<const LevelData> testLevelData;
  std::shared_ptr<const LevelCollection> testCollection;
  std::string lastTestResult;

  void Start() override;

  void RunAllTests();
  void TestJsonParsing();
  void TestLevelDataAccess();
  void TestCollectionAccess();
  void LoadTestLevelFromResources();
  void LoadCollectionFromResources();
  void CreateSampleLevel();

  const std::string& GetLastTestResult() const { return lastTestResult; }
};

}  // namespace Korvane::Data
