// Runs the built korvane-levels binary on real files.

#include <gtest/gtest.h>

#include "LevelToolFixture.h"
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs `convert` on shipped and hand-written level files and checks its three channels: the level
// on standard output, warnings and errors on standard error, and the exit status. Files go into
// the fixture's temporary folder, and Convert hands each path to the tool. Odd but usable levels
// must still exit 0 with a warning, while unreadable ones exit 1 and print no level.
class ConvertCommandTest : public LevelTool::LevelToolTest {
 protected:
  LevelTool::ToolRun Convert(const fs::path& file) { return Run("convert '" + file.string() + "'"); }
};

using LevelTool::Slurp;
using LevelTool::ToolRun;

}  // namespace

TEST_F(ConvertCommandTest, TestLevelWritesBackItsOwnText) {
  fs::path level = fs::path(KORVANE_SOURCE_DIR) / "resources" / "Data" / "TestLevel.json";
  ToolRun r = Convert(level);
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared byte for byte, so a change to the converter's spacing or field order fails here even
  // if the data is the same.
  EXPECT_EQ(r.out, Slurp(level));
  EXPECT_NE(r.err.find("Successfully converted level: test_puzzle_001"), std::string::npos) << r.err;
  // What it prints converts to the same text again.
  ToolRun again = Convert(Write("again.json", r.out));
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, r.out);
}

TEST_F(ConvertCommandTest, UsableOddFileWarnsOnStandardError) {
  // The null tube becomes an empty one, and the step `[2]`, one number short of a pair, is
  // replaced by the default step, printed as `[0, 0]`.
  ToolRun r = Convert(Write("odd.json", R"({"tubes": [null, [1]], "steps": [[2]]})"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: Tube 0 is null, creating empty tube"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("warning: Step 0 has insufficient data: 1 elements, creating default step"), std::string::npos);
  EXPECT_NE(r.out.find("[0, 0]"), std::string::npos) << r.out;
}

TEST_F(ConvertCommandTest, MalformedFilesExitOneWithNothingOnStandardOutput) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Text that does not parse, a field of the wrong type, and valid JSON that is null. The first
  // two share a message, of which only the fixed beginning is compared.
  for (const Case& c : {Case{"not json at all", "error: Error converting JSON to LevelData: "},
                        Case{R"({"tubes": "1,2"})", "error: Error converting JSON to LevelData: "},
                        Case{"null", "error: JsonData is null"}}) {
    ToolRun r = Convert(Write("bad.json", c.text));
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_TRUE(r.out.empty()) << c.text;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.text << "\n" << r.err;
  }
  // The path is never written, so this is the missing file case.
  ToolRun missing = Convert(dir_ / "no-such-file.json");
  EXPECT_EQ(missing.status, 1);
}

TEST_F(ConvertCommandTest, LevelsTheGamePlaysDifferentlyAreConvertedWithAWarning) {
  struct Case {
    const char* what;
    std::string tubes;
    const char* says;
  };
  // Each board is meant to show one oddity. The gap board has 3 + 1 cubes of kind 1, and the
  // overfull tube has 8, both multiples of 4, so their counts are in order. Lengths are reported
  // shortest first, "1 of 2, 1 of 4", and kinds in ascending order, 15 before 50.
  const Case cases[] = {
      {"negative kinds", "[[-2,-2,-2,-2],[0,0,0,0]]", "warning: kind -2 is not a cube kind"},
      {"a kind that does not fill tubes", "[[1,1,1],[0,0,0,0]]", "warning: kind 1 has 3 cubes, which do not fill"},
      {"tubes of different lengths", "[[1,1,1,1],[0,0]]", "warning: tubes list different numbers of entries (1 of 2, 1 of 4)"},
      {"kinds without a look", "[[50,50,50,50],[15,15,15,15],[0,0,0,0]]", "warning: kinds 15, 50 have no look"},
      {"more cubes than a tube holds", "[[1,1,1,1,1,1,1,1],[0,0,0,0]]", "warning: tube 0 lists 8 cubes; a tube holds 4"},
      {"a gap between cubes", "[[1,0,1,1],[1,0,0,0]]", "warning: tube 0 has an empty slot between cubes"},
  };
  for (const auto& c : cases) {
    ToolRun r = Convert(Write("odd.json", "{\"tubes\": " + c.tubes + ", \"steps\": [[0, 1]]}"));
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_NE(r.out.find("\"tubes\""), std::string::npos) << c.what;  // still written back
  }
  // A shipped level has nothing to warn about, and neither has a board of four tubes, whose row
  // the game widens its view for as added tubes fill it (whether a board fits is verify's to say).
  for (const fs::path& file :
       {fs::path(KORVANE_SOURCE_DIR) / "resources/Data/SO/Level100.json",
        Write("four.json", R"({"tubes": [[1,1,1,1],[0,0,0,0],[0,0,0,0],[0,0,0,0]], "steps": [[0, 1]]})")}) {
    ToolRun clean = Convert(file);
    EXPECT_EQ(clean.status, 0) << file;
    // Only the word "warning:" is ruled out, as a successful run also writes its success message
    // to standard error.
    EXPECT_EQ(clean.err.find("warning:"), std::string::npos) << file << "\n" << clean.err;
  }
}
