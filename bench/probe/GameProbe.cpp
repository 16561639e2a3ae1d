// korvane-probe: the game as it ships, measured from the inside for bench/compare.sh. It starts
// through korvane-cubes' own start (the data folder, the log file, the saves, the built-in payment
// sandbox, the window, the scenes) and then runs the game's frame loop with a stopwatch on it.
// Every figure is a whole frame: input, behaviours, routines, tweens, drawing and presenting.
//
//   korvane-probe first-frame   process start to the first frame of the home screen
//   korvane-probe frame         a level waiting for a tap (nothing moves): main-thread CPU per loop pass
//   korvane-probe redraw        a busy board drawn in full every frame: main-thread CPU per loop pass
//   korvane-probe idle-home     CPU while the home screen waits (real time, the player's loop)
//   korvane-probe idle-level    CPU while a level waits for a tap
//   korvane-probe play          plays levels from the start by their recorded solutions (fixed
//                               steps, every frame drawn): the worst whole frames, memory by level
//   korvane-probe gaps          real time, as a player plays: the longest gap between presents
//                               after a level load (--flow level), or after each of the shop,
//                               the deposit panel, the card form and the web checkout opening
//                               (--flow shop; the web view needs a window)
// Options: --window (a real window instead of the offscreen driver), --resources DIR,
// --seconds S (idle modes), --levels N (play), --frames N (frame, redraw), --level N (the saved
// level the frame and idle-level modes open; the first with nine tubes by default),
// --data-dir DIR (where the fresh data folder is made; the system's temporary folder by default),
// --keep-data DIR (this data folder as it is, kept afterwards: a start after the first, with the
// art and sounds the first start made).
//
// Input reaches the game as SDL events pushed into SDL's queue, the way a player's taps arrive.
// Output: "key value" lines on stdout.

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/MainLoop.h"
#include "engine/Application.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/board/BoardManager.h"
#include "game/data/LevelData.h"
#include "game/managers/GameManager.h"
#include "scenes/Scenes.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

double WallNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double MonoMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// This thread's CPU time: a frame's cost without the time the machine gave to others.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

long PeakRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

long RssKb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Args {
  std::string mode;
  bool window = false;
  std::string resources;
  double seconds = 5;
  int levels = 20;
  int frames = 600;
  int level = 0;           // 0: the first level of the collection with nine tubes
  std::string dataParent;  // where the fresh data folder goes
  std::string flow = "level";
  std::string keepData;  // a data folder used as it is and kept: a start that is not the first
};

// Taps through SDL's event queue: the pointer moves there and presses in one frame, and lets go
// in the next.
class Tapper {
 public:
  explicit Tapper(Sdl::SdlApp& app) : app_(app) {}

  // Screen pixels, origin bottom left (the engine's convention).
  void Tap(Vector2 screen) { pending_.push_back(screen); }
  bool busy() const { return !pending_.empty() || releaseNext_; }

  void BeforeFrame() {
    if (releaseNext_) {
      app_.PushPointerButton(at_, false);
      releaseNext_ = false;
      return;
    }
    if (pending_.empty()) return;
    at_ = pending_.front();
    pending_.erase(pending_.begin());
    app_.PushPointerMove(at_);
    app_.PushPointerButton(at_, true);
    releaseNext_ = true;
  }

 private:
  Sdl::SdlApp& app_;
  std::vector<Vector2> pending_;
  bool releaseNext_ = false;
  Vector2 at_;
};

std::optional<Vector2> ScreenPointOf(GameObject& obj) {
  if (auto* rt = dynamic_cast<RectTransform*>(&obj.transform())) return rt->ScreenRect().center();
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  Vector3 at = obj.transform().position();
  if (auto* box = obj.GetComponent<BoxCollider2D>()) at = box->worldCenter();
  Vector3 s = cam->WorldToScreenPoint(at);
  return Vector2{s.x, s.y};
}

bool TapObject(Tapper& tapper, World& world, const char* name) {
  GameObject* obj = world.Find(name);
  if (!obj) return false;
  auto p = ScreenPointOf(*obj);
  if (!p) return false;
  tapper.Tap(*p);
  return true;
}

// No tube busy (a completed tube has settled too), nothing selected, no cubes in flight.
bool Settled(const Korvane::Managers::BoardManager& board) {
  for (const auto& t : board.SpawnedTubes())
    if (t && t->CurrentState() != Korvane::Block::TubeState::Idle && !t->IsCompleted()) return false;
  return !board.HasSelectedTube() && board.OpenMoveCount() == 0 && !board.PendingRequest();
}

