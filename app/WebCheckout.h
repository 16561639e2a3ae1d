#pragma once
// The web checkout's panel as the scene lays it out, and where its web view window goes on
// the desktop (over the panel's page area of the game window).

#include "platform/webview/WebView.h"

namespace Engine {
class World;
namespace Sdl {
class SdlApp;
}
}  // namespace Engine

namespace NetWorkPayC {
class WebViewCanvas;
}

namespace Korvane::App {

// "WebViewCanvas" with its device view ("MobilePlatform": toolbar, "WebRect") and the desktop
// development view ("Editor"), on a canvas of its own above the screens.
NetWorkPayC::WebViewCanvas& BuildWebViewCanvas(Engine::World& world);

// Maps the game window's pixels to the desktop through the window's place and scale.
// Returns the placement it replaced.
Platform::WebViewService::Placement PlaceWebViewsOver(Engine::Sdl::SdlApp& app);

}  // namespace Korvane::App
