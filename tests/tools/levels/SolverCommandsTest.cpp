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
#include "game/levels/PlainSearch.h"

namespace fs = std::filesystem;
using namespace Korvane::Levels;

namespace {

using LevelTool::Slurp;
using LevelTool::ToolRun;

// Drives the `solve`, `generate` and `stats` commands through the shell and checks exit status,
// standard output and standard error. Levels are written to the fixture's folder, and the tool's
// JSON is read back through Tubes and Steps. The steps are then judged in process: Replay tells
// whether they win, while Solve or a plain search gives the length they must have. So the tool's
// own word that a level is solved is not relied on.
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
  // `shortest` is the known number of moves, or 0 where no fixed number is checked.
  struct Case {
    const char* tubes;
    const char* capacity;
    size_t shortest;
  };
  // The first board takes three moves: tube 0 pours its 1 into tube 2, tube 1 pours its 2 onto
  // tube 0's 2, and tube 1's last 1 joins the one in tube 2.
  for (Case c : {Case{"[[1,2],[2,1],[0,0]]", "2", 3},
                 // a partial move: two of the three top cubes fit, one stays behind
                 Case{"[[1,1,1,2],[0,1,2,2],[0,0,0,2],[0,0,0,0]]", "4", 0}}) {
    fs::path file = Write("level.json", std::string("{\"tubes\": ") + c.tubes + "}");
    ToolRun r = Run("solve '" + file.string() + "' --capacity " + c.capacity);
    ASSERT_EQ(r.status, 0) << r.err;
    auto steps = Steps(nlohmann::json::parse(r.out));
    // The board is built from the same text and capacity as the tool was given; another capacity
    // would change which pours are possible.
    auto board = SolverBoard::FromBlocks(nlohmann::json::parse(c.tubes).get<std::vector<std::vector<int>>>(),
                                         std::stoi(c.capacity));
    EXPECT_TRUE(Replay(board, steps)) << r.out;
    if (c.shortest) {
      EXPECT_EQ(steps.size(), c.shortest) << r.out;
    }
    // Holds the command to the length the library finds, also for the case without a fixed number.
    EXPECT_EQ(steps.size(), Solve(board).steps.size());
  }
}

TEST_F(SolverCommandsTest, SolveIsAsShortAsThePlainSearchOnATableOfLevels) {
  // Shipped levels whose plain breadth-first search takes a few hundred boards, among them
  // those the solver and their recorded steps once had a move too long, and small boards of
  // other shapes. The recorded steps of a shipped level are as short as well.
  struct Case {
    std::string file;
    int capacity;
  };
  std::vector<Case> cases;
  // All of these are played with tubes of 4, the capacity given with each.
  for (int n : {1, 3, 5, 194, 271, 466, 506, 759, 898})
    cases.push_back(
        {(fs::path(KORVANE_SOURCE_DIR) / "resources/Data/SO" / ("Level" + std::to_string(n) + ".json")).string(), 4});
  // Three cubes of each kind fill tubes of 3, so this board has to be solved with capacity 3.
  cases.push_back({Write("three.json", R"({"tubes": [[1,3,2],[2,1,1],[3,2,3],[0,0,0]]})").string(), 3});
  // Four cubes each of kinds 1 to 3, spread over five partly filled tubes and one empty one.
  cases.push_back(
      {Write("partly.json", R"({"tubes": [[0,2,1,3],[0,3,2,1],[0,1,3,2],[0,0,1,2],[0,0,0,3],[0,0,0,0]]})").string(),
       4});
  for (const Case& c : cases) {
    auto level = nlohmann::json::parse(Slurp(c.file));
    auto plain = LevelsTest::PlainShortest(Tubes(level), c.capacity);
    // `plain.length` is a yardstick only when the search ended with a shortest solution, so any
    // other outcome stops the test.
    ASSERT_EQ(plain.outcome, LevelsTest::PlainAnswer::Outcome::Shortest) << c.file;
    ToolRun r = Run("solve '" + c.file + "' --capacity " + std::to_string(c.capacity));
    ASSERT_EQ(r.status, 0) << c.file << "\n" << r.err;
    auto steps = Steps(nlohmann::json::parse(r.out));
    // Length and Replay are both needed: a list of the right length might not win, and a winning
    // one might be too long.
    EXPECT_EQ(static_cast<int>(steps.size()), plain.length) << c.file;
    EXPECT_TRUE(Replay(SolverBoard::FromBlocks(Tubes(level), c.capacity), steps)) << c.file;
    // The two boards written above record no steps and skip this check.
    if (level.contains("steps")) {
      EXPECT_EQ(static_cast<int>(level["steps"].size()), plain.length) << c.file;
    }
  }
}

