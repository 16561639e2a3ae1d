#pragma once
// The web checkout's panel as the scene lays it out: the same on the desktop and in the browser.
// Where its page is shown is each target's own (app/WebCheckout.h for the desktop window).

namespace Engine {
class World;
}

namespace NetWorkPayC {
class WebViewCanvas;
}

namespace Korvane::App {

// "WebViewCanvas" with its device view ("MobilePlatform": toolbar, "WebRect") and the desktop
// development view ("Editor"), on a canvas of its own above the screens.
NetWorkPayC::WebViewCanvas& BuildWebViewCanvas(Engine::World& world);

}  // namespace Korvane::App
