#pragma once
// Runs the tweens of one World (see Tween.h).

namespace Engine {

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  // Advances every playing tween: scaled ones by `delta`, unscaled ones by `unscaledDelta`.
  void Update(float delta, float unscaledDelta);
  void KillAll();
};

}  // namespace Engine