TEST_F(SolverCommandsTest, SolveWritePutsAShortestSolutionIntoTheFileAndLeavesItsTubes) {
  // Three moves win it; the file records five that win too, with a pour there and back.
  const std::string tubes = "[[1,2],[2,1],[0,0],[0,0]]";
  // Pour [0,3] empties tube 0 and [3,0] puts the 2 back. Leaving both out gives [0,2], [1,0],
  // [1,2], which is the three-move win.
  fs::path file = Write("level.json", R"({"level_type": 3, "puzzle_id": "p", "tubes": )" + tubes +
                                          R"(, "steps": [[0,2],[0,3],[3,0],[1,0],[1,2]]})");
  auto board = SolverBoard::FromBlocks(nlohmann::json::parse(tubes).get<std::vector<std::vector<int>>>(), 2);
  // Makes sure the recorded steps do win, so that the rewrite below is due to their length alone.
  ASSERT_TRUE(Replay(board, Steps(nlohmann::json::parse(Slurp(file))["steps"])));
  ToolRun r = Run("solve '" + file.string() + "' --capacity 2 --write");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("wrote 3 steps (5 were recorded)"), std::string::npos) << r.err;
  auto level = nlohmann::json::parse(Slurp(file));
  // The fields are compared as parsed JSON, so the rewrite may change the layout of the file but
  // not its values.
  EXPECT_EQ(level["tubes"], nlohmann::json::parse(tubes));
  EXPECT_EQ(level["level_type"], 3);
  EXPECT_EQ(level["puzzle_id"], "p");
  auto steps = Steps(level["steps"]);
  // With `--write` the solution is printed as well, and it must be the same one that went into the
  // file.
  EXPECT_EQ(steps, Steps(nlohmann::json::parse(r.out)));
  EXPECT_EQ(steps.size(), 3u);
  EXPECT_TRUE(Replay(board, steps));
  // No `.new` file may stay beside the level once the write is done.
  EXPECT_FALSE(fs::exists(file.string() + ".new"));

  // Steps that are a shortest solution already stay as they are, byte for byte.
  const std::string before = Slurp(file);
  // Runs on the file just rewritten, this time with `--write` before the path, so the option is
  // accepted in either place.
  r = Run("solve --write '" + file.string() + "' --capacity 2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("its 3 steps are a shortest solution already"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(file), before);

  // A file without steps gets them; one that cannot be solved is left alone.
  fs::path bare = Write("bare.json", "{\"tubes\": " + tubes + "}");
  ASSERT_EQ(Run("solve '" + bare.string() + "' --capacity 2 --write").status, 0);
  EXPECT_EQ(Steps(nlohmann::json::parse(Slurp(bare))["steps"]).size(), 3u);
  // Both tubes are full, so no pour is possible. The recorded step does not win either, yet it has
  // to stay.
  const std::string stuckText = R"({"tubes": [[1,2],[2,1]], "steps": [[0,1]]})";
  fs::path stuck = Write("stuck.json", stuckText);
  EXPECT_EQ(Run("solve '" + stuck.string() + "' --capacity 2 --write").status, 1);
  EXPECT_EQ(Slurp(stuck), stuckText);
}

// 24 kinds and two empty tubes with no solution: far too many states to rule them all out
// within a small bound.
constexpr const char* kHugeTubes =
    "[[2,8,14,4],[24,1,23,22],[14,2,22,12],[4,7,6,23],[11,7,1,4],[17,16,12,18],[2,19,20,20],[11,14,18,17],"
    "[21,17,24,20],[10,21,9,20],[1,5,24,3],[22,15,13,2],[23,6,16,16],[8,9,10,21],[13,1,18,12],[21,9,19,5],"
    "[9,22,18,13],[15,10,6,24],[8,10,8,7],[5,12,17,15],[3,15,3,23],[11,6,19,4],[11,16,14,5],[7,19,3,13],"
    "[0,0,0,0],[0,0,0,0]]";

