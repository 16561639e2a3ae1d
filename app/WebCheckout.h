#pragma once
// Where the web checkout's web view window goes on the desktop: over the panel's page area of
// the game window. The panel itself is the scene's (scenes/WebCheckoutCanvas.h).

#include "platform/webview/WebView.h"

namespace Engine::Sdl {
class SdlApp;
}

namespace Korvane::App {

// Maps the game window's pixels to the desktop through the window's place and scale.
// Returns the placement it replaced.
Platform::WebViewService::Placement PlaceWebViewsOver(Engine::Sdl::SdlApp& app);

}  // namespace Korvane::App
