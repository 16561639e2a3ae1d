// Runs the built korvane-levels binary's solve, generate and stats commands on real files.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "LevelToolFixture.h"
#include "game/levels/LevelSolver.h"

namespace fs = std::filesystem;
using namespace Korvane::Levels;

namespace {

using LevelTool::Slurp;
using LevelTool::ToolRun;

class SolverCommandsTest : public LevelTool::LevelToolTest {
 protected:
  static std::vector<std::vector<int>> Tubes(const nlohmann::json& level) {
    return level["tubes"].get<std::vector<std::vector<int>>>();
  }
  static std::vector<Step> Steps(const nlohmann::json& steps) {
    std::vector<Step> out;
    for (auto& s : steps) out.emplace_back(s[0].get<int>(), s[1].get<int>());
    return out;
  }
};

}  // namespace

TEST_F(SolverCommandsTest, SolvePrintsAShortestSolutionAsStepPairs) {
  struct Case {
    const char* tubes;
    const char* capacity;
    size_t shortest;
  };
  for (Case c : {Case{"[[1,2],[2,1],[0,0]]", "2", 3},
                 // a partial move: two of the three top cubes fit, one stays behind
                 Case{"[[1,1,1,2],[0,1,2,2],[0,0,0,2],[0,0,0,0]]", "4", 0}}) {
    fs::path file = Write("level.json", std::string("{\"tubes\": ") + c.tubes + "}");
    ToolRun r = Run("solve '" + file.string() + "' --capacity " + c.capacity);
    ASSERT_EQ(r.status, 0) << r.err;
    auto steps = Steps(nlohmann::json::parse(r.out));
    auto board = SolverBoard::FromBlocks(nlohmann::json::parse(c.tubes).get<std::vector<std::vector<int>>>(),
                                         std::stoi(c.capacity));
    EXPECT_TRUE(Replay(board, steps)) << r.out;
    if (c.shortest) {
      EXPECT_EQ(steps.size(), c.shortest) << r.out;
    }
    EXPECT_EQ(steps.size(), Solve(board).steps.size());
  }
}

TEST_F(SolverCommandsTest, SolveSaysUnsolvableWithStatusOne) {
  ToolRun r = Run("solve '" + (fs::path(KORVANE_SOURCE_DIR) / "resources/Data/TestLevel.json").string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "unsolvable\n");
}

TEST_F(SolverCommandsTest, BadCommandLinesExitTwo) {
  EXPECT_EQ(Run("solve").status, 2);
  EXPECT_EQ(Run("solve a b").status, 2);
  EXPECT_EQ(Run("solve x --capacity zero").status, 2);
  EXPECT_EQ(Run("generate --count 3").status, 2);
  EXPECT_EQ(Run("generate --count -1 --out x").status, 2);
  EXPECT_EQ(Run("stats").status, 2);
}

TEST_F(SolverCommandsTest, GenerateIsDeterministicAndEveryLevelCarriesAShortestSolution) {
  fs::path a = dir_ / "a", b = dir_ / "b", c = dir_ / "c";
  ASSERT_EQ(Run("generate --count 12 --seed 5 --out '" + a.string() + "' --collection '" +
                (dir_ / "collection.json").string() + "'")
                .status,
            0);
  ASSERT_EQ(Run("generate --count 12 --seed 5 --out '" + b.string() + "'").status, 0);
  ASSERT_EQ(Run("generate --count 12 --seed 6 --out '" + c.string() + "'").status, 0);
  bool anyDifferent = false;
  for (int n = 1; n <= 12; ++n) {
    std::string name = "Level" + std::to_string(n) + ".json";
    std::string text = Slurp(a / name);
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(text, Slurp(b / name)) << name;
    anyDifferent |= text != Slurp(c / name);
    auto level = nlohmann::json::parse(text);
    auto board = SolverBoard::FromBlocks(Tubes(level), 4);
    auto steps = Steps(level["steps"]);
    EXPECT_TRUE(Replay(board, steps)) << name;
    EXPECT_EQ(Solve(board).steps.size(), steps.size()) << name;
  }
  EXPECT_TRUE(anyDifferent);
  auto names = nlohmann::json::parse(Slurp(dir_ / "collection.json"));
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[0], "Level1");
  EXPECT_EQ(names[11], "Level12");

  ToolRun stats = Run("stats '" + a.string() + "'");
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("summary: 12 levels, 12 solved, 0 failed"), std::string::npos) << stats.out;
  // One line per level in play order, after the header.
  EXPECT_EQ(stats.out.find("Level1\t"), stats.out.find('\n') + 1) << stats.out;
}

TEST_F(SolverCommandsTest, StatsFailsOnAnUnsolvableLevel) {
  fs::create_directories(dir_ / "set");
  std::ofstream(dir_ / "set" / "Level1.json") << "{\"tubes\": [[1,2],[2,1]]}";
  ToolRun r = Run("stats '" + (dir_ / "set").string() + "' --capacity 2");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Level1\t2\t2\tunsolvable"), std::string::npos) << r.out;
}
