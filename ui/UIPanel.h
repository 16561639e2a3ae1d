#pragma once
// Base of every screen: shows and hides itself through a canvas group, at once and without
// animation, leaving the object active so a hidden panel keeps its state.

#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace Korvane::Utils {

class UIPanel : public Engine::Component {
 public:
  // Set by the scene; when not, the panel's own canvas group.
  Engine::Ref<Engine::CanvasGroup> canvasGroup;

  // Subclasses call this first, then do their own set-up.
  void Awake() override;
  // Opaque, blocks input, interactable.
  virtual void Show();
  // Transparent, lets input through, not interactable.
  virtual void Hide();
};

}  // namespace Korvane::Utils
