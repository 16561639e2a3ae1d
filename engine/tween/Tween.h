#pragma once
// A tween changes a value over time: a value tween (made with Tweens::To or a helper in
// TweenHelpers.h) writes eased values through a setter, a sequence (Tweens::Sequence) plays
// other tweens on one timeline. Tweens are handed out as shared handles (TweenPtr) whose
// options chain:
//
//   Tweens::To(getter, setter, 1.0f, 0.3f)->SetEase(Ease::OutBack)->SetDelay(0.2f)->OnComplete(fn);
//
// The World runs them once per frame, after routines (TweenManager). A tween starts on the
// first frame after the one it was made in, reads its start value when its delay is over, and
// reaches its end value on the first update at which its whole duration has passed. A finished
// tween is killed (its handle reads IsActive() false) unless SetAutoKill(false) keeps it.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Object.h"
#include "engine/tween/Ease.h"

namespace Engine {

class Tween;
class Sequence;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;

// Restart: every loop runs start to end. Yoyo: every second loop runs end to start.
enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // --- options (each returns the tween, so they chain) -------------------------------------
  // Value tweens ease with OutQuad unless told otherwise (the common tween libraries'
  // default); sequences play their timeline linearly.
  TweenPtr SetEase(Ease ease);
  // Seconds before the first loop; played once, not before every loop.
  TweenPtr SetDelay(float seconds);
  // Number of loops, -1 = without end (0 counts as 1). Inside a sequence an endless tween plays once.
  TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: runs on unscaled time, so it keeps going while the time scale is 0.
  TweenPtr SetUpdate(bool unscaled);
  // false: a finished tween stays (paused at its end) so it can be restarted or played back.
  TweenPtr SetAutoKill(bool autoKill);
  // Tag used by Tweens::Kill(target); the helpers tag with the object they change.
  TweenPtr SetTarget(const void* target);
  // Kills the tween (without completing it) once `owner` is destroyed, before it writes again.
  TweenPtr SetLink(const Object& owner);
  // Value tweens: the end value is an offset from the start value (added; rotations multiplied).
  // Sequences ignore it.
  virtual TweenPtr SetRelative(bool relative = true);
  // After the final value is set, once per completion.
  TweenPtr OnComplete(std::function<void()> fn);
  // After the values are set, on every update that moves the tween.
  TweenPtr OnUpdate(std::function<void()> fn);
  // When the tween is killed, for whatever reason (not when its World is torn down).
  TweenPtr OnKill(std::function<void()> fn);

  // --- control (a tween inside a sequence follows its sequence and ignores these, except Kill)
  // Stops the tween for good; with `complete` it first jumps to its end and fires OnComplete
  // (an endless tween just stops).
  void Kill(bool complete = false);
  void Pause();
  // Resumes in the current direction.
  void Play();
  // Plays towards the start; reaching it pauses the tween there (OnComplete does not fire).
  void PlayBackwards();
  void PlayForward();
  // Back to the start values and playing forward, with the delay again unless told otherwise.
  void Restart(bool includeDelay = true);
  // Jumps to the end and completes (no effect on an endless tween).
  void Complete();

  // --- state ---------------------------------------------------------------------------------
  // Not killed (a finished tween with auto-kill is killed).
  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return !killed_ && playing_; }
  bool IsComplete() const { return completed_; }
  bool IsBackwards() const { return backwards_; }
  bool IsNested() const { return parent_ != nullptr; }
  // Seconds played since the start, delay excluded; with loops, or within the current loop.
  float Elapsed(bool includeLoops = true) const;
  // One loop, or all loops (infinity for an endless tween).
  float Duration(bool includeLoops = true) const;
  float Delay() const { return delay_; }
  int Loops() const { return loops_; }
  int CompletedLoops() const { return static_cast<int>(loop_); }
  Ease GetEase() const { return ease_; }
  const void* target() const { return target_; }
  bool IsUnscaled() const { return unscaled_; }

 protected:
  explicit Tween(float duration);

  // Reads what the tween needs at its first render (a value tween's start value).
  virtual void Startup() {}
  // Shows the tween at eased progress `fraction` of one loop (beyond [0, 1] for back eases).
  virtual void Apply(float fraction, bool silent) = 0;
  // A restart-type loop boundary was crossed: forward into a new loop, or backward into the last.
  virtual void OnLoopWrap(bool /*forward*/) {}
  // Everything went back before the start (Restart).
  virtual void OnRewound() {}
  // Marks nested tweens killed along with this one.
  virtual void KillChildren(bool callbacks) { (void)callbacks; }

  // Moves the tween to `pos` seconds into loop `loop` and renders it there.
  void GoTo(int64_t loop, double pos, bool silent);
  // Stops for good; OnKill fires when asked.
  void MarkKilled(bool callbacks);
  bool LinkBroken() const { return link_ && !link_->alive; }
  // Calls a callback so that it may replace or clear itself while running.
  static void Fire(std::function<void()>& fn);

  float duration_ = 0;
  float delay_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false;
  bool autoKill_ = true;
  const void* target_ = nullptr;
  std::shared_ptr<LifeToken> link_;
  std::function<void()> onComplete_;
  std::function<void()> onUpdate_;
  std::function<void()> onKill_;

  bool started_ = false;  // Startup has run
  bool playing_ = true;
  bool backwards_ = false;
  bool completed_ = false;
  bool killed_ = false;
  bool delayDone_ = false;
  double delayElapsed_ = 0;
  int64_t loop_ = 0;  // current loop
  double pos_ = 0;    // seconds into it
  Sequence* parent_ = nullptr;

 private:
  friend class Sequence;
  friend class TweenManager;
  bool Endless() const { return loops_ < 0; }
  void RenderLoop(int64_t loop, double pos, bool silent);
  // Top level: one frame of `dt` seconds.
  void Advance(float dt);
  // Inside a sequence: `t` seconds from the item's start (negative infinity = before it).
  void Seek(double t, bool silent);
  // Length on its sequence's timeline: delay plus every loop.
  double NestedLength() const;
  void Finish();
  // Back before the start: start values shown, nothing passed.
  void Rewind(bool silent);
};

}  // namespace Engine
