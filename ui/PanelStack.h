#pragma once
// The pop-up panels open now (shop, settings, the payment panels), the last opened on top: one
// panel shows at a time. A panel opening over another covers it: the one below (its dim and
// its card) is gone at once and takes no taps until the one above closes, when it comes back
// as that one's card finishes shrinking away. A panel still closing when another opens is gone
// at once, so two panels' texts never cross-fade. PanelEffects keeps the stack; everything that
// wants the panel a player sees (a back key, the toast finding room) asks Topmost().

#include <vector>

#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/UIDialog.h"

namespace Korvane::Managers::PanelStack {

// Seconds a covered panel takes to come back.
inline constexpr float kUncoverSeconds = 0.15f;

// `card` opens, over whatever is open; `backdrop` (may be none) is its dim.
void Opened(Engine::CanvasGroup* backdrop, UIDialog* card);
// `card` starts closing; the panel under it comes back once it is gone.
void Closing(UIDialog* card);
// The card of the panel on top, none when no panel is open.
UIDialog* Topmost();
// How many panels are open (covered ones included).
int OpenCount();

}  // namespace Korvane::Managers::PanelStack
