// One frame of a full board (10 tubes of 4 cubes) with the game's UI on the SDL software
// renderer, against a bare clear-and-present frame on the same renderer. The ratio of the two
// (target: at most 1.5) is reported by BM_BoardFrameOverBareFrame as "ratio".

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/PreviewBoard.h"
#include "app/Scenes.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "engine/sdl/SdlTextRasterizer.h"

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
    Korvane::App::BuildGameScene(world, setup);
    std::vector<std::vector<int>> tubes;
    for (int i = 0; i < 10; ++i) tubes.push_back({i % 8 + 1, (i + 3) % 8 + 1, (i + 5) % 8 + 1, (i + 1) % 8 + 1});
    if (auto* b = Korvane::App::PreviewBoard::Instance.get()) b->SetTubes(tubes);
    world.Frames(2);
    ok = true;
  }
  void BoardFrame() {
    app.frameRenderer().Render(world, app.device(), app.text());
    app.device().Present();
  }
  void BareFrame() {
    app.device().BeginFrame(Color(0.1f, 0.1f, 0.15f, 1));
    app.device().EndFrame();
    app.device().Present();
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
  for (auto _ : state) r.BoardFrame();
  state.SetLabel("10 tubes x 4 cubes + UI");
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);

void BM_BoardFrameOverBareFrame(benchmark::State& state) {
  Rig& r = TheRig();
  if (!r.ok) return state.SkipWithError("no SDL renderer");
  using Clock = std::chrono::steady_clock;
  double board = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    r.BoardFrame();
    auto t1 = Clock::now();
    r.BareFrame();
    auto t2 = Clock::now();
    board += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = bare > 0 ? board / bare : 0;
}
BENCHMARK(BM_BoardFrameOverBareFrame)->Unit(benchmark::kMicrosecond);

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
