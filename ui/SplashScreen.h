#pragma once
// The first scene's controller: fades in, fills the progress bar over three seconds with the
// percentage beside it, fades out and loads the game scene.

#include <string>

#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Korvane::Utils {

class SplashScreen : public Engine::Component {
 public:
  Engine::Ref<Engine::Image> progressBar;
  Engine::Ref<Engine::Text> progressText;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  float splashDuration = 3.0f;
  std::string gameSceneName = "Game";
  float fadeDuration = 0.5f;

  void Start() override;

 private:
  Engine::Routine Run();
  void Show(float p);
};

}  // namespace Korvane::Utils
