#pragma once
// Pointer callbacks as event lists, for objects that react to a pointer without being buttons.

#include "engine/Event.h"
#include "engine/ui/PointerHandler.h"
#include "engine/Component.h"

namespace Engine {

class EventTrigger : public Component, public PointerHandler {
 public:
  Event<const PointerEventData&> onPointerEnter, onPointerExit, onPointerDown, onPointerUp, onPointerClick;

  void OnPointerEnter(const PointerEventData& e) override { onPointerEnter.Invoke(e); }
  void OnPointerExit(const PointerEventData& e) override { onPointerExit.Invoke(e); }
  void OnPointerDown(const PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(const PointerEventData& e) override { onPointerClick.Invoke(e); }
};

}  // namespace Engine
