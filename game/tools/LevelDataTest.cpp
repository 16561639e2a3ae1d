/*
 * Exercises the level converter, the record accessors and the resource loader, logging details as
 * it goes. RunAllTests parses the built-in JSON, then prints testLevelData and testCollection. The
 * resource loaders and CreateSampleLevel are not part of that run; they fill those two fields, so
 * call them first to give the access checks something to print. Each check catches its own
 * std::exception, so one that throws does not stop the next.
 */
#include "game/tools/LevelDataTest.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "game/data/LevelDataConverter.h"

namespace Korvane::Data {

using Engine::Debug;

namespace {
// Separators go before every number but the first: {1, 2, 3, 1} gives "1, 2, 3, 1", and an empty
// list gives an empty string.
std::string JoinBlocks(const std::vector<int>& blocks) {
  std::string out;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(blocks[i]);
  }
  return out;
}
// Each call makes its own vector, so no two tubes or steps of the sample share storage.
IntArray Ints(std::initializer_list<int> values) { return std::make_shared<std::vector<int>>(values); }
}  // namespace

// The two adjacent literals form one JSON text, so the comma ending the first is needed.
// TestJsonParsing expects type 0, this puzzle id, three tubes and three steps; change both
// together.
const char* LevelDataTest::TestLevelJson() {
  return R"({"level_type":0,"puzzle_id":"test_puzzle_001","tubes":[[1,2,3,1],[2,1,3,2],[0,0,0,0]],)"
         R"("steps":[[0,2],[1,2],[0,1]]})";
}

void LevelDataTest::Start() {
  if (runTestOnStart) RunAllTests();
}

// Each check that gets past its null test overwrites lastTestResult, so only the last such verdict
// remains. With no level and no collection assigned, that is the one from JSON parsing.
void LevelDataTest::RunAllTests() {
  Debug::Log("=== Starting LevelData Tests ===");
  TestJsonParsing();
  TestLevelDataAccess();
  TestCollectionAccess();
  Debug::Log("=== LevelData Tests Completed ===");
}

void LevelDataTest::TestJsonParsing() {
  try {
    auto level = LevelDataConverter::ConvertFromJson(TestLevelJson());
    // A record that reads back differently from the file is a failure too, not only a missing one.
    bool asWritten = level && level->LevelType() == 0 && level->PuzzleId() == "test_puzzle_001" &&
                     level->GetTubeCount() == 3 && level->GetStepCount() == 3;
    if (!asWritten) {
      Debug::LogError("✗ JSON parsing failed");
      lastTestResult = "JSON parsing: FAILED";
      return;
    }
    Debug::Log("✓ Parsed level: {0} with {1} tubes and {2} steps", level->PuzzleId(), level->GetTubeCount(),
               level->GetStepCount());
    // Only a missing result counts as a failed write; the text is logged, not compared with the
    // input.
    auto json = LevelDataConverter::ConvertToJson(level.get());
    if (!json) {
      Debug::LogError("✗ JSON writing failed");
      lastTestResult = "JSON parsing: FAILED";
      return;
    }
    Debug::Log("✓ Written back: {0}", *json);
    lastTestResult = "JSON parsing: PASSED";
  } catch (const std::exception& e) {
    Debug::LogError("✗ JSON parsing error: {0}", e.what());
    lastTestResult = "JSON parsing: ERROR";
  }
}

void LevelDataTest::TestLevelDataAccess() {
  // Returning here leaves lastTestResult as the previous check set it.
  if (!testLevelData) {
    Debug::LogWarning("No test level data assigned");
    return;
  }
  try {
    const LevelData& level = *testLevelData;
    Debug::Log("Level name: {0}", level.name);
    Debug::Log("Level type: {0}", level.LevelType());
    Debug::Log("Puzzle ID: {0}", level.PuzzleId());
    Debug::Log("Tube count: {0}", level.GetTubeCount());
    // An index that yields no tube is passed over without a line and does not fail the check.
    for (int i = 0; i < level.GetTubeCount(); ++i)
      if (auto tube = level.GetTube(i)) Debug::Log("  Tube {0}: [{1}]", i, JoinBlocks(tube->Blocks()));
    Debug::Log("Step count: {0}", level.GetStepCount());
    for (int i = 0; i < level.GetStepCount(); ++i)
      if (auto step = level.GetStep(i)) Debug::Log("  Step {0}: {1} -> {2}", i, step->FromTube(), step->ToTube());
    lastTestResult = "Level data access: PASSED";
  } catch (const std::exception& e) {
    Debug::LogError("✗ Level data access error: {0}", e.what());
    lastTestResult = "Level data access: ERROR";
  }
}

