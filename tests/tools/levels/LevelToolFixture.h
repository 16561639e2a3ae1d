#pragma once
// Runs the built korvane-levels binary on real files in a temporary folder of the test's own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace LevelTool {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LevelToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs out of each other's way.
    dir_ = fs::temp_directory_path() / ("korvane-levels-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // `args` go to the tool as written (quote paths yourself).
  ToolRun Run(const std::string& args) {
    fs::path tool = fs::path(KORVANE_BINARY_DIR) / "korvane-levels";
    std::string cmd = "'" + tool.string() + "' " + args + " >'" + (dir_ / "out").string() + "' 2>'" +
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

}  // namespace LevelTool
