// Runs the built korvane-levels verify on small level files.

#include <gtest/gtest.h>

#include "LevelToolFixture.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class VerifyCommandTest : public LevelTool::LevelToolTest {
 protected:
  // Two pours win it: tube 1 gives its 1 to tube 0, then its 2 to tube 2. Five tubes, so two
  // rows that still fit the view after three added tubes.
  void WriteLevel(const std::string& name, const std::string& steps) {
    std::ofstream(dir_ / (name + ".json"))
        << "{\"tubes\": [[0, 1, 1, 1], [0, 0, 1, 2], [0, 2, 2, 2], [0, 0, 0, 0], [0, 0, 0, 0]], "
        << "\"steps\": " << steps << "}";
  }

  // verify's exit status, with everything it printed in `out`.
  int Run(const std::string& args, std::string& out) {
    LevelTool::ToolRun r = LevelTool::LevelToolTest::Run("verify " + args);
    out = r.out + r.err;
    return r.status;
  }
};

}  // namespace

TEST_F(VerifyCommandTest, PassesOnlyWhenTheStepsWinExactly) {
  struct Case {
    const char* name;
    const char* steps;
    bool pass;
    const char* says;
  };
  for (Case c : {Case{"Good", "[[1, 0], [1, 2]]", true, "won in 2 steps"},
                 Case{"WrongStep", "[[1, 3], [0, 1]]", false, "step 2 (0 -> 1) moved nothing"},
                 Case{"StopsShort", "[[1, 0]]", false, "not won after all 1 steps"},
                 Case{"PastTheWin", "[[1, 0], [1, 2], [2, 1]]", false, "won already after step 2 of 3"},
                 Case{"NoSuchTube", "[[1, 7]]", false, "names no pair of tubes"},
                 Case{"NoSteps", "[]", false, "no recorded steps"}}) {
    WriteLevel(c.name, c.steps);
    std::string out;
    int status = Run("'" + (dir_ / (std::string(c.name) + ".json")).string() + "'", out);
    EXPECT_EQ(status, c.pass ? 0 : 1) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.name << "\n" << out;
  }
}

TEST_F(VerifyCommandTest, AFolderIsVerifiedInLevelOrderWithASummary) {
  WriteLevel("Level10", "[[1, 0], [1, 2]]");
  WriteLevel("Level2", "[[1, 0]]");
  std::string out;
  EXPECT_EQ(Run("'" + dir_.string() + "'", out), 1);
  EXPECT_LT(out.find("Level2"), out.find("Level10")) << out;
  EXPECT_NE(out.find("verified 2 levels: 1 passed, 1 failed"), std::string::npos) << out;
  EXPECT_EQ(Run("'" + (dir_ / "missing").string() + "'", out), 2);
}

TEST_F(VerifyCommandTest, EveryKthLevelForSlowBuilds) {
  for (int n = 1; n <= 5; ++n) WriteLevel("Level" + std::to_string(n), "[[1, 0], [1, 2]]");
  std::string out;
  EXPECT_EQ(Run("--every 2 '" + dir_.string() + "'", out), 0) << out;
  EXPECT_NE(out.find("verified 3 levels: 3 passed, 0 failed"), std::string::npos) << out;
  EXPECT_EQ(out.find("Level2:"), std::string::npos) << out;
  EXPECT_EQ(Run("--every 0 '" + dir_.string() + "'", out), 2);
}