TEST_F(SolverCommandsTest, SolveTellsEachOutcomeByItsExitStatus) {
  // A path that exists but cannot be read as a file must give the same status as a missing one.
  fs::create_directories(dir_ / "a-folder");
  struct Case {
    const char* what;
    std::string args;
    int status;
    const char* out;   // what standard output starts with
    const char* says;  // on standard error
  };
  // Writes the level and returns its path quoted for the shell. All files are written while the
  // table is being built, before the first run, so each case needs a file name of its own.
  auto level = [&](const char* name, const std::string& text) { return "'" + Write(name, text).string() + "'"; };
  // An empty `out` or `says` matches anything, so that stream goes unchecked. The board in
  // `zero.json` has only two cubes for tubes of 4, which would be status 5; expecting 2 shows that
  // options are refused before the level is judged.
  const Case cases[] = {
      {"solved", level("solved.json", R"({"tubes": [[1,2],[2,1],[0,0]]})") + " --capacity 2", 0, "[[", ""},
      {"unsolvable", level("stuck.json", R"({"tubes": [[1,2],[2,1]]})") + " --capacity 2", 1, "unsolvable\n", ""},
      {"too large", level("huge.json", std::string(R"({"tubes": )") + kHugeTubes + "}") + " --max-megabytes 1", 3,
       "too large\n", "error: too large to solve: more than 1 MiB"},
      {"a file that is not there", "'" + (dir_ / "missing.json").string() + "'", 4, "", "error: cannot read"},
      {"a folder", "'" + (dir_ / "a-folder").string() + "'", 4, "", "error: cannot read"},
      {"not JSON", level("text.json", "tubes: 1, 2"), 4, "", "Error converting JSON to LevelData"},
      {"kinds that cannot fill tubes",
       "'" + (fs::path(KORVANE_SOURCE_DIR) / "resources/Data/TestLevel.json").string() + "'", 5, "invalid\n",
       "error: kind 3 has 2 cubes, which do not fill tubes of 4"},
      {"a negative kind", level("negative.json", R"({"tubes": [[-2,-2,-2,-2],[0,0,0,0]]})"), 5, "invalid\n",
       "error: kind -2 is not a cube kind"},
      {"no tubes", level("empty.json", R"({"tubes": []})"), 5, "invalid\n", "error: the level has no tubes"},
      {"a zero memory bound", level("zero.json", R"({"tubes": [[1,1],[0,0]]})") + " --max-megabytes 0", 2, "",
       "--max-megabytes needs"},
      {"a time bound that is no number", level("abc.json", R"({"tubes": [[1,1],[0,0]]})") + " --max-seconds abc", 2,
       "", "--max-seconds needs"},
  };
  for (const auto& c : cases) {
    ToolRun r = Run("solve " + c.args);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    // Only the beginning is compared, so "[[" stands for any list of steps that is not empty.
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << c.what << "\n" << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
  }
}

// The board starts sorted, yet the expected answer is not an empty list but 24 steps, one for each
// kind.
TEST_F(SolverCommandsTest, SortedBoardsOfManyTubesAreSolvedAtOnce) {
  std::string tubes = "[";
  for (int k = 1; k <= 24; ++k) {
    std::string kind = std::to_string(k);
    tubes += "[" + kind + "," + kind + "," + kind + "," + kind + "],";
  }
  // The loop leaves a comma after its last tube, so the two empty tubes can follow directly and
  // close the list.
  tubes += "[0,0,0,0],[0,0,0,0]]";
  // A small bound: answered from the sorted tubes, not by searching.
  ToolRun r = Run("solve '" + Write("sorted.json", "{\"tubes\": " + tubes + "}").string() + "' --max-megabytes 1");
  ASSERT_EQ(r.status, 0) << r.err;
  auto steps = Steps(nlohmann::json::parse(r.out));
  EXPECT_EQ(steps.size(), 24u);
  EXPECT_TRUE(Replay(SolverBoard::FromBlocks(nlohmann::json::parse(tubes).get<std::vector<std::vector<int>>>(), 4),
                     steps));
}

