/*
 * Plays a list of timed tweens and callbacks from a single playhead. The adding methods fix each
 * item's start and stretch the duration. During playback the Tween base calls Apply with an eased
 * fraction, MoveTo turns it into a playhead position, and UpdateItem seeks the tweens or fires the
 * callbacks whose state that changes. Items must be added before playback starts, as starting
 * locks the list.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <limits>

#include "engine/Debug.h"

namespace Engine {

namespace {
constexpr double kBefore = -std::numeric_limits<double>::infinity();
// The playhead comes from a float fraction of the duration: allow for its rounding at item edges.
constexpr double kSlack = 1e-5;
}  // namespace

Sequence::Sequence() : Tween(0), playhead_(kBefore) { ease_ = Ease::Linear; }

// Needs a shared_ptr to own the sequence already, so it can't be used from the constructor.
SequencePtr Sequence::Self() { return std::static_pointer_cast<Sequence>(shared_from_this()); }

bool Sequence::CanAdd(const TweenPtr* tween) {
  if (started_ || parent_ || killed_) {
    Debug::LogWarning("Tween: a sequence takes no new items once it has started, been nested or killed");
    return false;
  }
  // Intervals and callbacks pass null: only the sequence itself has to be checked for them.
  if (!tween) return true;
  const Tween* t = tween->get();
  if (!t) {
    Debug::LogWarning("Tween: no tween given to the sequence");
    return false;
  }
  // This sequence is not nested (checked above), so it cannot be inside `t`: no cycles.
  if (t == this || t->parent_ || t->killed_) {
    Debug::LogWarning("Tween: a tween that is killed or already in a sequence can't be added to one");
    return false;
  }
  return true;
}

void Sequence::AddTween(double at, TweenPtr tween) {
  if (tween->Endless()) {
    Debug::LogWarning("Tween: a tween inside a sequence can't loop without end; it plays one loop");
    tween->loops_ = 1;
  }
  tween->parent_ = this;
  Item item;
  item.start = at;
  // Measured once, here. Changing the tween's delay or loops afterwards does not move the items
  // behind it or the end of the sequence.
  item.length = tween->NestedLength();
  item.tween = std::move(tween);
  item.state = kBefore;
  lastStart_ = at;
  // An item inside the timeline leaves the duration alone. With duration 1, a tween of 0.2 s at
  // 0.5 keeps it at 1, while one of 0.8 s extends it to 1.3.
  duration_ = static_cast<float>(std::max<double>(duration_, at + item.length));
  items_.push_back(std::move(item));
}

void Sequence::AddCallback(double at, std::function<void()> fn) {
  Item item;
  item.start = at;
  item.callback = std::move(fn);
  item.state = kBefore;
  lastStart_ = at;
  duration_ = static_cast<float>(std::max<double>(duration_, at));
  items_.push_back(std::move(item));
}

SequencePtr Sequence::Append(TweenPtr tween) {
  if (CanAdd(&tween)) AddTween(duration_, std::move(tween));
  return Self();
}

SequencePtr Sequence::Join(TweenPtr tween) {
  if (CanAdd(&tween)) AddTween(lastStart_, std::move(tween));
  return Self();
}

SequencePtr Sequence::Insert(float atTime, TweenPtr tween) {
  if (CanAdd(&tween)) AddTween(std::max(0.0f, atTime), std::move(tween));
  return Self();
}

SequencePtr Sequence::AppendInterval(float seconds) {
  if (CanAdd(nullptr)) {
    // Taken before the duration grows, so a following Join starts together with the interval:
    // appending 0.5 s to a 2 s sequence puts that Join at 2, not 2.5.
    lastStart_ = duration_;
    duration_ += std::max(0.0f, seconds);
  }
  return Self();
}

SequencePtr Sequence::PrependInterval(float seconds) {
  if (CanAdd(nullptr)) {
    double s = std::max(0.0f, seconds);
    // The start used by Join has to shift along with the items, or the next joined tween would
    // begin too early.
    for (auto& item : items_) item.start += s;
    lastStart_ += s;
    duration_ += static_cast<float>(s);
  }
  return Self();
}

SequencePtr Sequence::AppendCallback(std::function<void()> fn) {
  if (CanAdd(nullptr)) AddCallback(duration_, std::move(fn));
  return Self();
}

SequencePtr Sequence::InsertCallback(float atTime, std::function<void()> fn) {
  if (CanAdd(nullptr)) AddCallback(std::max(0.0f, atTime), std::move(fn));
  return Self();
}

// This and the setters below hide the base versions, which return a TweenPtr, so that Append and
// the like can still follow in a chain.
SequencePtr Sequence::SetEase(Ease ease) {
  Tween::SetEase(ease);
  return Self();
}
SequencePtr Sequence::SetDelay(float seconds) {
  Tween::SetDelay(seconds);
  return Self();
}
SequencePtr Sequence::SetLoops(int loops, LoopType type) {
  Tween::SetLoops(loops, type);
  return Self();
}
SequencePtr Sequence::SetUpdate(bool unscaled) {
  Tween::SetUpdate(unscaled);
  return Self();
}
SequencePtr Sequence::SetAutoKill(bool autoKill) {
  Tween::SetAutoKill(autoKill);
  return Self();
}
SequencePtr Sequence::SetTarget(const void* target) {
  Tween::SetTarget(target);
  return Self();
}
SequencePtr Sequence::SetLink(const Object& owner) {
  Tween::SetLink(owner);
  return Self();
}
SequencePtr Sequence::OnComplete(std::function<void()> fn) {
  Tween::OnComplete(std::move(fn));
  return Self();
}
SequencePtr Sequence::OnUpdate(std::function<void()> fn) {
  Tween::OnUpdate(std::move(fn));
  return Self();
}
SequencePtr Sequence::OnKill(std::function<void()> fn) {
  Tween::OnKill(std::move(fn));
  return Self();
}

// An overshooting ease can put the playhead before 0 or past the duration; UpdateItem clamps that
// for each item.
void Sequence::Apply(float fraction, bool silent) { MoveTo(static_cast<double>(fraction) * duration_, silent); }

void Sequence::OnLoopWrap(bool forward) {
  // A restart loop begins from nothing again; going back into the previous loop, it was at its end.
  MoveTo(forward ? kBefore : static_cast<double>(duration_), true);
}

// Rewinding to 0 still counts as having reached the items that start at 0. Moving before
// everything lets their callbacks fire again on the next pass.
void Sequence::OnRewound() { MoveTo(kBefore, true); }

void Sequence::MoveTo(double x, bool silent) {
  // Items are visited in the order they were added (reversed when moving back), so a tween
  // that follows another on the same value takes over from where that one ended.
  bool forward = x >= playhead_;
  playhead_ = x;
  if (forward) {
    // A callback or nested tween may kill the sequence during the walk, hence the check at each
    // step.
    for (size_t i = 0; i < items_.size() && !killed_; ++i) UpdateItem(items_[i], x, silent);
  } else {
    for (size_t i = items_.size(); i-- > 0 && !killed_;) UpdateItem(items_[i], x, silent);
  }
}

void Sequence::UpdateItem(Item& item, double x, bool silent) {
  double raw = x - item.start;
  // For an item at 0.5 lasting 0.3, playhead 0.4 means not reached, 0.6 gives 0.1 and 1.0 gives
  // 0.3. A callback has length 0, so its state is either not reached or 0, and it fires when that
  // flips, in either direction.
  double state = raw + kSlack < 0 ? kBefore : std::clamp(raw, 0.0, item.length);
  if (state == item.state) return;  // untouched by this move
  // Stored on silent moves as well: a callback passed silently does not fire until the playhead
  // crosses it again.
  item.state = state;
  if (item.tween) {
    if (!item.tween->killed_) item.tween->Seek(state, silent);
  } else if (!silent) {
    Fire(item.callback);
  }
}

void Sequence::KillChildren(bool callbacks) {
  for (auto& item : items_)
    if (item.tween) item.tween->MarkKilled(callbacks);
}

int Sequence::KillTarget(const void* target, bool complete) {
  int n = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    // The copied handle keeps the tween alive while its kill callbacks run.
    TweenPtr t = items_[i].tween;
    if (!t || t->killed_) continue;
    // A matching nested sequence is killed whole and counts as one; only one that does not match
    // is searched for matches inside.
    if (t->target_ == target) {
      t->Kill(complete);
      ++n;
    } else if (auto* s = dynamic_cast<Sequence*>(t.get())) {
      n += s->KillTarget(target, complete);
    }
  }
  return n;
}

}  // namespace Engine
