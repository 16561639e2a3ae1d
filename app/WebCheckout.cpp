/*
 * Builds the checkout's panel on its own canvas and converts web view rectangles from renderer
 * pixels to desktop coordinates. The panel comes from a layout resource, or from a bare stretched
 * rectangle when that cannot be built; either root then gets the same two components. The
 * placement callback reads the window's position and sizes at each call, so it follows a moved or
 * resized window.
 */
#include "app/WebCheckout.h"

#include "app/LayoutBuilder.h"
#include "app/UiBuilder.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/CanvasGroup.h"
#include "pay/WebViewCanvas.h"
#include "platform/webview/WebView.h"
#include "ui/UIPanel.h"

namespace Korvane::App {

using namespace Engine;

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
  root->AddComponent<Utils::UIPanel>();
  return root->AddComponent<NetWorkPayC::WebViewCanvas>();
}

Platform::WebViewService::Placement PlaceWebViewsOver(Sdl::SdlApp& app) {
  // The callback keeps a reference to app, so app must outlive its use as the placement.
  return Platform::WebViewService::SetPlacement([&app](const Platform::WebViewRect& r) -> Platform::WebViewRect {
    SDL_Window* window = app.window();
    if (!window) return {-1, -1, r.width, r.height};
    int x = 0, y = 0, w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetRendererOutputSize(app.renderer(), &pw, &ph);
    // Renderer pixels to window points (they differ on high-density screens).
    float sx = pw > 0 ? static_cast<float>(w) / static_cast<float>(pw) : 1;
    float sy = ph > 0 ? static_cast<float>(h) / static_cast<float>(ph) : 1;
    // With an 800-point window at x 100 and 1600 output pixels, sx is 0.5, so r.x 200 lands at
    // 200.
    return {x + static_cast<int>(static_cast<float>(r.x) * sx), y + static_cast<int>(static_cast<float>(r.y) * sy),
            static_cast<int>(static_cast<float>(r.width) * sx), static_cast<int>(static_cast<float>(r.height) * sy)};
  });
}

}  // namespace Korvane::App
