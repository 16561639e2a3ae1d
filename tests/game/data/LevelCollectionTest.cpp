/*
 * Covers level records and the ordered collection that holds them: bounds-checked access, adding
 * by identity, lookup by puzzle id, sorting, and building a collection from a JSON list of names.
 * Indexes outside a list and null records are tolerated rather than thrown on. Loading takes a
 * function that maps a name to a record, which lets the tests supply levels from memory.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/Debug.h"
#include "game/data/LevelCollection.h"

using namespace Korvane::Data;

namespace {

// The tube and step lists are left absent, since the collection tests only need the type, the
// puzzle id and the identity of the record.
std::shared_ptr<LevelData> Level(const std::string& puzzleId, int type = 0) {
  auto level = std::make_shared<LevelData>();
  level->Initialize(type, puzzleId, std::nullopt, std::nullopt);
  level->name = puzzleId;
  return level;
}

}  // namespace

TEST(LevelDataTest, IndexLookupsOutsideTheListGiveNone) {
  LevelData level;
  EXPECT_EQ(level.GetTubeCount(), 0);  // absent list
  EXPECT_EQ(level.GetStepCount(), 0);
  EXPECT_FALSE(level.GetTube(0));
  // With two tubes the valid indexes are 0 and 1, so -1 and the count itself are the nearest ones
  // outside.
  level.SetTubes(TubeList{std::make_shared<TubeData>(), std::make_shared<TubeData>()});
  level.SetSteps(StepList{std::make_shared<StepData>(1, 0)});
  EXPECT_TRUE(level.GetTube(0));
  EXPECT_TRUE(level.GetTube(1));
  EXPECT_FALSE(level.GetTube(-1));
  EXPECT_FALSE(level.GetTube(level.GetTubeCount()));
  EXPECT_TRUE(level.GetStep(0));
  EXPECT_FALSE(level.GetStep(-1));
  EXPECT_FALSE(level.GetStep(1));
}

TEST(LevelCollectionTest, AddLevelSkipsNoneAndTheSameRecord) {
  LevelCollection collection;
  auto a = Level("a");
  collection.AddLevel(a);
  // The same pointer a second time adds nothing. With the null skipped and the distinct record
  // accepted, the total is 2.
  collection.AddLevel(a);
  collection.AddLevel(nullptr);
  collection.AddLevel(Level("a"));  // an equal but distinct record is another level
  EXPECT_EQ(collection.LevelCount(), 2);
}

TEST(LevelCollectionTest, RemoveAndGetRespectBounds) {
  LevelCollection collection;
  auto a = Level("a"), b = Level("b"), c = Level("c");
  for (auto& l : {a, b, c}) collection.AddLevel(l);
  // Removing at -1 or 3 from a list of three, or removing null, leaves the list as it was.
  collection.RemoveLevelAt(-1);
  collection.RemoveLevelAt(3);
  collection.RemoveLevel(nullptr);
  EXPECT_EQ(collection.LevelCount(), 3);
  // Later levels move up: c goes from index 2 to 1 here, and to 0 once a is removed.
  collection.RemoveLevelAt(1);
  EXPECT_EQ(collection.GetLevel(1), c);
  collection.RemoveLevel(a);
  EXPECT_EQ(collection.GetLevel(0), c);
  EXPECT_FALSE(collection.GetLevel(1));
  EXPECT_FALSE(collection.GetLevel(-1));
  collection.ClearLevels();
  EXPECT_EQ(collection.LevelCount(), 0);
}

TEST(LevelCollectionTest, PuzzleIdLookupIsExactAndFirstWins) {
  LevelCollection collection;
  auto first = Level("Abc"), second = Level("Abc");
  // Placed first so that a lookup ignoring case would return this record instead of the expected
  // one.
  collection.AddLevel(Level("abc"));
  collection.AddLevel(first);
  collection.AddLevel(second);
  EXPECT_EQ(collection.GetLevelByPuzzleId("Abc"), first);
  EXPECT_FALSE(collection.GetLevelByPuzzleId("ABC"));
  EXPECT_FALSE(collection.GetLevelByPuzzleId("Ab"));
}

TEST(LevelCollectionTest, SortByTypeAscending) {
  LevelCollection collection;
  // Added out of order and with a negative type, which has to sort before 0.
  for (int type : {3, -1, 2, 0}) collection.AddLevel(Level("t" + std::to_string(type), type));
  collection.SortLevelsByType();
  std::vector<int> types;
  for (auto& l : collection.Levels()) types.push_back(l->LevelType());
  EXPECT_EQ(types, (std::vector<int>{-1, 0, 2, 3}));
}

TEST(LevelCollectionTest, FileListsLevelNamesInOrderAndSkipsUnknownOnes) {
  Engine::Debug::SetConsole(false);
  // The map iterates Level1 before Level2, so the order two, one in the result can only come from
  // the text.
  std::map<std::string, std::shared_ptr<LevelData>> store{{"Level2", Level("two")}, {"Level1", Level("one")}};
  Engine::LogCapture log;
  auto collection = LevelCollection::LoadFromText("Main", R"(["Level2", "Missing", "Level1"])",
                                                  [&](const std::string& name) -> std::shared_ptr<LevelData> {
                                                    auto it = store.find(name);
                                                    // A null answer marks the name as unknown; the
                                                    // collection then warns and leaves it out, with no
                                                    // gap in the indexes.
                                                    return it == store.end() ? nullptr : it->second;
                                                  });
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->name, "Main");
  ASSERT_EQ(collection->LevelCount(), 2);
  EXPECT_EQ(collection->GetLevel(0)->PuzzleId(), "two");
  EXPECT_EQ(collection->GetLevel(1)->PuzzleId(), "one");
  EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Warning, "Missing"));
}

TEST(LevelCollectionTest, MalformedFilesGiveNone) {
  Engine::Debug::SetConsole(false);
  // One entry that is not a string spoils the whole list, even after a usable name as in the
  // fourth text.
  for (const char* text : {"", "{}", "[1, 2]", R"(["a", null])", "not json"}) {
    Engine::LogCapture log;
    // With no resolver given, the text has to be refused without needing one.
    EXPECT_FALSE(LevelCollection::LoadFromText("x", text, nullptr)) << text;
    EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Error, "LevelCollection")) << text;
  }
}
