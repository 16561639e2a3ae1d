// Runs the built korvane-levels binary on real files.

#include <gtest/gtest.h>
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

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ConvertCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("korvane-levels-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  ToolRun Convert(const fs::path& file) {
    fs::path tool = fs::path(KORVANE_BINARY_DIR) / "korvane-levels";
    std::string cmd = "'" + tool.string() + "' convert '" + file.string() + "' >'" + (dir_ / "out").string() + "' 2>'" +
                      (dir_ / "err").string() + "'";
    ToolRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir_ / "out");
    r.err = Slurp(dir_ / "err");
    return r;
  }

  fs::path dir_;
};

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
