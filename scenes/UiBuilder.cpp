/*
 * Builds UI objects in layers: MakeRect creates a child object with a placed RectTransform,
 * MakeImage and MakeText add a graphic to such a rect, and MakeButton puts a Button and an
 * optional label on an image. The child helpers take the world from their parent, so only
 * MakeCanvas is handed one. The returned references let callers adjust a widget after it is built.
 */
#include "scenes/UiBuilder.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/ScreenBuilders.h"

namespace Korvane::App::Ui {

using namespace Engine;

GameObject& MakeCanvas(World& w, const std::string& name, int sortingOrder) {
  GameObject& g = w.CreateGameObject(name);
  g.AddComponent<RectTransform>();
  auto& c = g.AddComponent<Canvas>();
  c.sortingOrder = sortingOrder;
  Managers::ScreenBuilders::FitPortrait(c);
  g.AddComponent<CanvasGroup>();
  return g;
}

RectTransform& MakeRect(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
  GameObject& g = parent.gameObject().world().CreateGameObject(name, &parent);
  auto& rt = g.AddComponent<RectTransform>();
  rt.Place(anchor, pos, size);
  return rt;
}

Image& MakeImage(Transform& parent, const std::string& name, SpritePtr sprite, Vector2 anchor, Vector2 pos, Vector2 size,
                 Color color) {
  RectTransform& rt = MakeRect(parent, name, anchor, pos, size);
  auto& img = rt.gameObject().AddComponent<Image>();
  img.sprite = std::move(sprite);
  img.color = color;
  // Tests img.sprite because the parameter was moved from above; a null sprite or one without a
  // left border keeps the Image's default type.
  if (img.sprite && img.sprite->borderLeft > 0) img.type = Image::Type::Sliced;
  return img;
}

Text& MakeText(Transform& parent, const std::string& name, const std::string& text, int fontSize, Vector2 anchor,
               Vector2 pos, Vector2 size, bool bold, Color color) {
  RectTransform& rt = MakeRect(parent, name, anchor, pos, size);
  auto& t = rt.gameObject().AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.bold = bold;
  t.color = color;
  t.shadowColor = Color(0.05f, 0.02f, 0.2f, 0.45f);
  return t;
}

Button& MakeButton(Transform& parent, const std::string& name, SpritePtr sprite, const std::string& label, Vector2 anchor,
                   Vector2 pos, Vector2 size, int fontSize) {
  Image& img = MakeImage(parent, name, std::move(sprite), anchor, pos, size);
  auto& b = img.gameObject().AddComponent<Button>();
  b.targetGraphic = img;
  // An empty label creates no "Text" child at all.
  if (!label.empty()) {
    Text& t = MakeText(img.transform(), "Text", label, fontSize, {0.5f, 0.5f}, {0, 4}, size);
    t.rectTransform()->Stretch();
    // Set again after Stretch, so the 4-unit lift holds whatever offset Stretch leaves.
    t.rectTransform()->anchoredPosition = {0, 4};
  }
  return b;
}

}  // namespace Korvane::App::Ui
