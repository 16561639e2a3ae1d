#pragma once
// The game's single toast: a short message on a coloured strip that slides up into view, stays
// for a while and slides away again. Reached through the UI manager's toastView field.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

// One kind of toast as the game dresses it: a caller's strip colour picks the kind whose
// `request` lies nearest, and the strip and the message then take the kind's own colours, so
// every kind reads well whatever colour its callers ask for.
struct ToastStyle {
  Engine::Color request;
  Engine::Color strip;
  Engine::Color text;
};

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
  // Look, set by the scene. No styles: the strip takes the asked colour as it is.
  std::vector<ToastStyle> styles;
  // The look of a toast shown without a colour (hints, the tutorial), every time; unset, the
  // strip keeps the colour it has.
  std::optional<ToastStyle> plainStyle;
  // Where a toast may show (anchored positions, the preferred first) and the screen rectangles
  // it must not cover (the buttons and fields of what is open): it takes the first place clear
  // of them all, else the first. Unset: always showPosition.
  std::function<std::vector<Engine::Vector2>()> places;
  std::function<std::vector<Engine::Rect>()> keepClearOf;
  // Above 0: the strip fits its message, which wraps into lines of about equal length no wider
  // than this (canvas units); `messagePadding` is the room around the text on each side.
  float maxMessageWidth = 0;
  Engine::Vector2 messagePadding{24, 12};

  void Awake() override;
  void OnDestroy() override;
  // A shown toast that something opened under (a panel) moves to a place clear of it.
  void Update() override;
  void Show() override;
  void Hide() override;

  // A duration not above 0 means showDuration.
  void ShowToast(const std::string& message, float duration);
  void ShowToast(const std::string& message, float duration, Engine::Color backgroundColor);
  void HideToast();
  // Slides the toast out if it is showing `message` (an instruction the player has followed).
  void HideToastIf(const std::string& message);
  void ForceHide();

  // The narrowest width at which `words`, wrapped greedily, still take no more lines than at
  // `maxWidth`: the width of balanced lines. `measure` gives a string's width.
  static float BalancedWidth(const std::string& text, float maxWidth,
                             const std::function<float(const std::string&)>& measure);
  // How many lines greedy wrapping at `width` makes of `text`.
  static int LineCount(const std::string& text, float width, const std::function<float(const std::string&)>& measure);

 private:
  void FitMessage();
  void PickPlace();
  bool Blocked(Engine::Vector2 at, const std::vector<Engine::Rect>& blocked);
  void Present(const std::string& message, float duration);
  void ApplyStyle(const ToastStyle& style);
  void ActivateIfInactive();
  void StopCurrentAnimation();
  Engine::Routine ShowRoutine(float duration);
  bool leaving_ = false;  // sliding out
};

}  // namespace Korvane::Managers
