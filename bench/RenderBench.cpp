// One frame of a full board (10 tubes of 4 cubes) with the game's UI on the SDL software
// renderer, against a bare clear-and-present frame on the same renderer. The ratio of the two
// (target: at most 1.5) is reported by BM_BoardFrameOverBareFrame as "ratio": once for a board
// waiting for a tap (the frame is the same as the one before, which the device shows again) and
// once with every frame drawn in full (what a frame costs while something moves).

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "game/board/BoardManager.h"
#include "game/data/LevelData.h"
#include "scenes/PlayScene.h"
#include "scenes/Scenes.h"

using namespace Engine;

namespace {

struct Rig {
  Sdl::SdlApp app;
  TestWorld world;
  bool ok = false;

  Rig() {
    Debug::SetConsole(false);
    Sdl::SdlAppConfig cfg;
    cfg.headless = true;  // offscreen driver: the software renderer
    cfg.audio = false;
    std::string error;
    if (!app.Init(cfg, error)) return;
    app.Attach(world);
    Korvane::App::SceneSetup setup;
    Korvane::App::BuildPlayScene(world, setup);
    world.Frames(2);
    // Ten full tubes on the real board, under the game screen.
    Korvane::Data::TubeList tubes;
    for (int i = 0; i < 10; ++i)
      tubes.push_back(std::make_shared<Korvane::Data::TubeData>(std::make_shared<std::vector<int>>(
          std::vector<int>{i % 7 + 1, (i + 3) % 7 + 1, (i + 5) % 7 + 1, (i + 1) % 7 + 1})));
    auto level = std::make_shared<Korvane::Data::LevelData>();
    level->name = "Bench";
    level->Initialize(0, "bench", tubes, std::nullopt);
    if (auto* board = FindObjectOfType<Korvane::Managers::BoardManager>()) {
      board->SetLevelData(level);
      board->StartGame();
    }
    world.Step(2.5f);
    ok = true;
  }
  void BoardFrame() {
    app.frameRenderer().Render(world, app.device(), app.text());
    app.device().Present();
  }
  // The baseline: the renderer cleared and presented, nothing else.
  void BareFrame() {
    SDL_SetRenderDrawColor(app.renderer(), 26, 26, 38, 255);
    SDL_RenderClear(app.renderer());
    SDL_RenderPresent(app.renderer());
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

void BM_BareFrame(benchmark::State& state) {
  Rig& r = TheRig();
  if (!r.ok) return state.SkipWithError("no SDL renderer");
  for (auto _ : state) r.BareFrame();
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

void BM_BoardFrame(benchmark::State& state) {
  Rig& r = TheRig();
  if (!r.ok) return state.SkipWithError("no SDL renderer");
  r.app.device().reuseUnchangedFrames = state.range(0) == 0;
  for (auto _ : state) r.BoardFrame();
  state.SetLabel(state.range(0) == 0 ? "10 tubes x 4 cubes + UI, unchanged" : "10 tubes x 4 cubes + UI, drawn in full");
  r.app.device().reuseUnchangedFrames = true;
}
BENCHMARK(BM_BoardFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BoardFrameOverBareFrame(benchmark::State& state) {
  Rig& r = TheRig();
  if (!r.ok) return state.SkipWithError("no SDL renderer");
  r.app.device().reuseUnchangedFrames = state.range(0) == 0;
  using Clock = std::chrono::steady_clock;
  constexpr int kRun = 10;
  double board = 0, bare = 0;
  for (auto _ : state) {
    // Runs of each kind, so a board waiting for a tap really repeats its frame.
    r.BoardFrame();
    auto t0 = Clock::now();
    for (int i = 0; i < kRun; ++i) r.BoardFrame();
    auto t1 = Clock::now();
    for (int i = 0; i < kRun; ++i) r.BareFrame();
    auto t2 = Clock::now();
    board += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = bare > 0 ? board / bare : 0;
  state.SetLabel(state.range(0) == 0 ? "board waiting for a tap" : "every frame drawn in full");
  r.app.device().reuseUnchangedFrames = true;
}
BENCHMARK(BM_BoardFrameOverBareFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
void BM_BoardCollectOnly(benchmark::State& state) {
  Rig& r = TheRig();
  if (!r.ok) return state.SkipWithError("no SDL renderer");
  std::vector<DrawCommand> out;
  for (auto _ : state) r.app.frameRenderer().Collect(r.world, out, r.app.text());
  state.counters["commands"] = static_cast<double>(out.size());
}
BENCHMARK(BM_BoardCollectOnly)->Unit(benchmark::kMicrosecond);
}  // namespace