// Plays the board's current level by its recorded solution, then presses on to the next level
// from the win screen, one decision per frame.
class AutoPlayer {
 public:
  AutoPlayer(World& w, Tapper& t) : world_(w), tapper_(t) {}
  int levelsFinished = 0;
  bool stuck = false;

  void BeforeFrame() {
    ++frame_;
    if (tapper_.busy() || frame_ < waitUntil_) return;
    auto* board = world_.FindObjectOfType<Korvane::Managers::BoardManager>();
    if (!started_) {
      // The home screen settles first, as a player would see it before pressing play.
      if (frame_ > 60 && TapObject(tapper_, world_, "normalModeButton")) started_ = true, Wait(90);
      return;
    }
    if (!board) return;
    auto level = board->LevelData();
    if (level != level_) {
      level_ = level;
      step_ = 0;
      lastProgress_ = frame_;
      Wait(60);
      return;
    }
    if (!level_ || !level_->Steps()) return;
    const auto& steps = *level_->Steps();
    if (step_ < steps.size()) {
      if (!Settled(*board)) return Watchdog();
      const auto& s = steps[step_];
      auto* from = board->GetTube(s->FromTube());
      auto* to = board->GetTube(s->ToTube());
      if (!from || !to) return void(stuck = true);
      auto a = ScreenPointOf(from->gameObject()), b = ScreenPointOf(to->gameObject());
      if (!a || !b) return void(stuck = true);
      tapper_.Tap(*a);
      tapper_.Tap(*b);
      ++step_;
      lastProgress_ = frame_;
      Wait(20);
      return;
    }
    // Solved: the win screen comes, and its next button takes us on.
    GameObject* next = world_.Find("nextButton");
    auto* button = next ? next->GetComponent<Button>() : nullptr;
    if (!button || !button->interactable) return Watchdog();
    if (!sawNext_) {
      sawNext_ = true;
      Wait(90);  // the coins fly first
      return;
    }
    TapObject(tapper_, world_, "nextButton");
    sawNext_ = false;
    ++levelsFinished;
    lastProgress_ = frame_;
    Wait(30);
  }

 private:
  void Wait(long frames) { waitUntil_ = frame_ + frames; }
  void Watchdog() {
    if (frame_ - lastProgress_ > 60 * 30) {
      stuck = true;
      auto* board = world_.FindObjectOfType<Korvane::Managers::BoardManager>();
      std::fprintf(stderr, "korvane-probe: stuck in %s at step %zu (idle %d, selected %d, moves %d)\n",
                   level_ ? level_->name.c_str() : "no level", step_, board && Settled(*board),
                   board && board->HasSelectedTube(), board ? board->OpenMoveCount() : -1);
    }
  }
  World& world_;
  Tapper& tapper_;
  long frame_ = 0, waitUntil_ = 0, lastProgress_ = 0;
  bool started_ = false, sawNext_ = false;
  std::shared_ptr<const Korvane::Data::LevelData> level_;
  size_t step_ = 0;
};

// The first level of the shipped collection with nine tubes (a busy board that still fits one row
// of the screen's width).
int NineTubeLevel(const fs::path& resources) {
  std::ifstream list(resources / "Configs" / "LevelCollection.json");
  nlohmann::json names = nlohmann::json::parse(list, nullptr, false);
  if (!names.is_array()) return 3;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].is_string()) continue;
    std::ifstream f(resources / "Data" / "SO" / (names[i].get<std::string>() + ".json"));
    nlohmann::json level = nlohmann::json::parse(f, nullptr, false);
    if (level.is_object() && level.contains("tubes") && level["tubes"].size() == 9) return static_cast<int>(i) + 1;
  }
  return 3;
}

// One loop pass of the player's loop (or a fixed step), with what it cost: wall time from the
// end of its sleep to the end of its present, and the main thread's CPU time for the same span.
struct Pass {
  double wallMs = 0, cpuMs = 0;
  double endMs = 0;  // monotonic clock at its end
  bool presented = false;
};