void LevelDataTest::TestCollectionAccess() {
  if (!testCollection) {
    Debug::LogWarning("No test collection assigned");
    return;
  }
  try {
    Debug::Log("Collection: {0}", testCollection->name);
    Debug::Log("Level count: {0}", testCollection->LevelCount());
    // Caps the listing at five: 100 levels print indexes 0 to 4, three levels print 0 to 2, and an
    // empty collection skips the loop.
    const int shown = std::min(5, testCollection->LevelCount());
    for (int i = 0; i < shown; ++i)
      if (auto level = testCollection->GetLevel(i))
        Debug::Log("  Level {0}: {1} ({2})", i, level->name, level->PuzzleId());
    lastTestResult = "Collection access: PASSED";
  } catch (const std::exception& e) {
    Debug::LogError("✗ Collection access error: {0}", e.what());
    lastTestResult = "Collection access: ERROR";
  }
}

void LevelDataTest::LoadTestLevelFromResources() {
  try {
    auto level = Engine::Resources::Load<LevelData>(kTestLevelPath);
    if (!level) {
      Debug::LogWarning("✗ Test level not found at {0}. Try running 'Korvane/Create Test Level' first.",
                        kTestLevelPath);
      lastTestResult = "Resource loading: NOT FOUND";
      return;
    }
    // Assigned only after a successful load, so a missing file keeps the level that was there
    // before.
    testLevelData = level;
    Debug::Log("✓ Loaded test level from resources: {0}", level->name);
    lastTestResult = "Resource loading: PASSED";
  } catch (const std::exception& e) {
    Debug::LogError("✗ Resource loading error: {0}", e.what());
    lastTestResult = "Resource loading: ERROR";
  }
}

void LevelDataTest::LoadCollectionFromResources() {
  try {
    auto collection = Engine::Resources::Load<LevelCollection>(kCollectionPath);
    if (!collection) {
      Debug::LogWarning("✗ Collection not found at {0}. Try running 'Korvane/Parse Level Data' first.",
                        kCollectionPath);
      lastTestResult = "Collection loading: NOT FOUND";
      return;
    }
    // TestCollectionAccess prints this one from now on; a failed load leaves the earlier
    // collection in place.
    testCollection = collection;
    Debug::Log("✓ Loaded collection from resources: {0} with {1} levels", collection->name, collection->LevelCount());
    lastTestResult = "Collection loading: PASSED";
  } catch (const std::exception& e) {
    Debug::LogError("✗ Collection loading error: {0}", e.what());
    lastTestResult = "Collection loading: ERROR";
  }
}

void LevelDataTest::CreateSampleLevel() {
  try {
    std::vector<IntArray> tubes = {Ints({1, 2, 3, 4}), Ints({4, 3, 2, 1}), Ints({0, 0, 0, 0})};
    std::vector<IntArray> steps = {Ints({0, 2}), Ints({1, 2}), Ints({0, 1})};
    auto level = LevelDataConverter::CreateLevelData(1, "sample_puzzle_001", &tubes, &steps);
    if (!level) {
      Debug::LogError("✗ Sample level could not be created");
      lastTestResult = "Sample creation: FAILED";
      return;
    }
    // The name is set while the record is still writable: testLevelData points to const, so it
    // could not be changed through that field.
    level->name = "SampleLevel";
    testLevelData = level;
    Debug::Log("✓ Created sample level: {0} ({1}) with {2} tubes and {3} steps", level->name, level->PuzzleId(),
               level->GetTubeCount(), level->GetStepCount());
    lastTestResult = "Sample creation: PASSED";
  } catch (const std::exception& e) {
    Debug::LogError("✗ Sample creation error: {0}", e.what());
    lastTestResult = "Sample creation: ERROR";
  }
}

}  // namespace Korvane::Data
