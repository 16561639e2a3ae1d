/*
 * Turns the mouse state into pointer callbacks, once per Update. The raycast finds the top
 * graphic, and its nearest ancestor with a PointerHandler becomes the target for hover, press and
 * click, while drags look separately for a handler that wants them. The objects involved are held
 * as Refs between frames because a callback may destroy them. Selection is kept here too and calls
 * back into InputField, so both sides guard against re-entry.
 */
#include "engine/ui/EventSystem.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiGraphicList.h"

namespace Engine {

namespace {
Ref<EventSystem> g_current;
constexpr float kInvisibleAlpha = 0.001f;
}

EventSystem* EventSystem::current() { return g_current.get(); }

void EventSystem::Awake() { g_current = this; }

// A newer event system may have replaced this one in Awake; its registration must survive this
// one's destruction.
void EventSystem::OnDestroy() {
  if (g_current.get() == this) g_current.reset();
}

Graphic* EventSystem::RaycastTop(World& w, Vector2 screen) {
  std::vector<UiGraphicItem> items;
  CollectUiGraphics(w, items);
  // Walks backwards, so the graphic collected last is tested first and the first hit wins.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->blocksRaycasts || !it->graphic->raycastTarget) continue;
    // A panel faded out to nothing is not there for the pointer, whatever its flags say.
    if (it->alpha <= kInvisibleAlpha) continue;
    if (it->clip && !it->clip->Contains(screen)) continue;
    if (it->graphic->Raycast(screen)) return it->graphic;
  }
  return nullptr;
}

GameObject* EventSystem::HandlerObject(GameObject* from) {
  for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
    if (t->gameObject().GetComponent<PointerHandler>()) return &t->gameObject();
  return nullptr;
}

// Searches from the hit graphic rather than from the press handler, so a button inside a draggable
// parent can take the press while the parent takes the drag.
GameObject* EventSystem::DragObject(GameObject* from) {
  for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
    for (auto* h : t->gameObject().GetComponents<PointerHandler>())
      if (h->WantsDrag()) return &t->gameObject();
  return nullptr;
}

template <class F>
void EventSystem::Send(GameObject* obj, F&& f) {
  if (!obj) return;
  Ref<GameObject> keep(obj);
  for (auto* h : obj->GetComponents<PointerHandler>()) {
    // PointerHandler is not itself a Component, so the enabled flag is reached by a cross-cast.
    auto* c = dynamic_cast<Component*>(h);
    if (c && !c->enabled) continue;
    f(*h);
    if (!keep) return;  // a handler destroyed its own object
  }
}

bool EventSystem::IsPointerOverGameObject() const { return over_; }

bool EventSystem::PressReachesWorld(World& w) {
  InputState& in = w.input();
  if (!in.GetMouseButtonDown(0) || in.pointerPressClaimed()) return false;
  Vector3 mp = in.mousePosition();
  return RaycastTop(w, {mp.x, mp.y}) == nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* obj) {
  GameObject* old = selected_.get();
  // Ends the mutual recursion with InputField. Deactivating the old field calls back here with
  // null, which clears selected_ before the new object is stored below.
  if (old == obj) return;
  if (old)
    if (auto* f = old->GetComponent<InputField>()) f->DeactivateInputField();
  selected_ = obj;
  if (obj)
    if (auto* f = obj->GetComponent<InputField>(); f && !f->isFocused()) f->ActivateInputField();
}

void EventSystem::Update() {
  Vector3 mp = Input::mousePosition();
  Vector2 pos{mp.x, mp.y};
  data_.delta = pos - lastPos_;
  data_.position = pos;
  lastPos_ = pos;

  Graphic* top = RaycastTop(world(), pos);
  over_ = top != nullptr;
  GameObject* hit = top ? &top->gameObject() : nullptr;
  GameObject* handler = HandlerObject(hit);

  if (hovered_.get() != handler) {
    Send(hovered_.get(), [&](PointerHandler& h) { h.OnPointerExit(data_); });
    hovered_ = handler;
    Send(handler, [&](PointerHandler& h) { h.OnPointerEnter(data_); });
  }

  if (Input::GetMouseButtonDown(0)) {
    // Claimed whenever a graphic was hit, even one without a handler, so PressReachesWorld stays
    // false if a callback then removes that graphic.
    if (top) world().input().ClaimPointerPress();
    data_.pressPosition = pos;
    data_.dragging = false;
    dragging_ = false;
    pressed_ = handler;
    dragTarget_ = DragObject(hit);
    // A press elsewhere takes the focus away from the field being edited.
    GameObject* field = handler && handler->GetComponent<InputField>() ? handler : nullptr;
    // Selection comes before OnPointerDown because InputField places its caret there only if it is
    // already focused.
    SetSelectedGameObject(field);
    Send(handler, [&](PointerHandler& h) { h.OnPointerDown(data_); });
  }

  // The press frame is left out, so a drag begins on a later frame at the earliest. With the
  // default threshold of 10, a move of 6 by 8 pixels is just enough.
  if (Input::GetMouseButton(0) && dragTarget_ && !Input::GetMouseButtonDown(0)) {
    if (!dragging_ && Vector2::Distance(pos, data_.pressPosition) >= dragThreshold) {
      dragging_ = true;
      data_.dragging = true;
      Send(dragTarget_.get(), [&](PointerHandler& h) {
        if (h.WantsDrag()) h.OnBeginDrag(data_);
      });
    }
    if (dragging_)
      Send(dragTarget_.get(), [&](PointerHandler& h) {
        if (h.WantsDrag()) h.OnDrag(data_);
      });
  }

  if (Input::GetMouseButtonUp(0)) {
    GameObject* pressed = pressed_.get();
    Send(pressed, [&](PointerHandler& h) { h.OnPointerUp(data_); });
    if (dragging_) {
      Send(dragTarget_.get(), [&](PointerHandler& h) {
        if (h.WantsDrag()) h.OnEndDrag(data_);
      });
    } else if (pressed && pressed == handler && pressed_) {
      Send(pressed, [&](PointerHandler& h) { h.OnPointerClick(data_); });
    }
    pressed_.reset();
    dragTarget_.reset();
    dragging_ = false;
    data_.dragging = false;
  }
}

}  // namespace Engine
