#pragma once
// A tappable control: raises onClick when a press is released over it while it is
// interactable (its own flag and every canvas group above). Tints its target graphic by state.
// The keyboard and a pad press it too, when it has the focus (Return, Space, a pad's A); a
// button that answers the back key is pressed by Escape, a phone's back button or a pad's B
// while it is the top-most such button the pointer could reach.

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"

namespace Engine {

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float fadeDuration = 0.1f;  // unscaled seconds
};

class Button : public Component, public PointerHandler, public Selectable {
 public:
  bool interactable = true;
  // The back key presses it (a panel's close button, a screen's way back).
  bool answersBack = false;
  Ref<Graphic> targetGraphic;  // taken from the button's own object when not set
  ColorBlock colors;
  // Shown by the target image, untinted, while the button's own interactable flag is off, in
  // place of its picture and colour: one look for every control that cannot act now. None
  // keeps the picture, tinted disabledColor.
  SpritePtr disabledSprite;
  Event<> onClick;

  bool IsInteractable() const;
  bool pressed() const { return pressed_; }
  bool hovered() const { return hovered_; }
  // The tint the target graphic is heading for in the current state.
  Color targetTint() const;

  void Awake() override;
  void Update() override;
  void OnPointerEnter(const PointerEventData&) override { hovered_ = true; }
  void OnPointerExit(const PointerEventData&) override { hovered_ = false; }
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  void OnPointerClick(const PointerEventData&) override;
  bool IsSelectable() const override { return IsInteractable() && isActiveAndEnabled(); }
  Rect FocusRect() const override;
  void OnSubmit() override;
  // As a click: onClick when interactable.
  void Press();

 private:
  bool pressed_ = false;
  bool hovered_ = false;
  bool swapped_ = false;
  SpritePtr savedSprite_;
  Color savedColor_;
};

}  // namespace Engine
