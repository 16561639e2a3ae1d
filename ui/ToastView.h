#pragma once
// The game's single toast: a short message on a coloured strip that slides up into view, stays
// for a while and slides away again. Reached through the UI manager's toastView field.

#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

class ToastView : public Utils::UIPanel {
 public:
  Engine::Ref<Engine::Text> messageText;
  Engine::Ref<Engine::Image> backgroundImage;
  Engine::Ref<Engine::CanvasGroup> toastCanvasGroup;  // the panel's own when the scene sets none
  float showDuration = 2.0f;
  float fadeInTime = 0.3f;
  float fadeOutTime = 0.3f;
  Engine::Vector2 showPosition{0, 0};
  Engine::Vector2 hidePosition{0, -100};
  Engine::Ref<Engine::RectTransform> rectTransform;
  Engine::SequencePtr currentAnimation;

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Hide() override;

  // A duration not above 0 means showDuration.
  void ShowToast(const std::string& message, float duration);
  void ShowToast(const std::string& message, float duration, Engine::Color backgroundColor);
  void HideToast();
  void ForceHide();

 private:
  void ActivateIfInactive();
  void StopCurrentAnimation();
  Engine::Routine ShowRoutine(float duration);
};

}  // namespace Korvane::Managers
