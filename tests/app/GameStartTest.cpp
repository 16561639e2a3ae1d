// korvane-cubes refuses to start without its resources or a place for saves, with one line
// naming the folder, and keeps quiet about a data folder it cannot write after saying so once.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "app/Options.h"

namespace fs = std::filesystem;

namespace {

class GameStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("korvane-start-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Run {
    int status = -1;
    std::string err;
  };
  // Runs the game from `cwd` with `args` (quote paths yourself).
  // `program` is the command that starts it (quoted, with any environment before it).
  Run Game(const std::string& args, const fs::path& cwd,
           const std::string& program = "'" + std::string(KORVANE_BINARY_DIR) + "/korvane-cubes'") {
    std::string cmd = "cd '" + cwd.string() + "' && " + program + " " + args + " >/dev/null 2>'" +
                      (dir_ / "err").string() + "'";
    int raw = std::system(cmd.c_str());
    Run r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(dir_ / "err");
    std::stringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  fs::path dir_;
};

TEST_F(GameStartTest, AFolderWithoutTheGamesResourcesStopsTheStartNamingIt) {
  std::ofstream(dir_ / "a-file") << "x";
  fs::create_directories(dir_ / "empty");
  fs::create_directories(dir_ / "half" / "Configs");
  std::ofstream(dir_ / "half" / "Configs" / "CubeConfig.json") << "{}";
  fs::create_directories(dir_ / "elsewhere");
  struct Case {
    const char* what;
    std::string args;
    fs::path named;
  };
  const Case cases[] = {
      {"a missing folder", "--resources '" + (dir_ / "missing").string() + "'", dir_ / "missing"},
      {"a file", "--resources '" + (dir_ / "a-file").string() + "'", dir_ / "a-file"},
      {"an empty folder", "--resources '" + (dir_ / "empty").string() + "'", dir_ / "empty"},
      {"a folder missing the level list", "--resources '" + (dir_ / "half").string() + "'", dir_ / "half"},
      // A copy of the game started from a folder with no resources/, none beside it and no
      // installed ones.
      {"no --resources, from elsewhere", "", dir_ / "elsewhere" / "resources"},
  };
  fs::create_directories(dir_ / "bin");
  fs::copy_file(fs::path(KORVANE_BINARY_DIR) / "korvane-cubes", dir_ / "bin" / "korvane-cubes");
  for (const auto& c : cases) {
    Run r = Game("--headless --data-dir '" + (dir_ / "data").string() + "' " + c.args, dir_ / "elsewhere",
                 "'" + (dir_ / "bin" / "korvane-cubes").string() + "'");
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.named.string()), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1u) << c.what << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "data")) << c.what << ": nothing is made before the check";
  }
  EXPECT_EQ(Korvane::App::CheckResourceFolder(fs::path(KORVANE_SOURCE_DIR) / "resources"), "");
}

TEST_F(GameStartTest, TheBuildFoldersGameFindsTheSourceTreesResourcesFromAnywhere) {
  fs::create_directories(dir_ / "elsewhere");
  std::ofstream(dir_ / "run.script") << "wait 0.5\nquit\n";
  Run r = Game("--headless --script '" + (dir_ / "run.script").string() + "' --data-dir '" + (dir_ / "data").string() +
                   "'",
               dir_ / "elsewhere");
  EXPECT_EQ(r.status, 0) << r.err;
}

// Without a display the game would draw off screen, unseen, for ever; it stops with one line.
TEST_F(GameStartTest, WithoutADisplayTheGameSaysSoAndStops) {
  struct Case {
    const char* what;
    std::string env;
  };
  // SDL's X and D-Bus libraries, tried and given up on, leave a few bytes behind that the leak
  // checker of the sanitizer build would report (the headless runs check the game's own).
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck = asan && *asan ? std::string(" ASAN_OPTIONS=") + asan + ":detect_leaks=0" : "";
  const Case cases[] = {
      {"none named", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
      {"one that does not answer", "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4031" + noLeakCheck},
  };
  for (const auto& c : cases) {
    Run r = Game("--data-dir '" + (dir_ / "data").string() + "' --resources '" + KORVANE_SOURCE_DIR + "/resources'",
                 dir_, c.env + " timeout 20 '" + KORVANE_BINARY_DIR + "/korvane-cubes'");
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("no display was found"), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("run with --headless or set DISPLAY"), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1u) << c.what << "\n" << r.err;
  }
}

TEST_F(GameStartTest, AFolderGivenAsTheSettingsFileIsToldAsSuch) {
  fs::create_directories(dir_ / "settings.json");
  Run r = Game("--headless --data-dir '" + (dir_ / "data").string() + "' --settings '" + (dir_ / "settings.json").string() +
                   "'",
               dir_);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find((dir_ / "settings.json").string() + " is a folder, not a file"), std::string::npos) << r.err;
  EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
}

// A relative XDG_CONFIG_HOME is ignored as a relative XDG_DATA_HOME is: the settings file it
// would name is not read (this one would stop the game).
TEST_F(GameStartTest, ARelativeConfigFolderIsIgnoredLikeARelativeDataFolder) {
  fs::create_directories(dir_ / "relative" / "korvane-cubes");
  std::ofstream(dir_ / "relative" / "korvane-cubes" / "settings.json") << "not json";
  std::ofstream(dir_ / "run.script") << "quit\n";
  Run r = Game("--headless --script '" + (dir_ / "run.script").string() + "' --data-dir '" + (dir_ / "data").string() +
                   "'",
               dir_, "env XDG_CONFIG_HOME=relative HOME='" + (dir_ / "home").string() + "' '" + KORVANE_BINARY_DIR +
                         "/korvane-cubes'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("settings file"), std::string::npos) << r.err;
}

// A script's pictures go with the saves unless told otherwise, never beside the script, which
// may sit in the source tree (the demo's did).
TEST_F(GameStartTest, AScriptsScreenshotsGoToTheDataFolderNotBesideTheScript) {
  fs::create_directories(dir_ / "scripts");
  std::ofstream(dir_ / "scripts" / "shot.script") << "wait 0.5\nscreenshot home.png\nquit\n";
  Run r = Game("--headless --script '" + (dir_ / "scripts" / "shot.script").string() + "' --data-dir '" +
                   (dir_ / "data").string() + "'",
               dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "data" / "Screenshots" / "home.png"));
  EXPECT_FALSE(fs::exists(dir_ / "scripts" / "home.png"));
}

TEST_F(GameStartTest, AnUnwritableDataFolderIsOneErrorAtStartNotOneAFrame) {
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  std::ofstream(dir_ / "run.script") << "wait 4\n";
  Run r = Game("--headless --script '" + (dir_ / "run.script").string() + "' --data-dir '" +
                   (dir_ / "blocker" / "data").string() + "' --resources '" + KORVANE_SOURCE_DIR + "/resources'",
               dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.err, "progress cannot be saved in " + (dir_ / "blocker" / "data").string()), 1u) << r.err;
  // Four seconds of frames: a first try when the game stores its settings, and at most a
  // couple of spaced-out retries, never one a frame.
  EXPECT_LE(Count(r.err, "could not write"), 3u) << r.err;
}

TEST_F(GameStartTest, HelpSaysWhereSavesGo) {
  std::string usage = Korvane::App::UsageText();
  EXPECT_NE(usage.find("$XDG_DATA_HOME/korvane-cubes"), std::string::npos) << usage;
  EXPECT_NE(usage.find("~/.local/share/korvane-cubes"), std::string::npos) << usage;
}

}  // namespace