class Stopwatch {
 public:
  Stopwatch(Korvane::App::MainLoop& loop, Sdl::SdlApp& app) : loop_(loop), app_(app) {}
  bool Fixed(float dt, Pass& out) {
    int before = app_.device().framesPresented();
    double w0 = MonoMs(), c0 = ThreadCpuMs();
    bool ok = loop_.StepFixed(dt);
    out.cpuMs = ThreadCpuMs() - c0;
    out.endMs = MonoMs();
    out.wallMs = out.endMs - w0;
    out.presented = app_.device().framesPresented() != before;
    return ok;
  }
  // The player's loop: its sleeps are left out of the pass (they are the loop keeping time).
  bool Real(Pass& out) {
    int before = app_.device().framesPresented();
    double c0 = ThreadCpuMs();
    bool ok = loop_.RunOneFrame();
    out.cpuMs = ThreadCpuMs() - c0;  // sleeping takes none
    out.endMs = MonoMs();
    out.wallMs = loop_.lastFrameWorkSeconds() * 1e3;
    out.presented = app_.device().framesPresented() != before;
    return ok;
  }

 private:
  Korvane::App::MainLoop& loop_;
  Sdl::SdlApp& app_;
};

int Run(const Args& args, const std::string& exeDir) {
  // A fresh data folder on a real disk, as a player's is: the saves and the log are written as
  // they ship.
  std::error_code ec;
  fs::path parent = args.dataParent.empty() ? fs::temp_directory_path() : fs::path(args.dataParent);
  fs::path data = parent / ("korvane_probe_" + std::to_string(getpid()));
  if (!args.keepData.empty()) {
    data = args.keepData;
  } else {
    fs::remove_all(data, ec);
  }
  fs::create_directories(data, ec);
  fs::path resources = args.resources.empty() ? fs::path(KORVANE_SOURCE_DIR) / "resources" : fs::path(args.resources);
  if (args.mode == "frame" || args.mode == "redraw" || args.mode == "idle-level") {
    // The saved level to open: written the way the game saves it, before the game reads it.
    PrefsStore prefs;
    prefs.Open(data / "prefs.json");
    prefs.SetInt("CurrentGameLevel", args.level > 0 ? args.level : NineTubeLevel(resources));
    prefs.Save();
  }

  Korvane::App::Options options;
  options.headless = !args.window;
  options.dataDir = data.string();
  options.resourcesDir = resources.string();
  options.seed = 7;
  options.firstScene = "Game";  // the home screen; the splash is a fixed 3.5 s of its own
  options.logLevel = "off";
  // No settings file: the built-in payment sandbox serves, as on a player's fresh machine.
  setenv("XDG_CONFIG_HOME", (data / "config").c_str(), 1);

  Korvane::App::GameSession session;
  if (int status = session.Open(options, exeDir)) return status;
  World& world = session.world();
  Sdl::SdlApp& app = session.app();
  Application::SetTargetFrameRate(60);
  auto loopHolder = session.MakeLoop();  // the game's own loop, with what it starts after its first frame
  Korvane::App::MainLoop& loop = *loopHolder;
  Stopwatch watch(loop, app);
  Tapper tapper(app);
  int status = 0;

  if (args.mode == "first-frame") {
    loop.RunOneFrame();
    std::printf("first_frame_at %.6f\n", WallNow());
    std::printf("frames_presented %d\n", app.device().framesPresented());
  } else if (args.mode == "idle-home" || args.mode == "idle-level") {
    // Real time, as a player sees it: settle, then measure.
    world.SetRealClock(true);
    double start = WallNow();
    double settle = args.mode == "idle-level" ? 5.0 : 3.0;
    bool tapped = args.mode == "idle-home";
    double cpu0 = 0, wall0 = 0;
    bool measuring = false;
    loop.RunUntil([&] {
      double t = WallNow() - start;
      if (!tapped && t > 1.0) tapped = TapObject(tapper, world, "normalModeButton");
      tapper.BeforeFrame();
      if (!measuring && t >= settle) measuring = true, cpu0 = CpuSeconds(), wall0 = WallNow();
      return t < settle + args.seconds;
    });
    std::printf("cpu_percent %.3f\n", 100.0 * (CpuSeconds() - cpu0) / (WallNow() - wall0));
    std::printf("frames %ld\n", loop.framesRun());
    std::printf("idle_waits %ld\n", loop.idleWaits());
    std::printf("frames_drawn %d\n", app.device().framesDrawn());
    std::printf("frames_presented %d\n", app.device().framesPresented());
  } else if (args.mode == "frame" || args.mode == "redraw") {
    // A level on screen, nothing moving: each loop pass without the loop's sleep. Redrawn: the
    // same, with every frame drawn and presented in full.
    world.SetRealClock(false);
    Pass p;
    for (int i = 0; i < 60; ++i) watch.Fixed(1.0f / 60, p);
    TapObject(tapper, world, "normalModeButton");
    for (int i = 0; i < 300; ++i) {
      tapper.BeforeFrame();
      watch.Fixed(1.0f / 60, p);
    }
    if (args.mode == "redraw") app.device().reuseUnchangedFrames = false;
    std::vector<double> cpu, wall;
    for (int i = 0; i < args.frames; ++i) {
      watch.Fixed(1.0f / 60, p);
      cpu.push_back(p.cpuMs);
      wall.push_back(p.wallMs);
    }
    auto* board = world.FindObjectOfType<Korvane::Managers::BoardManager>();
    std::printf("tubes %zu\n", board ? board->SpawnedTubes().size() : 0);
    std::printf("frame_ms %.4f\n", Median(cpu));
    std::printf("frame_wall_ms %.4f\n", Median(wall));
    if (args.mode == "redraw") {
      // The same picture from the cheapest calls: the SDL calls of one of those frames, made
      // again from the pictures the device already holds, with nothing else around them.
      std::vector<Sdl::SdlRenderDevice::Call> calls;
      app.device().recordCalls = &calls;
      watch.Fixed(1.0f / 60, p);
      app.device().recordCalls = nullptr;
      std::vector<double> ref;
      for (int i = 0; i < args.frames; ++i) {
        double c0 = ThreadCpuMs();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        app.device().Replay(calls);
        ref.push_back(ThreadCpuMs() - c0);
      }
      std::printf("calls %zu\n", calls.size());
      std::printf("reference_frame_ms %.4f\n", Median(ref));
    }
    std::printf("frames_drawn %d\n", app.device().framesDrawn());
  } else if (args.mode == "play") {
    world.SetRealClock(false);
    AutoPlayer player(world, tapper);
    double worstWall = 0, worstCpu = 0;
    long worstFrame = 0, frame = 0;
    int reported = 0;
    std::vector<long> rss;
    std::vector<double> loads, loadsCpu;  // the whole frame that loaded the next level
    std::vector<double> whole;            // wall time of each frame: input, logic and drawing
    int over = 0;                         // frames over 16.7 ms of wall time
    auto* board = world.FindObjectOfType<Korvane::Managers::BoardManager>();
    Pass p;
    while (player.levelsFinished < args.levels && !player.stuck && frame < 60L * 60 * 90) {
      player.BeforeFrame();
      tapper.BeforeFrame();
      auto levelBefore = board ? board->LevelData() : nullptr;
      if (!watch.Fixed(1.0f / 60, p)) break;
      if (frame > 120) whole.push_back(p.wallMs);
      ++frame;
      if (!board) board = world.FindObjectOfType<Korvane::Managers::BoardManager>();
      bool loaded = board && levelBefore && board->LevelData() != levelBefore;
      if (loaded) loads.push_back(p.wallMs), loadsCpu.push_back(p.cpuMs);
      if (frame > 120) {
        if (p.wallMs > worstWall) worstWall = p.wallMs, worstFrame = frame;
        worstCpu = std::max(worstCpu, p.cpuMs);
        if (p.wallMs > 1000.0 / 60) ++over;
      }
      if (std::getenv("KORVANE_PROBE_TRACE") && p.wallMs > 8)
        std::fprintf(stderr, "frame %ld: %.2f ms (%.2f ms CPU)%s (%d levels done)\n", frame, p.wallMs, p.cpuMs,
                     loaded ? ", loads the next level" : "", player.levelsFinished);
      if (player.levelsFinished > reported) {
        reported = player.levelsFinished;
        rss.push_back(RssKb());
      }
    }
    if (player.levelsFinished < args.levels) {
      std::fprintf(stderr, "korvane-probe: played only %d levels\n", player.levelsFinished);
      status = 1;
    }
    std::printf("levels %d\n", player.levelsFinished);
    std::printf("worst_frame_ms %.3f\n", worstWall);
    std::printf("worst_frame_cpu_ms %.3f\n", worstCpu);
    std::printf("worst_frame %ld\n", worstFrame);
    std::printf("frames_over_budget %d\n", over);
    std::printf("load_frame_ms %.3f\n", Median(loads));
    std::printf("load_frame_cpu_ms %.3f\n", Median(loadsCpu));
    std::printf("load_frame_max_ms %.3f\n", loads.empty() ? 0.0 : *std::max_element(loads.begin(), loads.end()));
    // The web build's page reports the same figures of its frames (bench/web/compare.mjs).
    std::sort(whole.begin(), whole.end());
    double sum = 0;
    for (double v : whole) sum += v;
    std::printf("frame_ms_mean %.3f\n", whole.empty() ? 0.0 : sum / static_cast<double>(whole.size()));
    std::printf("frame_ms_p95 %.3f\n", whole.empty() ? 0.0 : whole[whole.size() * 95 / 100]);
    std::printf("frame_ms_max %.3f\n", whole.empty() ? 0.0 : whole.back());
    std::printf("rss_after_levels_kb");
    for (long r : rss) std::printf(" %ld", r);
    std::printf("\n");
  } else if (args.mode == "gaps") {
    world.SetRealClock(true);
    // Each step: what to tap (none: the back key), then how long to watch the presents that follow.
    struct Step {
      const char* name;
      const char* tap;
      double watchSeconds;
    };
    // From the home screen: a level, or the shop's road to a checkout.
    const std::vector<Step> level{{"level_load", "normalModeButton", 2.0}};
    const std::vector<Step> shop{
        {"shop", "GameCanvas/HomeView/shopButton", 1.5},
        {"deposit_panel", "GameCanvas/ShopView/card/packs/buyBtn1", 1.5},
        {"card_form", "credit_card", 1.5},
        {"card_closed", nullptr, 1.5},
        {"web_checkout", "paypal", 4.0},
    };
    const std::vector<Step>& steps = args.flow == "shop" ? shop : level;
    Pass p;
    double t0 = MonoMs();
    while (MonoMs() - t0 < 3000) watch.Real(p);  // the home screen settles
    for (const Step& s : steps) {
      if (!s.tap) {
        app.PushKey(Key::Escape, true);
        app.PushKey(Key::Escape, false);
      } else if (!TapObject(tapper, world, s.tap)) {
        std::fprintf(stderr, "korvane-probe: no '%s' to tap for %s\n", s.tap, s.name);
        std::printf("gap_%s_ms nan\n", s.name);
        continue;
      }
      double tapAt = MonoMs(), lastPresent = -1, longestGap = 0, longestFrame = 0;
      while (MonoMs() - tapAt < s.watchSeconds * 1000) {
        tapper.BeforeFrame();
        if (!watch.Real(p)) break;
        longestFrame = std::max(longestFrame, p.wallMs);
        if (!p.presented) continue;
        // From the tap to the first present, then from each present to the next.
        longestGap = std::max(longestGap, p.endMs - (lastPresent < 0 ? tapAt : lastPresent));
        lastPresent = p.endMs;
      }
      std::printf("gap_%s_ms %.2f\n", s.name, longestGap);
      std::printf("longest_frame_%s_ms %.2f\n", s.name, longestFrame);
    }
  }
  std::printf("peak_rss_kb %ld\n", PeakRssKb());
  std::fflush(stdout);
  session.Close();
  if (args.keepData.empty()) fs::remove_all(data, ec);
  return status;
}

