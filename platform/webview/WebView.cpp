#include "platform/webview/WebView.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include "platform/webview/FrameWebView.h"
#else
#include "platform/webview/HelperWebView.h"
#endif

namespace Platform {

namespace {

WebViewService::Factory& CurrentFactory() {
  static WebViewService::Factory factory;
  return factory;
}

WebViewService::Placement& CurrentPlacement() {
  static WebViewService::Placement placement;
  return placement;
}

}  // namespace

std::shared_ptr<WebView> WebViewService::Create(const WebViewOptions& options, std::string& whyNot) {
  if (const Factory& f = CurrentFactory()) return f(options, whyNot);
#ifdef __EMSCRIPTEN__
  return std::make_shared<FrameWebView>(options);  // a frame in the page; no helper process
#else
  // The game does not wait for the helper: its page area shows that the checkout is opening.
  return HelperWebView::Begin(HelperWebView::DefaultHelperPath(), options, whyNot);
#endif
}

WebViewService::Factory WebViewService::SetFactory(Factory factory) {
  return std::exchange(CurrentFactory(), std::move(factory));
}

WebViewService::Placement WebViewService::SetPlacement(Placement placement) {
  return std::exchange(CurrentPlacement(), std::move(placement));
}

// Without a placement nobody knows where the game window is: keep the size, let the window
// manager choose the place.
WebViewPlace WebViewService::Place(const WebViewRect& inGameWindow) {
  if (const Placement& p = CurrentPlacement()) return p(inGameWindow);
  return {{-1, -1, inGameWindow.width, inGameWindow.height}, 0};
}

}  // namespace Platform
