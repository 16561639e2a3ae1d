#include "app/WebCheckout.h"

#include "engine/sdl/SdlApp.h"
#include "pay/WebViewCanvas.h"
#include "platform/webview/WebView.h"

// Last: on X it brings Xlib's macros along.
#include <SDL_syswm.h>

namespace Korvane::App {

using namespace Engine;

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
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
#endif

}  // namespace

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
    // Elsewhere (Wayland, an SDL built without X) it is a window of its own laid over ours.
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
