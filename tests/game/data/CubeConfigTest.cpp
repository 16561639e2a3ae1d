/*
 * Checks how CubeConfig looks up, validates, edits and loads cube kinds. A config keeps an ordered
 * list, a map by id and a separate default record. Lookups return clones, so callers can't change
 * stored entries through them, and a failed lookup warns and falls back to the default, or to a
 * built-in white record when none is set. The tests start from NumberedConfig, an empty config or
 * asset text.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "game/data/CubeConfig.h"

using namespace Korvane::Data;
using Engine::Color;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

// Ids "1".."12", each with a colour of its own and a colour index pointing at itself.
CubeConfig NumberedConfig() {
  // The red value i / 12 shows which entry a record came from, and the blue fallback matches none
  // of them. The map isn't built here; a lookup builds it when needed.
  CubeConfig config;
  for (int i = 1; i <= 12; ++i)
    config.cubeDataList.push_back(
        std::make_shared<CubeData>(std::to_string(i), nullptr, Color(i / 12.0f, 0, 0, 1), i - 1));
  config.defaultCubeData = std::make_shared<CubeData>(std::string("fallback"), nullptr, Color(0, 0, 1, 1));
  return config;
}

class CubeConfigTest : public ::testing::Test {
 protected:
  // Several tests provoke warnings and errors on purpose, so these stay off the console;
  // LogCapture still sees them.
  void SetUp() override { Engine::Debug::SetConsole(false); }
};

}  // namespace

TEST_F(CubeConfigTest, LookupByIdReturnsACloneOfThatKind) {
  CubeConfig config = NumberedConfig();
  auto three = config.GetCubeData("3");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->id, "3");
  EXPECT_EQ(three->color, Color(3 / 12.0f, 0, 0, 1));
  EXPECT_NE(three.get(), config.cubeDataList[2].get());
  // Changes the returned record and looks the id up again: the stored red value is still 3 / 12.
  three->color = Color::green();
  EXPECT_EQ(config.GetCubeData("3")->color, Color(3 / 12.0f, 0, 0, 1));
  // "03" is another text, so another kind.
  LogCapture log;
  EXPECT_EQ(config.GetCubeData("03")->id, "fallback");
}

TEST_F(CubeConfigTest, UnknownIdWarnsAndReturnsDefaultOrWhiteRecord) {
  CubeConfig config = NumberedConfig();
  {
    LogCapture log;
    auto data = config.GetCubeData("99");
    EXPECT_EQ(data->id, "fallback");
    // The default comes back as a clone too, so editing one fallback result can't alter the next.
    EXPECT_NE(data.get(), config.defaultCubeData.get());
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Cube data with id '99' not found. Returning default data."));
  }
  // With no default set, the lookup makes a white record with the id default, so the caller still
  // gets a record and not null.
  config.defaultCubeData = nullptr;
  LogCapture log;
  auto data = config.GetCubeData("99");
  EXPECT_EQ(data->id, "default");
  EXPECT_EQ(data->color, Color::white());
  EXPECT_FALSE(data->sprite);
}

TEST_F(CubeConfigTest, IndexOutsideListWarnsAndReturnsDefault) {
  CubeConfig config = NumberedConfig();
  // One step outside each end: valid indexes run from 0 to 11, so -1 and 12 fail. Index 11 gives
  // id 12 because ids start at 1.
  for (int index : {-1, config.GetCubeCount()}) {
    LogCapture log;
    EXPECT_EQ(config.GetCubeDataByIndex(index)->id, "fallback");
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning,
                               fmt::format("Cube data at index {0} not found. Returning default data.", index)));
  }
  EXPECT_EQ(config.GetCubeDataByIndex(11)->id, "12");
}

TEST_F(CubeConfigTest, DuplicateIdsFirstWinsAndValidationNamesThem) {
  CubeConfig config = NumberedConfig();
  config.cubeDataList.push_back(std::make_shared<CubeData>(std::string("5"), nullptr, Color::green()));
  config.cubeDataList.push_back(std::make_shared<CubeData>(std::string("2"), nullptr, Color::green()));
  config.cubeDataList.push_back(std::make_shared<CubeData>(std::string("5"), nullptr, Color::green()));
  // Entries pushed straight onto the list bypass AddCubeData, so the map is built explicitly
  // afterwards. The first 5 keeps its place in it, ahead of the two green ones.
  config.InitializeDictionary();
  EXPECT_EQ(config.GetCubeData("5")->color, Color(5 / 12.0f, 0, 0, 1));
  LogCapture log;
  config.ValidateData();
  // Id 5 occurs three times but is named once, and 2 comes before it although an extra 5 was
  // pushed first.
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Duplicate IDs found: 2, 5")) << log.Joined();

  LogCapture clean;
  NumberedConfig().ValidateData();
  EXPECT_TRUE(clean.ContainsAt(LogLevel::Info, "All cube data is valid."));
}

TEST_F(CubeConfigTest, EntriesWithoutIdStayOutOfTheMap) {
  CubeConfig config;
  config.cubeDataList.push_back(std::make_shared<CubeData>());
  config.cubeDataList.push_back(std::make_shared<CubeData>(std::string(""), nullptr, Color::red()));
  LogCapture log;
  EXPECT_EQ(config.GetCubeData("")->id, "default");
  // The lookup builds the map even when no entry has an id to put in it.
  EXPECT_TRUE(config.HasDictionary());
}

TEST_F(CubeConfigTest, AddReplacesEveryEntryOfThatIdAndUpdatesTheMap) {
  CubeConfig config = NumberedConfig();
  config.cubeDataList.push_back(std::make_shared<CubeData>(std::string("4"), nullptr, Color::green()));
  config.InitializeDictionary();
  auto fresh = std::make_shared<CubeData>(std::string("4"), nullptr, Color::blue());
  // The list holds 13 entries, two of them with id 4. Both go and one comes in, which gives 12;
  // the null and the record without an id are ignored. The new record is stored at the end as the
  // same object, not as a clone.
  config.AddCubeData(fresh);
  config.AddCubeData(nullptr);
  config.AddCubeData(std::make_shared<CubeData>());
  EXPECT_EQ(config.GetCubeCount(), 12);
  EXPECT_EQ(config.cubeDataList.back(), fresh);
  EXPECT_EQ(config.GetCubeData("4")->color, Color::blue());

  config.RemoveCubeData("4");
  EXPECT_EQ(config.GetCubeCount(), 11);
  LogCapture log;
  EXPECT_EQ(config.GetCubeData("4")->id, "fallback");
  // Clearing empties the list and the map but keeps the default, so the lookup below still gives
  // the fallback.
  config.ClearAllData();
  EXPECT_EQ(config.GetCubeCount(), 0);
  EXPECT_EQ(config.GetCubeData("1")->id, "fallback");
}

TEST_F(CubeConfigTest, GetAllCubeDataClonesInOrder) {
  CubeConfig config = NumberedConfig();
  auto all = config.GetAllCubeData();
  ASSERT_EQ(all.size(), 12u);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->id, std::to_string(i + 1));
    // The records are clones in list order, so a caller may edit them without changing the config.
    EXPECT_NE(all[i].get(), config.cubeDataList[i].get());
  }
}

TEST_F(CubeConfigTest, DefaultSetFillsOnlyAnEmptyList) {
  CubeConfig config;
  LogCapture log;
  config.InitializeDefaultCubeData();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Info, "Default cube data initialized with 12 cubes."));
  ASSERT_EQ(config.GetCubeCount(), 12);
  // The default is the first entry itself, one shared record, so a change to either shows in both.
  EXPECT_EQ(config.defaultCubeData, config.cubeDataList.front());
  struct Row {
    int index;
    const char* id;
    Color color;
  };
  for (const Row& row : {Row{0, "ball01", Color(1, 0.5f, 0.2f, 1)},
                         Row{1, "ball02", Color(1, 0.92156863f, 0.015686275f, 1)}, Row{2, "ball03", Color(0, 1, 0, 1)},
                         Row{6, "ball07", Color(1, 0.4f, 0.7f, 1)}, Row{11, "ball12", Color(1, 0, 1, 1)}}) {
    auto data = config.GetCubeDataByIndex(row.index);
    EXPECT_EQ(data->id, row.id);
    EXPECT_EQ(data->color, row.color) << row.id;
    EXPECT_EQ(data->colorIndex, row.index);
    EXPECT_FALSE(data->sprite);
  }

  CubeConfig one;
  one.cubeDataList.push_back(std::make_shared<CubeData>(std::string("7"), nullptr, Color::red()));
  // One entry is enough to leave both the list and the missing default as they were, so kinds set
  // up by hand aren't mixed with the built-in ones.
  one.InitializeDefaultCubeData();
  EXPECT_EQ(one.GetCubeCount(), 1);
  EXPECT_FALSE(one.defaultCubeData);
}

TEST_F(CubeConfigTest, CloneSharesTheSprite) {
  auto sprite = std::make_shared<Engine::Sprite>();
  CubeData data(std::string("1"), sprite, Color::red(), 3);
  auto copy = data.Clone();
  // Only the pointer is copied, so the clones made by each lookup share one sprite.
  EXPECT_EQ(copy->sprite, sprite);
  EXPECT_EQ(copy->colorIndex, 3);
  EXPECT_EQ(copy->id, "1");
}

TEST_F(CubeConfigTest, AssetTextLoadsKindsSpritesAndDefault) {
  auto sprite = std::make_shared<Engine::Sprite>();
  std::vector<std::string> asked;
  auto config = CubeConfig::LoadFromText(
      "CubeConfig",
      R"({"cubeDataList": [{"id": "1", "sprite": "Cubes/a", "color": [1, 0, 0], "colorIndex": 1},
                           {"id": "2", "color": [0, 1, 0, 0.5]}],
          "defaultCubeData": {"id": "default"}})",
      [&](const std::string& name) {
        asked.push_back(name);
        return sprite;
      });
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->HasDictionary());
  // The second entry and the default name no sprite, so the loader is asked once.
  EXPECT_EQ(asked, std::vector<std::string>{"Cubes/a"});
  auto one = config->GetCubeData("1");
  EXPECT_EQ(one->sprite, sprite);
  // Three colour numbers give alpha 1; a fourth, as in entry 2, sets it.
  EXPECT_EQ(one->color, Color(1, 0, 0, 1));
  EXPECT_EQ(one->colorIndex, 1);
  EXPECT_EQ(config->GetCubeData("2")->color, Color(0, 1, 0, 0.5f));
  EXPECT_EQ(config->defaultCubeData->id, "default");
}

TEST_F(CubeConfigTest, MalformedAssetTextGivesNone) {
  // Among these are a list at the top level, an object where a list belongs, a numeric id, text
  // among colour numbers and a fractional index. One wrong type rejects the whole asset, and the
  // error carries the asset's name.
  for (const char* text : {"", "[]", R"({"cubeDataList": {}})", R"({"cubeDataList": [{"id": 1}]})",
                           R"({"cubeDataList": [{"id": "1", "color": [1, "x", 0]}]})",
                           R"({"cubeDataList": [{"id": "1", "colorIndex": 1.5}]})"}) {
    LogCapture log;
    EXPECT_FALSE(CubeConfig::LoadFromText("bad", text)) << text;
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "CubeConfig bad: ")) << text;
  }
}
