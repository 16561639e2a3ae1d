// korvane-probe: runs the real game (its scenes, window, renderer, fonts and audio, and the
// frame loop of korvane-cubes) and measures it from the inside, for bench/compare.sh.
//
//   korvane-probe first-frame   process start to the first frame of the home screen
//   korvane-probe frame         cost of one frame of a level waiting for a tap (nothing moves)
//   korvane-probe idle-home     CPU while the home screen waits (real time, paced loop)
//   korvane-probe idle-level    CPU while a level waits for a tap
//   korvane-probe play          plays levels from the start by their recorded solutions (fixed
//                               steps, every frame drawn): peak memory and the worst frame of logic
// Options: --window (a real window instead of the offscreen driver), --resources DIR,
// --seconds S (idle modes), --levels N (play), --frames N (frame), --level N (the saved level the
// frame and idle-level modes open; 3 by default), --data-dir DIR (where the fresh saved-state
// folder is made: /dev/shm by default, so flushing it costs no disk time).
//
// Input reaches the game as SDL events pushed into SDL's queue, the way a player's taps arrive.
// Output: "key value" lines on stdout. Frame costs are the main thread's CPU time, so a busy
// machine that takes the processor away now and then does not count against the game.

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

#include "app/MainLoop.h"
#include "engine/Application.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/board/BoardManager.h"
#include "game/data/LevelData.h"
#include "scenes/Scenes.h"

namespace fs = std::filesystem;
using namespace Engine;
using Clock = std::chrono::steady_clock;

namespace {

double WallNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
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

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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
  int level = 3;           // the level a waiting level is measured on (1 has the tutorial's moving hand)
  std::string dataParent;  // where the fresh data folder goes; memory-backed by default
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

// CPU time spent drawing, presenting and in the immediate-mode GUI, so the rest of a frame is
// logic.
struct DrawTimer {
  double spentMs = 0;
  void Wrap(std::function<void()>& hook) {
    if (!hook) return;
    hook = [this, inner = hook] {
      double t0 = ThreadCpuMs();
      inner();
      spentMs += ThreadCpuMs() - t0;
    };
  }
};

int Run(const Args& args) {
  Debug::SetConsole(false);
  World world;
  world.MakeCurrent();
  // The saved state is flushed to disk on every change; on a memory-backed folder that costs
  // nothing, so the figures are the game's own work (pass --data-dir to include a disk's).
  std::error_code shm;
  fs::path parent = !args.dataParent.empty()            ? fs::path(args.dataParent)
                    : fs::is_directory("/dev/shm", shm) ? fs::path("/dev/shm")
                                                        : fs::temp_directory_path();
  fs::path data = parent / ("korvane_probe_" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  world.prefs().Open(data / "prefs.json");
  Application::SetPersistentDataPath(data.string());
  world.random().InitState(7);
  if (args.mode == "frame" || args.mode == "idle-level") world.prefs().SetInt("CurrentGameLevel", args.level);
  fs::path resources = args.resources.empty() ? fs::path(KORVANE_SOURCE_DIR) / "resources" : fs::path(args.resources);
  Resources::SetRoot(resources);

  Sdl::SdlApp app;
  Sdl::SdlAppConfig config;
  config.headless = !args.window;
  config.resourcesDir = resources.string();
  std::string error;
  if (!app.Init(config, error)) {
    std::fprintf(stderr, "korvane-probe: %s\n", error.c_str());
    return 1;
  }
  app.Attach(world);
  Korvane::App::SceneSetup setup;
  Korvane::App::RegisterScenes(world, setup);
  if (!SceneManager::LoadScene("Game")) return 1;

  DrawTimer draw;
  draw.Wrap(world.onRender);
  draw.Wrap(world.onGuiBegin);
  draw.Wrap(world.onGuiEnd);
  Tapper tapper(app);
  Application::SetTargetFrameRate(60);

  Korvane::App::MainLoop loop(app, world);
  int status = 0;
  if (args.mode == "first-frame") {
    loop.RunOneFrame();
    std::printf("first_frame_at %.6f\n", WallNow());
  } else if (args.mode == "idle-home" || args.mode == "idle-level") {
    // Real time, as a player sees it: settle, then measure.
    AutoPlayer player(world, tapper);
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
    std::printf("next_due_s %.3f\n", world.SecondsUntilNextDue());
  } else if (args.mode == "frame") {
    // A level on screen, nothing moving: each frame the loop's work without its sleep.
    world.SetRealClock(false);
    for (int i = 0; i < 60; ++i) loop.StepFixed(1.0f / 60);
    TapObject(tapper, world, "normalModeButton");
    for (int i = 0; i < 240; ++i) {
      tapper.BeforeFrame();
      loop.StepFixed(1.0f / 60);
    }
    std::vector<double> ms;
    for (int i = 0; i < args.frames; ++i) {
      auto t0 = Clock::now();
      loop.StepFixed(1.0f / 60);
      ms.push_back(Ms(Clock::now() - t0));
    }
    std::printf("frame_ms %.4f\n", Median(ms));
  } else if (args.mode == "play") {
    world.SetRealClock(false);
    AutoPlayer player(world, tapper);
    double worst = 0;
    long worstFrame = 0;
    long frame = 0;
    int reported = 0;
    std::vector<long> rss;
    std::vector<double> loads;  // logic of each frame that loaded the next level
    std::vector<double> whole;  // wall time of each frame: input, logic and drawing
    auto* board = world.FindObjectOfType<Korvane::Managers::BoardManager>();
    while (player.levelsFinished < args.levels && !player.stuck && frame < 60L * 60 * 30) {
      player.BeforeFrame();
      tapper.BeforeFrame();
      draw.spentMs = 0;
      auto levelBefore = board ? board->LevelData() : nullptr;
      double t0 = ThreadCpuMs();
      auto w0 = Clock::now();
      if (!loop.StepFixed(1.0f / 60)) break;
      if (frame > 120) whole.push_back(Ms(Clock::now() - w0));
      double logic = ThreadCpuMs() - t0 - draw.spentMs;
      ++frame;
      if (!board) board = world.FindObjectOfType<Korvane::Managers::BoardManager>();
      bool loaded = board && levelBefore && board->LevelData() != levelBefore;
      if (loaded) loads.push_back(logic);
      if (frame > 120 && logic > worst) worst = logic, worstFrame = frame;
      if (std::getenv("KORVANE_PROBE_TRACE") && logic > 2)
        std::fprintf(stderr, "frame %ld: %.2f ms of logic%s (%d levels done)\n", frame, logic,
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
    std::printf("worst_logic_ms %.3f\n", worst);
    std::printf("worst_logic_frame %ld\n", worstFrame);
    std::printf("load_frame_logic_ms %.3f\n", Median(loads));
    std::printf("load_frame_logic_max_ms %.3f\n", loads.empty() ? 0.0 : *std::max_element(loads.begin(), loads.end()));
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
  }
  std::printf("peak_rss_kb %ld\n", PeakRssKb());
  std::fflush(stdout);
  app.Detach();
  std::error_code ec;
  fs::remove_all(data, ec);
  return status;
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
  }
  const std::vector<std::string> modes{"first-frame", "frame", "idle-home", "idle-level", "play"};
  if (std::find(modes.begin(), modes.end(), args.mode) == modes.end()) {
    std::fprintf(stderr,
                 "usage: korvane-probe first-frame|frame|idle-home|idle-level|play [--window] [--resources DIR]\n"
                 "       [--seconds S] [--levels N] [--frames N] [--level N] [--data-dir DIR]\n");
    return 2;
  }
  return Run(args);
}
