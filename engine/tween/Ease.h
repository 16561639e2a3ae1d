#pragma once
// Easing curves: the standard Penner equations. Each maps the linear progress t of a tween
// (0 at its start, 1 at its end) to the eased progress; the back curves overshoot (below 0 or
// above 1) with the classic overshoot of 1.70158.

namespace Engine {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Eased progress of `t`; t is clamped to [0, 1] first.
float Evaluate(Ease ease, float t);

}  // namespace Engine
