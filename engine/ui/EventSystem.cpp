#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusChain.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/OnScreenKeyboard.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiGraphicList.h"

namespace Engine {

namespace {
Ref<EventSystem> g_current;
constexpr float kInvisibleAlpha = 0.001f;
constexpr size_t kHistory = 16;  // where the focus has been, newest last

bool IsSelfOrChild(const GameObject& maybeChild, const GameObject& of) {
  for (const Transform* t = &maybeChild.transform(); t; t = t->parent())
    if (&t->gameObject() == &of) return true;
  return false;
}

GameObject* ObjectOf(Selectable* s) {
  auto* c = dynamic_cast<Component*>(s);
  return c ? &c->gameObject() : nullptr;
}

Selectable* SelectableOn(GameObject* obj) {
  if (!obj) return nullptr;
  for (auto* s : obj->GetComponents<Selectable>()) {
    auto* c = dynamic_cast<Component*>(s);
    if (c && c->enabled) return s;
  }
  return nullptr;
}

Vector2 DirectionOf(MoveDirection d) {
  switch (d) {
    case MoveDirection::Left:
      return {-1, 0};
    case MoveDirection::Right:
      return {1, 0};
    case MoveDirection::Up:
      return {0, 1};
    case MoveDirection::Down:
      return {0, -1};
  }
  return {};
}

Graphic* TopIn(const std::vector<UiGraphicItem>& items, Vector2 screen) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->blocksRaycasts || !it->graphic->raycastTarget) continue;
    // A panel faded out to nothing is not there for the pointer, whatever its flags say.
    if (it->alpha <= kInvisibleAlpha) continue;
    if (it->clip && !it->clip->Contains(screen)) continue;
    if (it->graphic->Raycast(screen)) return it->graphic;
  }
  return nullptr;
}

bool ReachableIn(const std::vector<UiGraphicItem>& items, const World& w, const GameObject& obj, Vector2 screen) {
  if (!obj.activeInHierarchy()) return false;
  if (screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(w.screenWidth) ||
      screen.y > static_cast<float>(w.screenHeight))
    return false;
  if (Graphic* top = TopIn(items, screen)) return IsSelfOrChild(top->gameObject(), obj);
  // Nothing there: only what the pointer never hits itself (the board's focus) counts as reached.
  for (auto* g : obj.GetComponents<Graphic>())
    if (g->enabled && g->raycastTarget) return false;
  return true;
}

// Shows a newly focused element that lies in a scroll view, scrolled out of sight.
void ScrollIntoView(GameObject& obj) {
  auto* rt = dynamic_cast<RectTransform*>(&obj.transform());
  if (!rt) return;
  for (Transform* t = obj.transform().parent(); t; t = t->parent())
    if (auto* scroll = t->gameObject().GetComponent<ScrollRect>()) {
      scroll->ScrollToShow(*rt);
      return;
    }
}
}  // namespace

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
  return TopIn(items, screen);
}