TEST_F(SolverCommandsTest, BadCommandLinesExitTwoSayingWhatIsWrong) {
  struct Case {
    const char* args;
    const char* says;
  };
  // None of the named files or folders exist. `solve x` would end with status 4 if the file were
  // read first, so status 2 shows that the command line is checked before that.
  for (Case c : {Case{"solve", "usage: korvane-levels solve"}, Case{"solve a b", "usage: korvane-levels solve"},
                 Case{"solve x --capacity zero", "--capacity needs a whole number"},
                 Case{"generate --count 3", "generate needs --out DIR"},
                 Case{"generate --out x", "generate needs --count N"},
                 Case{"generate --count -1 --out x", "--count needs a whole number from 1 to 100000, not '-1'"},
                 Case{"generate --count 0 --out x", "--count needs a whole number from 1 to 100000, not '0'"},
                 Case{"generate --count 2 --seed abc --out x", "--seed needs a whole number from 0 to 4294967295"},
                 Case{"stats", "usage: korvane-levels stats"}, Case{"--frobnicate", "unknown command"}}) {
    ToolRun r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
}

TEST_F(SolverCommandsTest, VersionAndHelp) {
  ToolRun v = Run("--version");
  EXPECT_EQ(v.status, 0);
  // Only the name in front is fixed, so a new version number does not break the test.
  EXPECT_EQ(v.out.rfind("korvane-levels ", 0), 0u) << v.out;
  ToolRun h = Run("--help");
  EXPECT_EQ(h.status, 0);
  // Every exit status of solve is spelled out.
  for (const char* status :
       {"0 solved", "1 \"unsolvable\"", "2 bad command line", "3 \"too large\"", "4 the file", "5 \"invalid\""})
    EXPECT_NE(h.out.find(status), std::string::npos) << status << "\n" << h.out;
}

// Ties the generator to the shipped files: a change that alters even one byte of its output for
// this seed fails here until those levels are generated again.
TEST_F(SolverCommandsTest, TheShippedSetIsWhatTheReadmeCommandGenerates) {
  fs::path out = dir_ / "set";
  // The folder `set` is not made beforehand, so `generate` has to create it.
  ASSERT_EQ(Run("generate --count 12 --seed 20261223 --out '" + out.string() + "'").status, 0);
  for (int n = 1; n <= 12; ++n) {
    std::string name = "Level" + std::to_string(n) + ".json";
    EXPECT_EQ(Slurp(out / name), Slurp(fs::path(KORVANE_SOURCE_DIR) / "resources/Data/SO" / name)) << name;
  }
}

TEST_F(SolverCommandsTest, GenerateIsDeterministicAndEveryLevelCarriesAShortestSolution) {
  fs::path a = dir_ / "a", b = dir_ / "b", c = dir_ / "c";
  // Only this run writes a collection. Its levels must still equal those of the second run, so the
  // option may not affect what is generated.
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
    // Slurp gives an empty string for a missing file, and two missing files would compare as equal
    // below.
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(text, Slurp(b / name)) << name;
    // One level that differs is enough; two seeds may agree on some.
    anyDifferent |= text != Slurp(c / name);
    auto level = nlohmann::json::parse(text);
    auto board = SolverBoard::FromBlocks(Tubes(level), 4);
    auto steps = Steps(level["steps"]);
    EXPECT_TRUE(Replay(board, steps)) << name;
    // Replay accepts any win, so the length is compared with a fresh solution to show that the
    // recorded one is shortest.
    EXPECT_EQ(Solve(board).steps.size(), steps.size()) << name;
  }
  EXPECT_TRUE(anyDifferent);
  auto names = nlohmann::json::parse(Slurp(dir_ / "collection.json"));
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[0], "Level1");
  // Shows that names are listed by number: in alphabetical order the last of the twelve would be
  // Level9.
  EXPECT_EQ(names[11], "Level12");

  ToolRun stats = Run("stats '" + a.string() + "'");
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("summary: 12 levels, 12 solved, 0 failed"), std::string::npos) << stats.out;
  // One line per level in play order, after the header.
  EXPECT_EQ(stats.out.find("Level1\t"), stats.out.find('\n') + 1) << stats.out;
}

