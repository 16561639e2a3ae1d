#pragma once
// The one way the game's pop-up panels (shop, settings, the payment panels) come and go: the
// dimmed backdrop takes taps at once and the card pops in; on closing the backdrop lets taps
// through at once and fades while the card shrinks away. One panel shows at a time
// (PanelStack).

#include <functional>

#include "engine/ui/CanvasGroup.h"
#include "ui/UIDialog.h"

namespace Korvane::Managers::PanelEffects {

// Seconds of the backdrop's fade-out (the card's own pop-out takes as long).
inline constexpr float kCloseSeconds = 0.2f;

// The backdrop (when given) opaque and taking input; the card (when given) pops in.
void Open(Engine::CanvasGroup* backdrop, UIDialog* card);
// The backdrop stops taking input and fades to clear; `done` runs when it is clear.
void Close(Engine::CanvasGroup* backdrop, UIDialog* card, std::function<void()> done = nullptr);

}  // namespace Korvane::Managers::PanelEffects
