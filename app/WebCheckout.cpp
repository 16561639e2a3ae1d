#include "app/WebCheckout.h"

#include "app/LayoutBuilder.h"
#include "app/UiBuilder.h"
#include "engine/render/PixelCanvas.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "pay/WebViewCanvas.h"
#include "platform/webview/WebView.h"
#include "ui/ImageSpiner.h"
#include "ui/UIPanel.h"

// Last: on X it brings Xlib's macros along.
#include <SDL_syswm.h>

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

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The embedded page takes the keyboard when it is clicked (no window manager gives it one
// inside our window); a click anywhere else in the game window takes it back. Clicks in the page
// never reach us, so any click we see is one outside it.
int TakeBackKeyboard(void*, SDL_Event* event) {
  if (event->type != SDL_MOUSEBUTTONDOWN) return 0;
  auto canvas = NetWorkPayC::WebViewCanvas::Instance;
  if (!canvas || !canvas->webView) return 0;
  if (SDL_Window* window = SDL_GetWindowFromID(event->button.windowID)) SDL_SetWindowInputFocus(window);
  return 0;
}

}  // namespace
#endif

Platform::WebViewService::Placement PlaceWebViewsOver(Sdl::SdlApp& app) {
  return Platform::WebViewService::SetPlacement([&app](const Platform::WebViewRect& r) -> Platform::WebViewPlace {
    SDL_Window* window = app.window();
    if (!window) return {{-1, -1, r.width, r.height}, 0};
    int x = 0, y = 0, w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetRendererOutputSize(app.renderer(), &pw, &ph);
    // Renderer pixels to window points (they differ on high-density screens).
    float sx = pw > 0 ? static_cast<float>(w) / static_cast<float>(pw) : 1;
    float sy = ph > 0 ? static_cast<float>(h) / static_cast<float>(ph) : 1;
    Platform::WebViewRect inWindow{
        static_cast<int>(static_cast<float>(r.x) * sx), static_cast<int>(static_cast<float>(r.y) * sy),
        static_cast<int>(static_cast<float>(r.width) * sx), static_cast<int>(static_cast<float>(r.height) * sy)};
    // On X the view goes inside our window: no frame of its own, and it moves with the game.
    // Elsewhere (Wayland) it is a window of its own laid over ours.
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
      static bool watching = false;
      if (!watching) SDL_AddEventWatch(TakeBackKeyboard, nullptr);
      watching = true;
      return {inWindow, static_cast<unsigned long>(info.info.x11.window)};
    }
#endif
    return {{x + inWindow.x, y + inWindow.y, inWindow.width, inWindow.height}, 0};
  });
}

}  // namespace Korvane::App
