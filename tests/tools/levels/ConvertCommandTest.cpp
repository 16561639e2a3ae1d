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
  EXPECT_EQ(r.out, Slurp(level));
  EXPECT_NE(r.err.find("Successfully converted level: test_puzzle_001"), std::string::npos) << r.err;
  // What it prints converts to the same text again.
  ToolRun again = Convert(Write("again.json", r.out));
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, r.out);
}

TEST_F(ConvertCommandTest, UsableOddFileWarnsOnStandardError) {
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
  for (const Case& c : {Case{"not json at all", "error: Error converting JSON to LevelData: "},
                        Case{R"({"tubes": "1,2"})", "error: Error converting JSON to LevelData: "},
                        Case{"null", "error: JsonData is null"}}) {
    ToolRun r = Convert(Write("bad.json", c.text));
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_TRUE(r.out.empty()) << c.text;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.text << "\n" << r.err;
  }
  ToolRun missing = Convert(dir_ / "no-such-file.json");
  EXPECT_EQ(missing.status, 1);
}
