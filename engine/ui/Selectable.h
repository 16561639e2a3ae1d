#pragma once
// What the keyboard and a game pad can put the focus on: buttons, text fields, and anything else
// that takes the focus ring (the board's tubes). Components take this as a further base. The
// event system moves the focus between them with the arrows, a d-pad or Tab, and hands Return,
// Space or a pad's A to the one that has it.

#include "engine/Math.h"

namespace Engine {

enum class MoveDirection { Left, Right, Up, Down };

class Selectable {
 public:
  virtual ~Selectable() = default;
  // Whether the focus may rest on it now (active, enabled, interactable).
  virtual bool IsSelectable() const = 0;
  // The screen rectangle (bottom-left origin) the focus ring goes round and moves are measured
  // from.
  virtual Rect FocusRect() const = 0;
  // Where the focus starts when it has to start somewhere: the highest priority, then the
  // largest rectangle. A screen's main thing to do can ask to come first.
  virtual int FocusPriority() const { return 0; }
  // A direction used inside the element (from tube to tube): true when it was used.
  virtual bool OnMove(MoveDirection) { return false; }
  // Return, Space or a pad's A while it has the focus.
  virtual void OnSubmit() {}
};

}  // namespace Engine