bool EventSystem::Reachable(World& w, const GameObject& obj, Vector2 screen) {
  std::vector<UiGraphicItem> items;
  CollectUiGraphics(w, items);
  return ReachableIn(items, w, obj, screen);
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

std::vector<Vector2> EventSystem::WorldPresses(World& w) {
  std::vector<Vector2> out;
  for (const InputEvent& e : w.input().events())
    if (e.kind == InputEvent::Kind::PointerDown && e.button == 0 && !e.claimed && !RaycastTop(w, e.position))
      out.push_back(e.position);
  return out;
}

void EventSystem::SetSelectedGameObject(GameObject* obj) {
  GameObject* old = selected_.get();
  if (old == obj) return;
  if (old) {
    if (auto* f = old->GetComponent<InputField>()) f->DeactivateInputField();
    history_.erase(std::remove(history_.begin(), history_.end(), Ref<GameObject>(old)), history_.end());
    history_.emplace_back(old);
    if (history_.size() > kHistory) history_.erase(history_.begin());
  }
  selected_ = obj;
  if (obj) {
    if (auto* f = obj->GetComponent<InputField>(); f && !f->isFocused()) f->ActivateInputField();
    if (focusVisible_) ScrollIntoView(*obj);
  }
  visibleFocus_ = focusVisible_ && Usable(obj) ? obj : nullptr;
}

// --- the pointer ----------------------------------------------------------------------------

Graphic* EventSystem::Hover(Vector2 pos, GameObject** handlerOut) {
  data_.delta = pos - lastPos_;
  data_.position = pos;
  lastPos_ = pos;
  World& w = world();
  lookFrame_ = w.time().frameCount;
  lookDrawnAt_ = w.drawnAtFrame();
  lookDrawn_ = w.drawnVersion();
  lookStructure_ = w.structureVersion();
  Graphic* top = RaycastTop(w, pos);
  over_ = top != nullptr;
  GameObject* handler = HandlerObject(top ? &top->gameObject() : nullptr);
  if (hovered_.get() != handler) {
    Send(hovered_.get(), [&](PointerHandler& h) { h.OnPointerExit(data_); });
    hovered_ = handler;
    Send(handler, [&](PointerHandler& h) { h.OnPointerEnter(data_); });
  }
  if (handlerOut) *handlerOut = handler;
  return top;
}

void EventSystem::PointerMove(Vector2 pos) {
  Hover(pos, nullptr);
  if (!held_ || !dragTarget_) return;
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

void EventSystem::PointerDown(Vector2 pos, size_t eventIndex) {
  GameObject* handler = nullptr;
  Graphic* top = Hover(pos, &handler);
  if (top) world().input().ClaimEvent(eventIndex);
  held_ = true;
  focusVisible_ = false;  // a tap puts the focus ring away
  data_.pressPosition = pos;
  data_.dragging = false;
  dragging_ = false;
  pressed_ = handler;
  // The object under the finger, not its handler: a drag goes to the nearest one that wants it.
  dragTarget_ = DragObject(top ? &top->gameObject() : nullptr);
  // A press elsewhere takes the focus away from the field being edited.
  GameObject* field = handler && handler->GetComponent<InputField>() ? handler : nullptr;
  SetSelectedGameObject(field);
  Send(handler, [&](PointerHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::PointerUp(Vector2 pos) {
  GameObject* handler = nullptr;
  Hover(pos, &handler);
  held_ = false;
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

bool EventSystem::SceneSteadySinceLastLook() {
  World& w = world();
  long frame = w.time().frameCount;
  // The last look was in the frame before, on the frame drawn just before it, and the frame
  // drawn since is the same; a world that does not draw every frame looks every frame.
  return lookFrame_ + 1 == frame && lookDrawnAt_ + 2 == frame && w.drawnAtFrame() + 1 == frame &&
         w.drawnVersion() == lookDrawn_ && w.structureVersion() == lookStructure_;
}

// --- the focus --------------------------------------------------------------------------------

Selectable* EventSystem::SelectedSelectable() const { return SelectableOn(selected_.get()); }

InputField* EventSystem::TypingField() const {
  GameObject* obj = selected_.get();
  auto* f = obj ? obj->GetComponent<InputField>() : nullptr;
  if (!f || !f->isFocused() || !obj->activeInHierarchy()) return nullptr;
  // A panel laid over the form (a waiting indicator) takes the keys away from it.
  if (!Reachable(world(), *obj, f->FocusRect().center())) return nullptr;
  return f;
}

bool EventSystem::SelectionUsable() const { return Usable(selected_.get()); }

bool EventSystem::Usable(GameObject* obj) const {
  Selectable* s = SelectableOn(obj);
  if (!obj || !s || !s->IsSelectable()) return false;
  World& w = const_cast<EventSystem*>(this)->world();
  // A field of a form stays usable while scrolled out of view, as long as the form itself is
  // not covered; anything else must be reachable itself.
  if (FocusChain* chain = FocusChain::Of(obj)) {
    auto* rt = dynamic_cast<RectTransform*>(&chain->transform());
    return !rt || Reachable(w, chain->gameObject(), rt->ScreenRect().center());
  }
  return Reachable(w, *obj, s->FocusRect().center());
}

Selectable* EventSystem::VisibleFocus() const {
  // As it stood when this frame's events were handled (a ring drawn from it costs no search).
  GameObject* obj = visibleFocus_.get();
  if (!focusVisible_ || !obj || obj != selected_.get()) return nullptr;
  return SelectedSelectable();
}

std::vector<Selectable*> EventSystem::FocusCandidates() const {
  std::vector<Selectable*> out;
  World& w = const_cast<EventSystem*>(this)->world();
  std::vector<UiGraphicItem> items;
  CollectUiGraphics(w, items);
  for (Selectable* s : w.FindObjectsOfType<Selectable>()) {
    auto* c = dynamic_cast<Component*>(s);
    if (!c || !c->isActiveAndEnabled() || !s->IsSelectable()) continue;
    Rect r = s->FocusRect();
    if (r.width <= 0 || r.height <= 0) continue;
    if (ReachableIn(items, w, c->gameObject(), r.center())) out.push_back(s);
  }
  return out;
}

GameObject* EventSystem::DefaultSelection() const {
  // Back to where the focus was on the screen now shown (the button that opened the panel
  // that closed); a form starts at its first field again.
  for (auto it = history_.rbegin(); it != history_.rend(); ++it)
    if (GameObject* obj = it->get(); obj && !FocusChain::Of(obj) && Usable(obj)) return obj;
  std::vector<Selectable*> all = FocusCandidates();
  // A form shows its first field first.
  for (Selectable* s : all)
    if (FocusChain* chain = FocusChain::Of(ObjectOf(s)))
      if (GameObject* first = chain->Step(nullptr, false)) return first;
  Selectable* best = nullptr;
  for (Selectable* s : all) {
    if (!best) {
      best = s;
      continue;
    }
    Rect a = s->FocusRect(), b = best->FocusRect();
    int pa = s->FocusPriority(), pb = best->FocusPriority();
    float areaA = a.width * a.height, areaB = b.width * b.height;
    bool better = pa != pb                       ? pa > pb
                  : std::fabs(areaA - areaB) > 1 ? areaA > areaB
                  : a.center().y != b.center().y ? a.center().y > b.center().y
                                                 : a.center().x < b.center().x;
    if (better) best = s;
  }
  return best ? ObjectOf(best) : nullptr;
}

void EventSystem::ShowFocus() {
  focusVisible_ = true;
  if (!SelectionUsable()) SetSelectedGameObject(DefaultSelection());
}

void EventSystem::ShowFocusOn(GameObject* obj) {
  focusVisible_ = true;
  SetSelectedGameObject(obj);
  visibleFocus_ = Usable(obj) ? obj : nullptr;
}

bool EventSystem::Navigate(MoveDirection dir) {
  if (!focusVisible_ || !SelectionUsable()) {
    // The first press only shows where the focus is.
    bool had = SelectionUsable();
    ShowFocus();
    if (!had) return selected_.get() != nullptr;
  }
  Selectable* from = SelectedSelectable();
  if (!from) return false;
  if (from->OnMove(dir)) return true;
  Rect r = from->FocusRect();
  Vector2 c = r.center(), d = DirectionOf(dir);
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* s : FocusCandidates()) {
    if (s == from) continue;
    Rect q = s->FocusRect();
    Vector2 v = q.center() - c;
    float along = v.x * d.x + v.y * d.y;
    if (along <= 1) continue;
    // Straight ahead beats a little nearer but off to the side.
    float side = std::fabs(v.x * d.y - v.y * d.x);
    float score = along + 2 * side;
    if (!best || score < bestScore) best = s, bestScore = score;
  }
  if (!best) return false;
  SetSelectedGameObject(ObjectOf(best));
  return true;
}

void EventSystem::Tab(bool backwards) {
  focusVisible_ = true;
  GameObject* from = SelectionUsable() ? selected_.get() : nullptr;
  if (FocusChain* chain = FocusChain::Of(from)) {
    if (GameObject* next = chain->Step(from, backwards)) SetSelectedGameObject(next);
    return;
  }
  // Without a chain: the reachable controls in reading order, top row first.
  std::vector<Selectable*> all = FocusCandidates();
  if (all.empty()) return;
  if (!from) {
    SetSelectedGameObject(DefaultSelection());
    return;
  }
  std::stable_sort(all.begin(), all.end(), [](Selectable* a, Selectable* b) {
    Rect ra = a->FocusRect(), rb = b->FocusRect();
    float tolerance = std::min(ra.height, rb.height) / 2;
    if (std::fabs(ra.center().y - rb.center().y) > tolerance) return ra.center().y > rb.center().y;
    return ra.center().x < rb.center().x;
  });
  auto at = std::find_if(all.begin(), all.end(), [&](Selectable* s) { return ObjectOf(s) == from; });
  int n = static_cast<int>(all.size());
  int i = at == all.end() ? (backwards ? 0 : -1) : static_cast<int>(at - all.begin());
  int next = ((i + (backwards ? -1 : 1)) % n + n) % n;
  SetSelectedGameObject(ObjectOf(all[static_cast<size_t>(next)]));
}

bool EventSystem::Back() {
  World& w = world();
  std::vector<UiGraphicItem> items;
  CollectUiGraphics(w, items);
  std::map<const GameObject*, size_t> drawnAt;
  for (size_t i = 0; i < items.size(); ++i) drawnAt[&items[i].graphic->gameObject()] = i;
  Button* best = nullptr;
  size_t bestAt = 0;
  for (Button* b : w.FindObjectsOfType<Button>()) {
    if (!b->answersBack || !b->IsSelectable()) continue;
    Rect r = b->FocusRect();
    if (!ReachableIn(items, w, b->gameObject(), r.center())) continue;
    auto it = drawnAt.find(&b->gameObject());
    size_t at = it == drawnAt.end() ? 0 : it->second;
    if (!best || at > bestAt) best = b, bestAt = at;
  }
  if (!best) return false;
  best->Press();
  return true;
}

void EventSystem::Submit(bool fromPad) {
  if (!focusVisible_ || !SelectionUsable()) {
    ShowFocus();  // the first press shows where the focus is
    return;
  }
  GameObject* obj = selected_.get();
  if (auto* f = obj->GetComponent<InputField>()) {
    f->ActivateInputField();
    // A pad has no keys to type with: its keyboard comes up on the screen.
    if (fromPad && !f->readOnly)
      if (OnScreenKeyboard* osk = OnScreenKeyboard::In(world())) osk->Open(*f);
    return;
  }
  if (Selectable* s = SelectedSelectable()) s->OnSubmit();
}

void EventSystem::SubmitField(InputField& field) {
  FocusChain* chain = FocusChain::Of(&field.gameObject());
  if (!chain) {
    field.ProcessKey(Key::Return, false, false);
    return;
  }
  if (chain->IsLastField(&field.gameObject()) || (chain->canSubmit && chain->canSubmit())) {
    field.onSubmit.Invoke(field.text());
    if (chain->onSubmit) chain->onSubmit();
    return;
  }
  if (GameObject* next = chain->Step(&field.gameObject(), false)) SetSelectedGameObject(next);
}

void EventSystem::KeyDown(const InputEvent& e) {
  InputField* field = TypingField();
  switch (e.key) {
    case Key::Tab:
      Tab(e.shift);
      return;
    case Key::Escape:
    case Key::AcBack:
      if (!Back() && field) field->ProcessKey(Key::Escape, false, false);
      return;
    case Key::Return:
      if (field)
        SubmitField(*field);
      else
        Submit();
      return;
    case Key::UpArrow:
      Navigate(MoveDirection::Up);
      return;
    case Key::DownArrow:
      Navigate(MoveDirection::Down);
      return;
    default:
      break;
  }
  if (field) {
    field->OnKeyDown(e.key, e.shift, e.ctrl);
    return;
  }
  // The keys of a text field are taken by a field that is not reachable (covered) too.
  GameObject* obj = selected_.get();
  if (obj && obj->GetComponent<InputField>() && obj->GetComponent<InputField>()->isFocused()) return;
  if (e.key == Key::LeftArrow)
    Navigate(MoveDirection::Left);
  else if (e.key == Key::RightArrow)
    Navigate(MoveDirection::Right);
  else if (e.key == Key::Space)
    Submit();
}

void EventSystem::PadDown(const InputEvent& e) {
  switch (e.pad) {
    case PadButton::DpadUp:
      Navigate(MoveDirection::Up);
      break;
    case PadButton::DpadDown:
      Navigate(MoveDirection::Down);
      break;
    case PadButton::DpadLeft:
      Navigate(MoveDirection::Left);
      break;
    case PadButton::DpadRight:
      Navigate(MoveDirection::Right);
      break;
    case PadButton::A:
      Submit(true);
      break;
    case PadButton::B:
      Back();
      break;
    default:
      break;
  }
}

void EventSystem::Update() {
  World& w = world();
  InputState& in = w.input();
  if (GameObject* sel = selected_.get(); sel && !sel->activeInHierarchy()) SetSelectedGameObject(nullptr);
  // The events of this frame, each where and when it happened. Handlers may change the screen
  // (and feed nothing), so the list is read by index.
  bool pointerMoved = false;
  for (size_t i = 0; i < in.events().size(); ++i) {
    const InputEvent e = in.events()[i];
    switch (e.kind) {
      case InputEvent::Kind::PointerMove:
        PointerMove(e.position);
        pointerMoved = true;
        break;
      case InputEvent::Kind::PointerDown:
        if (e.button == 0) PointerDown(e.position, i);
        pointerMoved = true;
        break;
      case InputEvent::Kind::PointerUp:
        if (e.button == 0) PointerUp(e.position);
        pointerMoved = true;
        break;
      case InputEvent::Kind::KeyDown:
        KeyDown(e);
        break;
      case InputEvent::Kind::Text:
        if (InputField* f = TypingField()) f->ProcessTyped(e.text);
        break;
      case InputEvent::Kind::PadDown:
        PadDown(e);
        break;
      case InputEvent::Kind::KeyUp:
      case InputEvent::Kind::PadUp:
        break;
    }
  }
  // What lies under a still pointer can change (a panel opens under it): it looks again then.
  if (!pointerMoved) {
    if (SceneSteadySinceLastLook()) {
      lookFrame_ = w.time().frameCount;
      lookDrawnAt_ = w.drawnAtFrame();
    } else {
      Vector3 mp = in.mousePosition();
      Hover({mp.x, mp.y}, nullptr);
    }
  }
  // The focused element went away (its panel closed): the focus moves to the screen now shown.
  bool usable = focusVisible_ && SelectionUsable();
  if (focusVisible_ && !usable)
    if (GameObject* next = DefaultSelection()) SetSelectedGameObject(next), usable = SelectionUsable();
  visibleFocus_ = usable ? selected_.get() : nullptr;
  GameObject* sel = selected_.get();
  auto* f = sel ? sel->GetComponent<InputField>() : nullptr;
  in.SetTextFocus(f && f->isFocused() && sel->activeInHierarchy());
}

}  // namespace Engine
