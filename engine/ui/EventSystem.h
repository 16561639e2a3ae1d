#pragma once
// Routes the pointer to the top-most UI raycast target (enter/exit, down/up, click, drag), and
// the keyboard and a game pad to what has the focus. Each event of a frame is taken in the order
// it came and at its own pointer position, so a quick click, two taps in one frame or a fast
// typist's keys all arrive as they were made. One per scene; the latest made is current.
//
// Keys and pad: text goes to the focused text field, with its editing keys; Tab and Shift+Tab
// move along the form's focus chain (or the screen's controls in reading order); the arrows and
// a d-pad move the focus to the nearest control in that direction (or inside the focused one);
// Return, Space and a pad's A press the focused control; Escape, a phone's back key and a pad's
// B press the top-most button that answers the back key. A pad's A on a text field brings up the
// on-screen keyboard, when the scene has one. Only what the pointer could reach takes
// the focus, so a panel laid over a screen keeps the focus to itself. The focus shows (for a
// focus ring to draw) from the first key or pad press that moves or uses it until the next tap.
// When a panel closes the focus goes back to where it was on the screen below.

#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Button;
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
  // Where the primary button went down this frame without a UI element taking the press, in
  // order: presses a click claimed (even one that has since changed the screen) and presses on
  // a raycast target are left out. World taps (the board) go through this.
  static std::vector<Vector2> WorldPresses(World& w);
  static bool PressReachesWorld(World& w) { return !WorldPresses(w).empty(); }

  GameObject* selectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* obj);
  // Whether the focus is shown: keys or a pad moved or used it since the last tap.
  bool focusVisible() const { return focusVisible_; }
  // The focused element when the focus is shown and a player can reach it (as of this frame's
  // events), else none.
  Selectable* VisibleFocus() const;
  // Shows the focus, on the current element or, when it has none a player could reach, on the
  // screen's first one.
  void ShowFocus();
  // Puts the focus on `obj` and shows it (a key that acts on one thing on the screen).
  void ShowFocusOn(GameObject* obj);

  // Whether the pointer could reach `obj` at `screen`: nothing lies there, or it or a child of
  // it is the top-most target.
  static bool Reachable(World& w, const GameObject& obj, Vector2 screen);
  // The elements that can take the focus now, that a player could reach.
  std::vector<Selectable*> FocusCandidates() const;
  // Moves the focus as an arrow key would; false when nothing lies that way.
  bool Navigate(MoveDirection dir);
  // Moves the focus as Tab (or Shift+Tab) would.
  void Tab(bool backwards);
  // Presses the button the back key answers to now; false when none can be reached.
  bool Back();

 private:
  static GameObject* HandlerObject(GameObject* from);
  static GameObject* DragObject(GameObject* from);
  template <class F>
  static void Send(GameObject* obj, F&& f);

  // Enter and exit at `pos`; the top-most target there, with its handler.
  Graphic* Hover(Vector2 pos, GameObject** handlerOut);
  // Nothing under a still pointer can have changed since the last look: no object came, went or
  // was turned on or off, and each frame since was drawn the same.
  bool SceneSteadySinceLastLook();
  void PointerMove(Vector2 pos);
  void PointerDown(Vector2 pos, size_t eventIndex);
  void PointerUp(Vector2 pos);
  void KeyDown(const InputEvent& e);
  void PadDown(const InputEvent& e);
  // Return, Space or a pad's A (`fromPad`: a text field then opens the on-screen keyboard).
  void Submit(bool fromPad = false);
  void SubmitField(InputField& field);
  // The focused text field, when a player could reach it; none otherwise.
  InputField* TypingField() const;
  Selectable* SelectedSelectable() const;
  bool SelectionUsable() const;
  // It can take the focus now and a player could reach it.
  bool Usable(GameObject* obj) const;
  GameObject* DefaultSelection() const;

  Ref<GameObject> hovered_;
  Ref<GameObject> pressed_;
  Ref<GameObject> dragTarget_;
  Ref<GameObject> selected_;
  std::vector<Ref<GameObject>> history_;
  Ref<GameObject> visibleFocus_;
  PointerEventData data_;
  Vector2 lastPos_;
  bool over_ = false;
  bool dragging_ = false;
  bool held_ = false;
  bool focusVisible_ = false;
  // When and on what the pointer last looked (Hover).
  long lookFrame_ = -10, lookDrawnAt_ = -10;
  uint64_t lookDrawn_ = 0, lookStructure_ = 0;
};

}  // namespace Engine
