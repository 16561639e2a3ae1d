/*
 * Keeps a tween's position as a loop number plus seconds into that loop, and turns it into eased
 * progress for Apply. Advance moves a free-running tween by a time step, while Seek places a
 * nested one at an absolute time. Both go through GoTo, which starts the tween on first use and
 * handles loop changes before RenderLoop writes. Callbacks may kill or restart the tween, so the
 * state is checked again after each step that can run one.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {
// Small tolerance so that 60 steps of 1/60 s count as one second, whichever way the float sums round.
constexpr double kSlack = 1e-5;
}  // namespace

// The comparison also turns a NaN duration into 0.
Tween::Tween(float duration) : duration_(duration > 0 ? duration : 0) {}
Tween::~Tween() = default;

TweenPtr Tween::SetEase(Ease ease) {
  ease_ = ease;
  return shared_from_this();
}

TweenPtr Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops, LoopType type) {
  // Negative counts mean endless and are stored as -1; 0 becomes one loop.
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
  return shared_from_this();
}

TweenPtr Tween::SetUpdate(bool unscaled) {
  unscaled_ = unscaled;
  return shared_from_this();
}

TweenPtr Tween::SetAutoKill(bool autoKill) {
  autoKill_ = autoKill;
  return shared_from_this();
}

TweenPtr Tween::SetTarget(const void* target) {
  target_ = target;
  return shared_from_this();
}

TweenPtr Tween::SetLink(const Object& owner) {
  link_ = owner.lifeToken();
  return shared_from_this();
}

TweenPtr Tween::SetRelative(bool) { return shared_from_this(); }

TweenPtr Tween::OnComplete(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  return shared_from_this();
}

TweenPtr Tween::OnUpdate(std::function<void()> fn) {
  onUpdate_ = std::move(fn);
  return shared_from_this();
}

TweenPtr Tween::OnKill(std::function<void()> fn) {
  onKill_ = std::move(fn);
  return shared_from_this();
}

void Tween::Fire(std::function<void()>& fn) {
  if (!fn) return;
  // Moved out while it runs, so the callback may set a new one (or clear it) safely.
  std::function<void()> call = std::move(fn);
  fn = nullptr;
  call();
  if (!fn) fn = std::move(call);
}

// Leaves the delay out. In loop 2 of a 0.5 s tween, 0.1 s in, the total is 1.1.
float Tween::Elapsed(bool includeLoops) const {
  double e = pos_ + (includeLoops ? static_cast<double>(loop_) * duration_ : 0.0);
  return static_cast<float>(e);
}

float Tween::Duration(bool includeLoops) const {
  if (!includeLoops) return duration_;
  if (Endless()) return std::numeric_limits<float>::infinity();
  return duration_ * static_cast<float>(loops_);
}

// The room taken in a sequence, delay included: 0.5 s of delay and three loops of 1 s make 3.5. An
// endless tween counts as one loop.
double Tween::NestedLength() const { return delay_ + static_cast<double>(duration_) * std::max(1, loops_); }

void Tween::RenderLoop(int64_t loop, double pos, bool silent) {
  bool mirrored = loopType_ == LoopType::Yoyo && (loop % 2) == 1;
  double f = duration_ > 0 ? pos / duration_ : 1.0;  // zero length: already at the end
  // Mirrored before easing, so an odd yoyo loop retraces the same curve: a quarter of the way in,
  // it shows the value for 0.75.
  if (mirrored) f = 1 - f;
  Apply(Evaluate(ease_, static_cast<float>(f)), silent);
}

void Tween::GoTo(int64_t loop, double pos, bool silent) {
  if (killed_) return;
  // The one road to every write: a tween whose owner is gone stops before touching it.
  if (LinkBroken()) {
    MarkKilled(true);
    return;
  }
  // Startup waits for the first write, so a tween sitting in its delay has not begun yet.
  if (!started_) {
    started_ = true;
    Startup();
    if (killed_) return;
  }
  if (loop != loop_) {
    // Close the loop being left at its edge, so nothing inside it is skipped.
    bool forward = loop > loop_;
    // Going from 0.9 in loop 0 to 0.1 in loop 1 of a 1 s tween first renders loop 0 at 1.0. Going
    // back, the loop being left is rendered at 0.
    RenderLoop(loop_, forward ? duration_ : 0, silent);
    if (killed_) return;
    if (loopType_ == LoopType::Restart) OnLoopWrap(forward);
    if (killed_) return;
  }
  loop_ = loop;
  pos_ = pos;
  RenderLoop(loop, pos, silent);
}

void Tween::Advance(float dt) {
  if (killed_ || !playing_) return;
  if (LinkBroken()) {
    MarkKilled(true);
    return;
  }
  const double d = duration_;
  double step = dt;
  int64_t loop = 0;
  double pos = 0;
  bool end = false;
  if (!backwards_) {
    if (!delayDone_) {
      delayElapsed_ += step;
      if (delayElapsed_ + kSlack < delay_) return;
      // With a delay of 0.5 and 0.52 elapsed, the tween starts 0.02 s in, so no time is lost.
      step = std::max(0.0, delayElapsed_ - delay_);  // what is left of this frame after the delay
      delayDone_ = true;
    }
    double at = static_cast<double>(loop_) * d + pos_ + step;
    if (d <= 0) {
      // Nothing to play: straight to the end (an endless zero-length tween ends too).
      loop = Endless() ? 0 : loops_ - 1;
      end = true;
    } else if (!Endless() && at + kSlack >= d * loops_) {
      // The end is the last loop at its full length, not the next loop at 0, which would show the
      // start value again.
      loop = loops_ - 1;
      pos = d;
      end = true;
    } else {
      // The slack is added before rounding down: at 0.999995 of a 1 s loop this already picks loop
      // 1, and the small negative remainder is raised to 0.
      loop = static_cast<int64_t>(std::floor((at + kSlack) / d));
      pos = std::max(0.0, at - static_cast<double>(loop) * d);
    }
  } else {
    // A tween that has not started has nothing to play back, so it pauses without calling Startup.
    if (!started_) {
      playing_ = false;
      return;
    }
    double at = static_cast<double>(loop_) * d + pos_ - step;
    if (at <= 0 || d <= 0) {
      playing_ = false;  // back at the start: stays there, paused
    } else {
      loop = static_cast<int64_t>(std::floor(at / d));
      // Exactly at the end of three 1 s loops, the division gives loop 3; the cap makes that loop
      // 2 at position 1.
      if (!Endless()) loop = std::min<int64_t>(loop, loops_ - 1);
      pos = at - static_cast<double>(loop) * d;
    }
  }
  GoTo(loop, pos, false);
  if (killed_) return;
  Fire(onUpdate_);
  if (killed_) return;
  if (end) {
    Finish();
  } else {
    // Having left the end, the tween can complete again.
    completed_ = false;
  }
}

void Tween::Seek(double t, bool silent) {
  if (killed_) return;
  if (LinkBroken()) {
    MarkKilled(true);
    return;
  }
  double p = t - delay_;
  // Still inside the delay. This also takes the negative infinity a sequence passes for an item it
  // has not reached.
  if (p < 0) {
    Rewind(silent);
    return;
  }
  const double d = duration_;
  const int loops = std::max(1, loops_);
  // A zero-length tween ends here for any time past its delay, which keeps the division below from
  // dividing by 0.
  bool end = p + kSlack >= d * loops;
  int64_t loop = loops - 1;
  double pos = d;
  if (!end) {
    loop = static_cast<int64_t>(std::floor((p + kSlack) / d));
    pos = std::max(0.0, p - static_cast<double>(loop) * d);
  }
  GoTo(loop, pos, silent);
  if (killed_) return;
  if (!silent) Fire(onUpdate_);
  if (killed_) return;
  if (!end) {
    completed_ = false;
  } else if (!completed_) {
    // OnComplete fires on arrival at the end, not on further seeks there. A silent arrival sets
    // the flag too, without the call.
    completed_ = true;
    if (!silent) Fire(onComplete_);
  }
}

void Tween::Rewind(bool silent) {
  // A tween that has not started is only reset; going through GoTo would start it too early.
  if (started_) {
    GoTo(0, 0, silent);
    if (killed_) return;
    OnRewound();
  }
  loop_ = 0;
  pos_ = 0;
  completed_ = false;
}

void Tween::Finish() {
  // Both flags are set before the callback, so a Restart inside it can overwrite them and escape
  // the automatic kill.
  completed_ = true;
  playing_ = false;
  Fire(onComplete_);
  // OnComplete may have restarted it.
  if (!killed_ && completed_ && autoKill_) MarkKilled(true);
}

void Tween::MarkKilled(bool callbacks) {
  if (killed_) return;
  // Set first, so a kill from inside a callback returns at once. Nested tweens are killed before
  // this one's OnKill runs.
  killed_ = true;
  playing_ = false;
  KillChildren(callbacks);
  if (callbacks) Fire(onKill_);
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  auto keep = weak_from_this().lock();  // a callback may drop the last handle
  if (complete) {
    if (parent_) {
      // Complete ignores nested tweens, so one is brought to its end by seeking there.
      Seek(NestedLength(), false);
    } else {
      // Does nothing for an endless tween, which is then killed where it stands.
      Complete();
    }
  }
  MarkKilled(true);
}

void Tween::Complete() {
  if (killed_ || parent_ || Endless() || completed_) return;
  auto keep = weak_from_this().lock();
  if (LinkBroken()) {
    MarkKilled(true);
    return;
  }
  // Skips the rest of the delay and drops any backward play, then jumps to the end of the last
  // loop.
  delayDone_ = true;
  backwards_ = false;
  GoTo(loops_ - 1, duration_, false);
  if (killed_) return;
  Finish();
}

void Tween::Pause() {
  // The parent sequence drives a nested tween, so the playback controls leave it alone.
  if (!parent_) playing_ = false;
}

void Tween::Play() {
  if (killed_ || parent_) return;
  // Only backward play can leave the end; going forward again from there takes Restart.
  if (completed_ && !backwards_) return;  // already at its end
  playing_ = true;
}

void Tween::PlayBackwards() {
  if (killed_ || parent_) return;
  backwards_ = true;
  playing_ = true;
}

void Tween::PlayForward() {
  if (killed_ || parent_) return;
  backwards_ = false;
  if (!completed_) playing_ = true;
}

void Tween::Restart(bool includeDelay) {
  if (killed_ || parent_) return;
  auto keep = weak_from_this().lock();
  // Silent, so callbacks in a sequence do not fire on the way back. The delay is not part of the
  // rewind and is reset separately below.
  Rewind(true);
  if (killed_) return;
  backwards_ = false;
  playing_ = true;
  delayDone_ = !includeDelay;
  delayElapsed_ = 0;
}

}  // namespace Engine
