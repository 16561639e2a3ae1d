#pragma once
// The ring round what the keyboard or a pad has the focus on: a button, a field, a tube. It
// glides from one to the next and stands still once there, and is gone while the player taps
// (the event system says when the focus shows). It lives on a canvas of its own,
// drawn over every other, and never takes a tap.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace Korvane::Managers {

class FocusRing : public Engine::Component {
 public:
  Engine::Ref<Engine::Image> ring;  // a sliced outline; the object's own image when not set
  float padding = 8;                // canvas units between the control and the ring
  float glide = 0.08f;              // seconds to cover most of the way to the next control

  void Awake() override;
  void Update() override;
  // Where the ring is heading, in screen pixels; empty when hidden.
  Engine::Rect target() const { return target_; }
  bool shown() const { return shown_; }

 private:
  Engine::Rect target_;
  Engine::Vector2 at_, size_;
  bool shown_ = false;
};

}  // namespace Korvane::Managers
