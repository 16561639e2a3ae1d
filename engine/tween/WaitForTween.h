#pragma once
// Waits in a routine until a tween has completed or was killed:
//
//   co_await WaitForTween(DOLocalMove(transform(), target, 0.3f));
//
// Checked once per frame with the other waits, so the routine goes on in the frame after the
// tween ended. A tween that has already ended (or none) does not suspend.

#include <utility>

#include "engine/Routine.h"
#include "engine/tween/Tween.h"

namespace Engine {

struct WaitForTween {
  explicit WaitForTween(TweenPtr t) : tween(std::move(t)) {}
  TweenPtr tween;

  static bool Ended(const TweenPtr& t) { return !t || !t->IsActive() || t->IsComplete(); }
  bool await_ready() const { return Ended(tween); }
  void await_suspend(Routine::Handle h) const {
    detail::SetWait(h, 1, [t = tween] { return Ended(t); });
  }
  void await_resume() const noexcept {}
};

}  // namespace Engine
