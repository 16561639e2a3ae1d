#pragma once
// Pop-in for dialog panels: scales and fades the dialog in when shown, out when hidden, and
// keeps it inactive while hidden.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace Korvane::Managers {

class UIDialog : public Engine::Component {
 public:
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Vector3 originalScale{1, 1, 1};

  void Awake() override;
  void Show() { ShowWithEffect(); }
  void Hide() { HideWithEffect(); }
  void ShowWithEffect();
  void HideWithEffect();
};

}  // namespace Korvane::Managers
