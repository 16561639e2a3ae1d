#pragma once
// A timeline of tweens, intervals and callbacks, played as one tween (made by
// Tweens::Sequence). Its duration is the end of its last item. The tweens added belong to it:
// they no longer run on their own, and they read their start values when the playhead first
// reaches them. Callbacks fire once per pass when the playhead crosses their time; played
// backwards (PlayBackwards, yoyo loops) the timeline runs in reverse. Items can only be added
// before the sequence has started.
//
//   Tweens::Sequence()->Append(DOScale(t, 1.2f, 0.1f))->Append(DOScale(t, 1.0f, 0.1f))->SetLoops(2);

#include <functional>
#include <vector>

#include "engine/tween/Tween.h"

namespace Engine {

class Sequence final : public Tween {
 public:
  Sequence();

  // At the end of the timeline.
  SequencePtr Append(TweenPtr tween);
  // At the start time of the item added last (tween, interval or callback).
  SequencePtr Join(TweenPtr tween);
  // At `atTime` seconds; may lengthen the sequence.
  SequencePtr Insert(float atTime, TweenPtr tween);
  // Empty time at the end.
  SequencePtr AppendInterval(float seconds);
  // Empty time at the start: everything already added moves later.
  SequencePtr PrependInterval(float seconds);
  // A call at the end of the timeline.
  SequencePtr AppendCallback(std::function<void()> fn);
  // A call at `atTime` seconds; may lengthen the sequence.
  SequencePtr InsertCallback(float atTime, std::function<void()> fn);

  // The options of Tween, chaining as a sequence. The ease applies to the whole timeline
  // (linear unless set).
  SequencePtr SetEase(Ease ease);
  SequencePtr SetDelay(float seconds);
  SequencePtr SetLoops(int loops, LoopType type = LoopType::Restart);
  SequencePtr SetUpdate(bool unscaled);
  SequencePtr SetAutoKill(bool autoKill);
  SequencePtr SetTarget(const void* target);
  SequencePtr SetLink(const Object& owner);
  SequencePtr OnComplete(std::function<void()> fn);
  SequencePtr OnUpdate(std::function<void()> fn);
  SequencePtr OnKill(std::function<void()> fn);

  size_t itemCount() const { return items_.size(); }

 protected:
  void Apply(float fraction, bool silent) override;
  void OnLoopWrap(bool forward) override;
  void OnRewound() override;
  void KillChildren(bool callbacks) override;

 private:
  friend class TweenManager;
  struct Item {
    double start = 0;
    double length = 0;
    TweenPtr tween;                  // a tween, or
    std::function<void()> callback;  // a call at `start`
    double state;                    // where the playhead left it (before it, or seconds into it)
  };
  SequencePtr Self();
  bool CanAdd(const TweenPtr* tween);
  void AddTween(double at, TweenPtr tween);
  void AddCallback(double at, std::function<void()> fn);
  // Moves the playhead to `x` seconds (negative infinity = before everything).
  void MoveTo(double x, bool silent);
  void UpdateItem(Item& item, double x, bool silent);
  // Kills the nested tweens tagged with `target`; how many.
  int KillTarget(const void* target, bool complete);

  std::vector<Item> items_;
  double lastStart_ = 0;
  double playhead_;
};

}  // namespace Engine
