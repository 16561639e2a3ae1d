#pragma once
// Routes the pointer to the top-most UI raycast target each frame (enter/exit, down/up, click,
// drag) and keystrokes to the focused input field. One per scene; the latest made is current.

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

class Graphic;
class InputField;
class World;

class EventSystem : public Component {
 public:
  // Pixels the pointer moves before a press turns into a drag.
  float dragThreshold = 10;

  static EventSystem* current();
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The top-most raycast target under a screen point (bottom-left origin), or none.
  static Graphic* RaycastTop(World& w, Vector2 screen);
  // Whether the pointer is over a raycast target this frame (world taps check this).
  bool IsPointerOverGameObject() const;
  // True when the primary button went down this frame and no UI element took the press: it was
  // not claimed by a click this frame (even one that has since changed the screen) and no raycast
  // target lies under the pointer. World taps (the board) go through this.
  static bool PressReachesWorld(World& w);

  GameObject* selectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* obj);

 private:
  static GameObject* HandlerObject(GameObject* from);
  static GameObject* DragObject(GameObject* from);
  template <class F>
  static void Send(GameObject* obj, F&& f);

  Ref<GameObject> hovered_;
  Ref<GameObject> pressed_;
  Ref<GameObject> dragTarget_;
  Ref<GameObject> selected_;
  PointerEventData data_;
  Vector2 lastPos_;
  bool over_ = false;
  bool dragging_ = false;
};

}  // namespace Engine
