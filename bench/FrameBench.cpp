// The cost of one engine frame with a busy scene: 1,000 objects with a behaviour each,
// 500 routines waiting and (with the tween library) 2,000 running tweens.

#include <benchmark/benchmark.h>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenHelpers.h"

using namespace Engine;

namespace {
struct Spinner : Component {
  float angle = 0;
  void Update() override {
    angle += 90.0f * Time::deltaTime();
    transform().localRotation = Quaternion::Euler(0, 0, angle);
  }
};

struct Waiter : Component {
  Routine Wait() {
    for (;;) co_await WaitForSeconds(3600.0f);
  }
};

void BM_FrameBusyScene(benchmark::State& state) {
  Debug::SetConsole(false);
  TestWorld w;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 1000; ++i) {
    auto& go = w.CreateGameObject("obj" + std::to_string(i), i % 10 ? &objects[i - i % 10]->transform() : nullptr);
    go.AddComponent<Spinner>();
    objects.push_back(&go);
  }
  for (int i = 0; i < 500; ++i) {
    auto& waiter = objects[i]->AddComponent<Waiter>();
    waiter.StartCoroutine(waiter.Wait());
  }
  // 2,000 endless tweens: every object bobs to and fro, and breathes in scale.
  for (auto* go : objects) {
    Transform& t = go->transform();
    DOLocalMove(t, t.localPosition + Vector3{0, 0.5f, 0}, 0.8f)->SetLoops(-1, LoopType::Yoyo);
    DOScale(t, 1.2f, 0.6f)->SetEase(Ease::InOutSine)->SetLoops(-1, LoopType::Yoyo);
  }
  w.Frames(2);
  for (auto _ : state) w.Tick(1.0f / 60.0f);
  state.SetLabel("1000 objects, 500 waiting routines, 2000 tweens");
}
BENCHMARK(BM_FrameBusyScene)->Unit(benchmark::kMicrosecond);
}  // namespace
