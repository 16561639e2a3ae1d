#pragma once
// Pointer callbacks the EventSystem sends to the components of the object a tap lands on (or its
// nearest ancestor that has a handler). Components take this as a second base.

#include "engine/Math.h"

namespace Engine {

struct PointerEventData {
  Vector2 position;       // screen pixels, origin bottom left
  Vector2 pressPosition;  // where the pointer went down
  Vector2 delta;          // movement since the previous frame
  bool dragging = false;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerEnter(const PointerEventData&) {}
  virtual void OnPointerExit(const PointerEventData&) {}
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  // Drags go to the nearest handler that wants them (a scroll view), not to the tapped one.
  virtual bool WantsDrag() const { return false; }
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace Engine
