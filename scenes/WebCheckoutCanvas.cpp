#include "scenes/WebCheckoutCanvas.h"

#include <algorithm>

#include "engine/render/PixelCanvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "pay/WebViewCanvas.h"
#include "scenes/LayoutBuilder.h"
#include "scenes/UiBuilder.h"
#include "ui/ImageSpiner.h"
#include "ui/UIPanel.h"

namespace Korvane::App {

using namespace Engine;

namespace {

// The header's back arrow: a white chevron and shaft with the soft shadow of the game's icons.
SpritePtr BackArrow() {
  static SpritePtr sprite = [] {
    auto s = std::make_shared<Sprite>();
    s->name = "icon_back";
    s->texture = PixelCanvas::PaintLater(s->name, 80, 80, [](PixelCanvas& cv) {
      auto arrow = [](Vector2 p) {
        return std::min({PixelCanvas::Segment(p, {22, 40}, {44, 18}, 6), PixelCanvas::Segment(p, {22, 40}, {44, 62}, 6),
                         PixelCanvas::Segment(p, {24, 40}, {62, 40}, 6)});
      };
      cv.Fill([&](Vector2 p) { return arrow({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
      cv.Fill(arrow, Color::white());
    });
    s->rect = {0, 0, 80, 80};
    s->pixelsPerUnit = 100;
    return s;
  }();
  return sprite;
}

// What the layout file cannot say: the arrow's picture and the turning of the loading spinner.
void FinishLayout(Transform& root) {
  if (Transform* icon = root.Find("MobilePlatform/Toolbar/BackArrow/Icon")) {
    Image* image = icon->gameObject().GetComponent<Image>();
    if (!image) image = &icon->gameObject().AddComponent<Image>();
    image->sprite = BackArrow();
    image->raycastTarget = false;
  }
  if (Transform* spinner = root.Find("MobilePlatform/WebRect/Spinner")) {
    if (auto* image = spinner->gameObject().GetComponent<Image>()) image->raycastTarget = false;
    spinner->gameObject().AddComponent<Utils::ImageSpiner>();
  }
}

}  // namespace

NetWorkPayC::WebViewCanvas& BuildWebViewCanvas(World& w) {
  World::BuildScope scope(w);
  GameObject& canvas = Ui::MakeCanvas(w, "WebViewCanvasRoot", 80);
  GameObject* root = Layout::Build(canvas.transform(), "Layouts/WebViewCanvas");
  if (!root) {
    // Without its layout the checkout still opens its pages, just without a toolbar.
    RectTransform& rect = Ui::MakeRect(canvas.transform(), "WebViewCanvas", {0.5f, 0.5f}, {0, 0}, {0, 0});
    rect.Stretch();
    root = &rect.gameObject();
    root->AddComponent<CanvasGroup>();
  }
  FinishLayout(root->transform());
  root->AddComponent<Utils::UIPanel>();
  return root->AddComponent<NetWorkPayC::WebViewCanvas>();
}

}  // namespace Korvane::App
