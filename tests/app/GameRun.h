#pragma once
// Runs korvane-cubes itself for the end-to-end tests: headless on SDL's offscreen driver, or in a
// real X window on a private Xvfb server, with a scratch data folder, and reads what it left.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KorvaneTest {

namespace fs = std::filesystem;

enum class RunMode { Headless, Window };

inline std::string ModeName(const ::testing::TestParamInfo<RunMode>& info) {
  return info.param == RunMode::Headless ? "Headless" : "Window";
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Under the sanitizers a windowed run meets the system's X and D-Bus libraries, which SDL loads
// and unloads itself and which leak a few bytes each (unattributable once unloaded): leak
// checking stays with the headless runs of the same scripts; the address and behaviour checks
// stay on. Empty outside the sanitizers.
inline std::string WindowedSanitizerOptions() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  if (!asan || !*asan) return "";
  return std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0";
}

// A private X server for one test: Xvfb picks a free display itself and tells us its number.
class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { Stop(); }

  // `screen` is Xvfb's screen: width x height x depth.
  bool Start(std::string& error, const std::string& screen = "720x1280x24") {
    int fds[2];
    if (pipe(fds) != 0) {
      error = "pipe failed";
      return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      // The window is 540 x 960; leave room around it as a desktop would.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid_ < 0 || number.empty()) {
      error = "could not start Xvfb (is the xvfb package installed? scripts/setup.sh installs it)";
      Stop();
      return false;
    }
    display_ = ":" + number;
    return true;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A fresh folder for the running test's game, with its "data" folder made; the process id keeps
// runs from two build folders at once out of each other's way.
inline fs::path MakeRunFolder(const std::string& prefix) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& ch : name)
    if (ch == '/') ch = '_';
  fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  return dir;
}

// Copies the PNGs of `from` into `to`, each named with `prefix` first.
inline void CopyPictures(const fs::path& from, const fs::path& to, const std::string& prefix) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const auto& e : fs::directory_iterator(from, ec))
    if (e.path().extension() == ".png")
      fs::copy_file(e.path(), to / (prefix + "_" + e.path().filename().string()), fs::copy_options::overwrite_existing,
                    ec);
}

// One game run's folder: data, screenshots, the script and the console output.
class GameRunTest : public ::testing::TestWithParam<RunMode> {
 protected:
  fs::path dir;
  XServer x;

  void SetUp() override {
    dir = MakeRunFolder("korvane_e2e_");
    if (GetParam() == RunMode::Window) {
      std::string error;
      ASSERT_TRUE(x.Start(error)) << error;
    }
  }
  void TearDown() override {
    x.Stop();
    fs::remove_all(dir);
  }

  bool windowed() const { return GetParam() == RunMode::Window; }

  // The command line that starts the game in this test's mode (the data and screenshot folders
  // are this test's own); `extra` adds flags.
  std::string GameCommand(const std::string& extra) const {
    std::string env = windowed() ? "env DISPLAY=" + x.display() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
                                       WindowedSanitizerOptions() + " "
                                 : "";
    return env + std::string(KORVANE_BINARY_DIR) + "/korvane-cubes" + (windowed() ? "" : " --headless") +
           " --data-dir " + (dir / "data").string() + " --screenshot-dir " + (dir / "shots").string() +
           " --resources " + KORVANE_SOURCE_DIR + "/resources --seed 7 " + extra;
  }

  // Runs a script; its exit status (-1 when it did not exit normally). `err` gets its stderr.
  int RunScript(const std::string& script, std::string* err = nullptr, const std::string& extra = "") {
    std::ofstream(dir / "run.script") << script;
    std::string cmd = GameCommand("--script " + (dir / "run.script").string() + " " + extra) + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    if (err) *err = ReadFile(dir / "err.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  void WritePrefs(const std::string& json) { std::ofstream(dir / "data" / "prefs.json") << json; }

  static std::string Tail(const std::string& s) { return s.substr(s.size() > 4000 ? s.size() - 4000 : 0); }

  // Screenshots of the runs stay in the build folder for a person to look at, named by mode.
  void KeepShots() const {
    fs::path to = fs::path(KORVANE_BINARY_DIR) / "e2e-shots" / (windowed() ? "window" : "headless");
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    CopyPictures(dir / "shots", to, test.substr(test.find('/') + 1));
  }
};

// Distinct colours in a PNG, coarsely binned: a blank frame has one or two.
inline int ColourCount(const fs::path& png) {
  SDL_Surface* raw = IMG_Load(png.string().c_str());
  if (!raw) return 0;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  std::vector<bool> seen(4096);
  int n = 0;
  auto* px = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < s->h; y += 2)
    for (int x = 0; x < s->w; x += 2) {
      Uint8* p = px + y * s->pitch + x * 4;
      int bin = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
      if (!seen[static_cast<size_t>(bin)]) seen[static_cast<size_t>(bin)] = true, ++n;
    }
  SDL_FreeSurface(s);
  return n;
}

}  // namespace KorvaneTest