std::string ExecutableDir() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  args.mode = argc > 1 ? argv[1] : "";
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--window")
      args.window = true;
    else if (a == "--resources")
      args.resources = next();
    else if (a == "--seconds")
      args.seconds = std::max(0.5, std::atof(next().c_str()));
    else if (a == "--levels")
      args.levels = std::max(1, std::atoi(next().c_str()));
    else if (a == "--frames")
      args.frames = std::max(1, std::atoi(next().c_str()));
    else if (a == "--level")
      args.level = std::max(1, std::atoi(next().c_str()));
    else if (a == "--data-dir")
      args.dataParent = next();
    else if (a == "--flow")
      args.flow = next();
    else if (a == "--keep-data")
      args.keepData = next();
  }
  const std::vector<std::string> modes{"first-frame", "frame", "redraw", "idle-home", "idle-level", "play", "gaps"};
  if (std::find(modes.begin(), modes.end(), args.mode) == modes.end()) {
    std::fprintf(stderr,
                 "usage: korvane-probe first-frame|frame|redraw|idle-home|idle-level|play|gaps [--window]\n"
                 "       [--resources DIR] [--seconds S] [--levels N] [--frames N] [--level N] [--data-dir DIR]\n"
                 "       [--flow level|shop] [--keep-data DIR]\n");
    return 2;
  }
  return Run(args, ExecutableDir());
}