TEST_F(SolverCommandsTest, StatsSkipsACollectionAndFailsOnAFolderWithoutLevels) {
  fs::create_directories(dir_ / "set");
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // tool runs.
  std::ofstream(dir_ / "set" / "Level1.json") << "{\"tubes\": [[1,2],[2,1],[0,0]]}";
  // An array of names instead of an object with tubes. It is reported as skipped and counts
  // neither as a level nor as a failure.
  std::ofstream(dir_ / "set" / "LevelCollection.json") << "[\"Level1\"]";
  ToolRun r = Run("stats '" + (dir_ / "set").string() + "' --capacity 2");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("summary: 1 levels, 1 solved, 0 failed"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("skipped LevelCollection.json: a level collection"), std::string::npos) << r.err;

  fs::create_directories(dir_ / "none");
  // A folder holding nothing but a collection counts as one without levels, and `stats` fails
  // instead of summing up zero levels.
  std::ofstream(dir_ / "none" / "LevelCollection.json") << "[]";
  ToolRun empty = Run("stats '" + (dir_ / "none").string() + "'");
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("error: no level files in"), std::string::npos) << empty.err;
}

TEST_F(SolverCommandsTest, StatsFailsOnAnUnsolvableLevel) {
  fs::create_directories(dir_ / "set");
  std::ofstream(dir_ / "set" / "Level1.json") << "{\"tubes\": [[1,2],[2,1]]}";
  ToolRun r = Run("stats '" + (dir_ / "set").string() + "' --capacity 2");
  EXPECT_EQ(r.status, 1);
  // The row is still printed, with 2 tubes, 2 kinds and the word "unsolvable" in the column for
  // the shortest length.
  EXPECT_NE(r.out.find("Level1\t2\t2\tunsolvable"), std::string::npos) << r.out;
}

TEST_F(SolverCommandsTest, StatsCountsLayoutsAndSumsUpLevelsByTheHundred) {
  fs::create_directories(dir_ / "set");
  // Two boards of full tubes and one empty tube, then one of three partly filled tubes.
  std::ofstream(dir_ / "set" / "Level1.json") << "{\"tubes\": [[2,1,1,1],[1,2,2,2],[0,0,0,0]]}";
  // Level1 with its two kinds swapped. Both have 3 tubes, 2 kinds, 1 empty and 0 partly filled, so
  // they count as one layout.
  std::ofstream(dir_ / "set" / "Level2.json") << "{\"tubes\": [[1,2,2,2],[2,1,1,1],[0,0,0,0]]}";
  // Here no tube is empty and all 3 are partly filled, which makes the second layout.
  std::ofstream(dir_ / "set" / "Level3.json") << "{\"tubes\": [[0,1,1,2],[0,0,2,1],[0,2,2,1]]}";
  ToolRun r = Run("stats '" + (dir_ / "set").string() + "'");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("level\ttubes\tkinds\tshortest\tbranching\tdead_end_share\tempty\tpartly_filled\n"),
            std::string::npos)
      << r.out;
  // Spans a line break: the end of Level1's row, 1 empty and 0 partly filled, then the start of
  // Level2's, 3 tubes and 2 kinds. The columns between, such as branching, are not checked.
  EXPECT_NE(r.out.find("\t1\t0\nLevel2\t3\t2\t"), std::string::npos) << r.out;
  // The end of Level3's row, 0 empty and 3 partly filled, directly followed by the summary.
  EXPECT_NE(r.out.find("\t0\t3\nsummary: 3 levels, 3 solved, 0 failed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("layouts: 2 distinct (tubes, kinds, empty and partly filled tubes); capacity 4\n"),
            std::string::npos)
      << r.out;
  // The group ends at the last level there is, 3, not at 100. Ranges give the least and the most
  // per level, and "(1 levels)" counts those with partly filled tubes, here only Level3.
  EXPECT_NE(r.out.find("  levels 1-3: 2 layouts, tubes 3, kinds 2, empty 0-1, partly filled 0-3 (1 levels), shortest "),
            std::string::npos)
      << r.out;
}
