#pragma once
// Runs the tweens of one World. Tweens register themselves when made (Tweens::To,
// Tweens::Sequence) and start updating on the next frame; a tween made inside a callback of
// another one therefore waits for the next frame too. Finished and killed tweens are dropped
// after the update pass, so callbacks may kill or make tweens freely. The steady state of a
// frame allocates nothing.

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {

class Tween;

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Takes `tween` into the update from frame `firstFrame` on (World frame numbers).
  void Add(std::shared_ptr<Tween> tween, int firstFrame);
  // Advances every playing tween: scaled ones by `delta`, unscaled ones by `unscaledDelta`.
  void Update(float delta, float unscaledDelta);
  // Kills every tween. Without callbacks (the World's teardown, when the objects they would
  // touch are already gone) OnKill does not fire.
  void KillAll(bool callbacks = false);
  // Kills the tweens tagged with `target`, nested ones included; with `complete` they jump to
  // their end first. Returns how many.
  int Kill(const void* target, bool complete);
  // Tweens not yet killed, waiting to start ones included (not counting those inside sequences).
  size_t activeCount() const;
  // Whether a tween plays (or is about to start): the next frame is then due at once.
  bool AnyPlaying() const;

 private:
  void Compact();
  std::vector<std::shared_ptr<Tween>> tweens_;
  std::vector<std::shared_ptr<Tween>> pending_;
  std::vector<int> pendingFrames_;
  std::vector<std::shared_ptr<Tween>> dead_;
  bool updating_ = false;
};

}  // namespace Engine