TEST_F(VerifyCommandTest, RenderDrawsTheStartingBoardToAPicture) {
  WriteLevel("Level1", "[[1, 0], [1, 2]]");
  fs::path png = dir_ / "shots" / "level1.png";
  fs::path tool = fs::path(KORVANE_BINARY_DIR) / "korvane-levels";
  std::string cmd = "'" + tool.string() + "' render '" + (dir_ / "Level1.json").string() + "' --out '" + png.string() +
                    "' > /dev/null 2>&1";
  int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  std::ifstream in(png, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_GT(bytes.size(), 20000u);  // a painted board, not a blank frame
  std::string bad = "'" + tool.string() + "' render '" + (dir_ / "missing.json").string() + "' --out x.png 2>/dev/null";
  raw = std::system(bad.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 1);
}

TEST_F(VerifyCommandTest, AFolderWithoutLevelsFailsAndACollectionBesideThemIsSkipped) {
  fs::create_directories(dir_ / "empty");
  std::string out;
  EXPECT_EQ(Run("'" + (dir_ / "empty").string() + "'", out), 1);
  EXPECT_NE(out.find("error: no level files in"), std::string::npos) << out;

  WriteLevel("Level1", "[[1, 0], [1, 2]]");
  std::ofstream(dir_ / "LevelCollection.json") << "[\"Level1\"]";
  std::ofstream(dir_ / "CubeConfig.json") << "{\"cubeDataList\": []}";
  EXPECT_EQ(Run("'" + dir_.string() + "'", out), 0) << out;
  EXPECT_NE(out.find("verified 1 levels: 1 passed, 0 failed"), std::string::npos) << out;
  EXPECT_NE(out.find("skipped LevelCollection.json: a level collection"), std::string::npos) << out;
  EXPECT_NE(out.find("skipped CubeConfig.json: a JSON file that is no level"), std::string::npos) << out;

  // Named on its own, a collection is no level to verify.
  EXPECT_EQ(Run("'" + (dir_ / "LevelCollection.json").string() + "'", out), 1);
  EXPECT_NE(out.find("FAIL LevelCollection: a level collection, not a level"), std::string::npos) << out;
}

TEST_F(VerifyCommandTest, LevelsTheGamePlaysDifferentlyAreWarnedAboutAndInvalidOnesFail) {
  // Wins in one pour, but kind -2 is no cube kind.
  std::ofstream(dir_ / "Negative.json") << R"({"tubes": [[0,-2,-2,-2],[0,0,0,-2],[0,0,0,0]], "steps": [[1,0]]})";
  // Wins in one pour; kind 50 has no look, and the tubes list different numbers of entries.
  std::ofstream(dir_ / "Odd.json") << R"({"tubes": [[0,50,50,50],[50],[0,0,0,0]], "steps": [[1,0]]})";
  std::string out;
  EXPECT_EQ(Run("'" + (dir_ / "Negative.json").string() + "'", out), 1);
  EXPECT_NE(out.find("FAIL Negative: invalid: kind -2 is not a cube kind"), std::string::npos) << out;
  EXPECT_EQ(Run("'" + (dir_ / "Odd.json").string() + "'", out), 0) << out;
  EXPECT_NE(out.find("warning: Odd: kind 50 has no look of its own"), std::string::npos) << out;
  EXPECT_NE(out.find("warning: Odd: tubes list different numbers of entries"), std::string::npos) << out;
}

TEST_F(VerifyCommandTest, RenderToAPathThatCannotBeMadeFailsPlainly) {
  WriteLevel("Level1", "[[1, 0], [1, 2]]");
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  LevelTool::ToolRun r = LevelTool::LevelToolTest::Run("render '" + (dir_ / "Level1.json").string() + "' --out '" +
                                                       (dir_ / "blocker" / "shots" / "a.png").string() + "'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("error: cannot make"), std::string::npos) << r.err;
}

TEST_F(VerifyCommandTest, ALevelMustFitTheViewAfterThreeAddedTubes) {
  // One pour wins each: tube 1's cube completes tube 0; the other tubes stay empty. Level12 has
  // four tubes again, after boards of every other size. Four tubes share one row, which holds
  // seven after three added tubes: the game widens its view for them and they fit. Boards of
  // twelve and fifteen tubes need a view wider than the one the game frames its largest board
  // in, which would draw every tube smaller.
  auto write = [&](const std::string& name, int tubes) {
    std::string list = "[0, 1, 1, 1], [0, 0, 0, 1]";
    for (int t = 2; t < tubes; ++t) list += ", [0, 0, 0, 0]";
    std::ofstream(dir_ / (name + ".json")) << "{\"tubes\": [" << list << "], \"steps\": [[1, 0]]}";
  };
  for (int tubes = 2; tubes <= 11; ++tubes) write("Level" + std::to_string(tubes), tubes);
  write("Level12", 4);
  write("Level13", 12);
  write("Level15", 15);
  std::string out;
  EXPECT_EQ(Run("'" + dir_.string() + "'", out), 1);
  for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
    EXPECT_NE(out.find("ok   Level" + std::to_string(n) + ": won in 1 steps"), std::string::npos) << n << "\n" << out;
  for (auto [n, tubes] : {std::pair{13, 15}, std::pair{15, 18}}) {
    size_t at = out.find("FAIL Level" + std::to_string(n) +
                         ": won, but does not fit the view after three added tubes: the view widens to ");
    ASSERT_NE(at, std::string::npos) << n << "\n" << out;
    std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find("for its " + std::to_string(tubes) + " tubes, past the "), std::string::npos) << line;
  }
  EXPECT_NE(out.find("verified 13 levels: 11 passed, 2 failed"), std::string::npos) << out;
  EXPECT_EQ(out.find("warning: Level4"), std::string::npos) << out;
}
