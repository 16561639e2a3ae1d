/*
 * Runs the splash as one coroutine: bar and percentage follow elapsed time, then the screen fades
 * and the next scene loads. Show keeps the bar and its text on the same value.
 */
#include "ui/SplashScreen.h"

#include <fmt/format.h>

#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/tween/WaitForTween.h"
#include "engine/ui/UiTweens.h"

namespace Korvane::Utils {

void SplashScreen::Show(float p) {
  if (auto* bar = progressBar.get()) bar->fillAmount = p;
  if (auto* t = progressText.get()) t->text = fmt::format("{0}%", Engine::Mathf::RoundToInt(p * 100.0f));
}

void SplashScreen::Start() {
  Show(0);
  StartCoroutine(Run());
}

Engine::Routine SplashScreen::Run() {
  if (auto* g = canvasGroup.get()) {
    g->alpha = 0;
    // This fade is not awaited, so it runs while the bar is already filling.
    Engine::DOFade(*g, 1, fadeDuration);
  }
  float start = Engine::Time::time();
  float elapsed = 0;
  while (elapsed < splashDuration) {
    elapsed = Engine::Time::time() - start;
    // Progress comes from the clock, not from a frame count: 1.5 seconds into a 3 second splash
    // gives 50%. A late last frame is clamped to 1.
    Show(Engine::Mathf::Clamp01(splashDuration > 0 ? elapsed / splashDuration : 1.0f));
    co_await Engine::NextFrame{};
  }
  Show(1);
  if (auto* g = canvasGroup.get()) {
    // Named, not a temporary inside co_await: GCC 12 can destroy such temporaries twice.
    Engine::WaitForTween fadeOut(Engine::DOFade(*g, 0, fadeDuration));
    // Waiting here keeps the scene load from cutting the fade short.
    co_await fadeOut;
  }
  Engine::SceneManager::LoadScene(gameSceneName);
}

}  // namespace Korvane::Utils
