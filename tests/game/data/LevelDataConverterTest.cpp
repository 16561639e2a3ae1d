/*
 * Drives the conversion between level JSON and LevelData in both directions, and the direct route
 * from ready-made arrays. Reading has three outcomes: a record with info lines only, a usable
 * record with a warning for each oddity, or no record with an error line and no exception. The log
 * wording and order are part of what is pinned down, so changing a message in the converter means
 * changing the expectations here. The tests share a fixture that silences the console while
 * captures still collect the lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Debug.h"
#include "game/data/LevelDataConverter.h"

using namespace Korvane::Data;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

// The last tube is all zeros and must keep its four entries after reading; zeros are not trimmed.
const char* kTestLevel = R"({
  "level_type": 0,
  "puzzle_id": "test_puzzle_001",
  "tubes": [[1, 2, 3, 1], [2, 1, 3, 2], [0, 0, 0, 0]],
  "steps": [[0, 2], [1, 2], [0, 1]]
})";

// The index must be inside the list, because GetTube() gives none outside it and the result is
// dereferenced unchecked. Tests therefore assert the tube count first or use a level whose tubes
// are known.
std::vector<int> Blocks(const LevelData& level, int i) { return level.GetTube(i)->Blocks(); }

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Debug::SetConsole(false); }
};

}  // namespace

TEST_F(ConverterTest, TestLevelConverts) {
  // Has to be open before the conversion, since the complete sequence of lines is compared.
  LogCapture log;
  auto level = LevelDataConverter::ConvertFromJson(kTestLevel);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->LevelType(), 0);
  EXPECT_EQ(level->PuzzleId(), "test_puzzle_001");
  ASSERT_EQ(level->GetTubeCount(), 3);
  EXPECT_EQ(Blocks(*level, 0), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(Blocks(*level, 2), (std::vector<int>{0, 0, 0, 0}));
  ASSERT_EQ(level->GetStepCount(), 3);
  EXPECT_EQ(level->GetStep(0)->FromTube(), 0);
  EXPECT_EQ(level->GetStep(0)->ToTube(), 2);
  EXPECT_EQ(level->GetStep(2)->FromTube(), 0);
  EXPECT_EQ(level->GetStep(2)->ToTube(), 1);
  // The log tells the conversion's story, in order.
  std::vector<std::string> expected = {"Converting level: test_puzzle_001",
                                       "Level type: 0",
                                       "Tubes count: 3",
                                       "Steps count: 3",
                                       "Tube 0: [1, 2, 3, 1]",
                                       "Tube 1: [2, 1, 3, 2]",
                                       "Tube 2: [0, 0, 0, 0]",
                                       "Step 0: 0 -> 2",
                                       "Step 1: 1 -> 2",
                                       "Step 2: 0 -> 1",
                                       "Successfully converted level: test_puzzle_001"};
  // Stops the test on a different number of lines, because the loop below indexes the log by the
  // length of the expected list.
  ASSERT_EQ(log.lines().size(), expected.size()) << log.Joined();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log.lines()[i].text, expected[i]);
    EXPECT_EQ(log.lines()[i].level, LogLevel::Info);
  }
}

// Files that are odd but usable: a record comes back, with one warning per oddity.
struct UsableCase {
  const char* name;
  const char* json;
  // Expected count with null tubes included: [[1], null, [2]] gives 3.
  int tubes;
  // Expected count with unusable steps included, as each is replaced and not dropped.
  int steps;
  // Full texts in the order they are logged; an empty list means that no warning may appear.
  std::vector<std::string> warnings;
};

class UsableFileTest : public ConverterTest, public ::testing::WithParamInterface<UsableCase> {};

TEST_P(UsableFileTest, GivesRecordWithItsWarnings) {
  const UsableCase& c = GetParam();
  LogCapture log;
  auto level = LevelDataConverter::ConvertFromJson(c.json);
  ASSERT_TRUE(level) << log.Joined();
  EXPECT_EQ(level->GetTubeCount(), c.tubes);
  EXPECT_EQ(level->GetStepCount(), c.steps);
  // Only warnings are collected, so the info lines that accompany a conversion do not have to be
  // spelled out for each case.
  std::vector<std::string> warnings;
  for (const auto& line : log.lines())
    if (line.level == LogLevel::Warning) warnings.push_back(line.text);
  EXPECT_EQ(warnings, c.warnings);
  EXPECT_FALSE(log.ContainsAt(LogLevel::Error, "")) << log.Joined();
}

// The lambda turns each case's name into part of the test name, so names must be unique and free
// of spaces and punctuation. In ShortAndNullSteps the steps [3], null and [] each bring a warning
// and a default step, while [1, 2, 5] brings none: two elements are enough and further ones are
// ignored. The total is still 4 steps.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsableFileTest,
    ::testing::Values(
        UsableCase{"EmptyObject",
                   "{}",
                   0,
                   0,
                   {"Tubes array is null or empty, creating empty tubes array",
                    "Steps array is null or empty, creating empty steps array"}},
        UsableCase{"EmptyTubes",
                   R"({"tubes": [], "steps": [[0, 1]]})",
                   0,
                   1,
                   {"Tubes array is null or empty, creating empty tubes array"}},
        UsableCase{"NullLists",
                   R"({"tubes": null, "steps": null})",
                   0,
                   0,
                   {"Tubes array is null or empty, creating empty tubes array",
                    "Steps array is null or empty, creating empty steps array"}},
        UsableCase{"NullTube",
                   R"({"tubes": [[1], null, [2]], "steps": [[0, 1]]})",
                   3,
                   1,
                   {"Tube 1 is null, creating empty tube"}},
        UsableCase{
            "ShortAndNullSteps",
            R"({"tubes": [[1]], "steps": [[3], null, [], [1, 2, 5]]})",
            1,
            4,
            {"Step 0 has insufficient data: 1 elements, creating default step", "Step 1 is null, creating default step",
             "Step 2 has insufficient data: 0 elements, creating default step"}},
        UsableCase{"UnknownKeysIgnored", R"({"tubes": [[1]], "steps": [[0, 0]], "extra": {"a": [1.5]}})", 1, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConverterTest, NullTubeKeepsOtherIndexesAndShortStepsBecomeZero) {
  auto level = LevelDataConverter::ConvertFromJson(R"({"tubes": [[1], null, [2]], "steps": [[3], [1, 2, 5]]})");
  ASSERT_TRUE(level);
  // The null tube becomes an empty one in its place. Dropping it would move [2] to index 1, and
  // steps refer to tubes by index.
  EXPECT_TRUE(level->GetTube(1)->Blocks().empty());
  EXPECT_EQ(Blocks(*level, 2), std::vector<int>{2});
  // A step that is too short is not used in part: [3] becomes 0 -> 0, not 3 -> 0.
  EXPECT_EQ(level->GetStep(0)->FromTube(), 0);
  EXPECT_EQ(level->GetStep(0)->ToTube(), 0);
  EXPECT_EQ(level->GetStep(1)->FromTube(), 1);
  EXPECT_EQ(level->GetStep(1)->ToTube(), 2);
}

TEST_F(ConverterTest, TubeRecordSharesTheReadersArray) {
  // Built by hand and passed in after the parsing stage, so the test keeps a pointer to the array
  // it hands over.
  LevelJsonData data;
  auto blocks = std::make_shared<std::vector<int>>(std::vector<int>{1, 0, 2});
  data.tubes = std::vector<IntArray>{blocks};
  auto level = LevelDataConverter::ConvertFromJsonData(&data);
  ASSERT_TRUE(level);
  // Compares addresses, not contents: the record holds the same array without a copy, so a change
  // made through one holder shows through the other.
  EXPECT_EQ(level->GetTube(0)->blocks.get(), blocks.get());
}

// Files that cannot be used: none, with the reader's error line, and never a throw.
struct BadCase {
  const char* name;
  // An owning string, because the deep nesting case is put together at run time and not written as
  // a literal.
  std::string json;
  // Searched for within the logged line, so the detail that follows the prefix is left open.
  const char* error;
};

class BadFileTest : public ConverterTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadFileTest, GivesNoneWithErrorLine) {
  const BadCase& c = GetParam();
  LogCapture log;
  // Declared outside the macro so that the result is still in scope for the check after it.
  std::shared_ptr<LevelData> level;
  EXPECT_NO_THROW(level = LevelDataConverter::ConvertFromJson(c.json));
  EXPECT_FALSE(level);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.error)) << log.Joined();
}

// Opens and closes the given number of arrays: a depth of 2 gives "[[]]".
std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// 4294967296 is 2 to the 32nd, which would wrap to 0 in a 32-bit int, so it has to be refused and
// not cut down. The 100000 nested arrays would use up the stack of a reader that recurses without
// a limit; here they must end in an ordinary error line. The text null is valid JSON, so it passes
// the parser and is turned down later with a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(
        BadCase{"NotJson", "this is not json", "Error converting JSON to LevelData: "},
        BadCase{"EmptyText", "", "Error converting JSON to LevelData: "},
        BadCase{"Truncated", R"({"tubes": [[1, 2)", "Error converting JSON to LevelData: "},
        BadCase{"TopLevelArray", "[[1, 2]]", "Error converting JSON to LevelData: "},
        BadCase{"StringForBlocks", R"({"tubes": [[1, "2"]]})", "Error converting JSON to LevelData: "},
        BadCase{"StringForTubes", R"({"tubes": "1,2,3"})", "Error converting JSON to LevelData: "},
        BadCase{"FloatBlock", R"({"tubes": [[1.5]]})", "Error converting JSON to LevelData: "},
        BadCase{"ObjectForTube", R"({"tubes": [{"blocks": [1]}]})", "Error converting JSON to LevelData: "},
        BadCase{"BlockBeyondInt", R"({"tubes": [[4294967296]]})", "Error converting JSON to LevelData: "},
        BadCase{"StringLevelType", R"({"level_type": "3"})", "Error converting JSON to LevelData: "},
        BadCase{"NumberPuzzleId", R"({"puzzle_id": 12})", "Error converting JSON to LevelData: "},
        BadCase{"DeepNesting", "{\"tubes\": " + Nested(100000) + "}", "Error converting JSON to LevelData: "},
        BadCase{"JsonNull", "null", "JsonData is null"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConverterTest, NullRecordsAreRefused) {
  LogCapture log;
  EXPECT_FALSE(LevelDataConverter::ConvertFromJsonData(nullptr));
  // The cast picks the form that takes a raw pointer; a shared pointer is accepted too, as in
  // WriteThenReadGivesSameLevel.
  EXPECT_FALSE(LevelDataConverter::ConvertToJson(static_cast<const LevelData*>(nullptr)));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "JsonData is null"));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "LevelData is null"));
}

TEST_F(ConverterTest, LargeArraysStillConvert) {
  std::string tube = "[";
  // Puts a comma before each element but the first, as JSON allows none at the end.
  for (int i = 0; i < 20000; ++i) tube += (i ? ",7" : "7");
  tube += "]";
  std::string json = "{\"tubes\": [" + tube + "," + tube + "]}";
  auto level = LevelDataConverter::ConvertFromJson(json);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->GetTube(1)->Blocks().size(), 20000u);
}

TEST_F(ConverterTest, WriteThenReadGivesSameLevel) {
  // Gathers values that are easily lost on the way: a negative type, escaped quotes, a non-ASCII
  // letter, an empty tube, a negative block and the largest 32-bit int.
  auto level = LevelDataConverter::ConvertFromJson(
      R"({"level_type": -3, "puzzle_id": "Odd \"id\" \u00e9", "tubes": [[1, 0, 2], [], [12, -5, 2147483647]],
          "steps": [[0, 2], [2, 1, 9]]})");
  ASSERT_TRUE(level);
  auto text = LevelDataConverter::ConvertToJson(level);
  // Writing can give no text, so this is checked before the result is dereferenced.
  ASSERT_TRUE(text);
  auto back = LevelDataConverter::ConvertFromJson(*text);
  ASSERT_TRUE(back) << *text;
  EXPECT_EQ(back->LevelType(), -3);
  EXPECT_EQ(back->PuzzleId(), level->PuzzleId());
  ASSERT_EQ(back->GetTubeCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Blocks(*back, i), Blocks(*level, i));
  // The levels are compared, not the texts: the 9 in the second step is ignored on reading, so the
  // written text need not match the input.
  ASSERT_EQ(back->GetStepCount(), 2);
  EXPECT_EQ(back->GetStep(1)->FromTube(), 2);
  EXPECT_EQ(back->GetStep(1)->ToTube(), 1);
}

TEST_F(ConverterTest, WrittenKeysComeInFileOrderAndAbsentRecordsAreFilled) {
  LevelData level;
  // One tube and one step are null, to see what the writer puts in their place.
  level.Initialize(2, "p", TubeList{std::make_shared<TubeData>(), nullptr}, StepList{nullptr});
  auto text = LevelDataConverter::ConvertToJson(&level);
  ASSERT_TRUE(text);
  size_t type = text->find("\"level_type\"");
  size_t id = text->find("\"puzzle_id\"");
  size_t tubes = text->find("\"tubes\"");
  size_t steps = text->find("\"steps\"");
  // A missing key would give npos, the largest size_t. Once steps is known to be found, the strict
  // chain below proves that the other three were found as well.
  ASSERT_NE(steps, std::string::npos);
  EXPECT_LT(type, id);
  EXPECT_LT(id, tubes);
  EXPECT_LT(tubes, steps);
  auto back = LevelDataConverter::ConvertFromJson(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetTubeCount(), 2);
  // The null tube was written as an empty one, so the tube count survives the round trip.
  EXPECT_TRUE(back->GetTube(1)->Blocks().empty());
  ASSERT_EQ(back->GetStepCount(), 1);
  EXPECT_EQ(back->GetStep(0)->ToTube(), 0);
}

TEST_F(ConverterTest, CreateLevelDataNeedsBothListsAndEveryStep) {
  std::vector<IntArray> tubes{std::make_shared<std::vector<int>>(std::vector<int>{1, 2})};
  // The first step has an element too many and the second has one too few; both are accepted.
  std::vector<IntArray> steps{std::make_shared<std::vector<int>>(std::vector<int>{0, 1, 4}),
                              std::make_shared<std::vector<int>>(std::vector<int>{5})};
  LogCapture log;
  auto level = LevelDataConverter::CreateLevelData(4, "made", &tubes, &steps);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->LevelType(), 4);
  EXPECT_EQ(level->GetTube(0)->blocks.get(), tubes[0].get());
  EXPECT_EQ(level->GetStep(0)->ToTube(), 1);
  EXPECT_EQ(level->GetStep(1)->FromTube(), 0);
  // A short step becomes a zero step without a warning here, unlike on the JSON route.
  EXPECT_TRUE(log.lines().empty()) << log.Joined();

  EXPECT_FALSE(LevelDataConverter::CreateLevelData(0, "x", nullptr, &steps));
  EXPECT_FALSE(LevelDataConverter::CreateLevelData(0, "x", &tubes, nullptr));
  // A null step makes the whole call fail, whereas reading JSON replaces it with a default step.
  steps.push_back(nullptr);
  EXPECT_FALSE(LevelDataConverter::CreateLevelData(0, "x", &tubes, &steps));
}
