#include "app/WebCheckout.h"

#include "app/GameArt.h"
#include "app/UiBuilder.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "pay/WebViewCanvas.h"
#include "platform/webview/WebView.h"
#include "ui/UIPanel.h"

namespace Korvane::App {

using namespace Engine;

namespace {

constexpr Color kInk{0.16f, 0.17f, 0.36f, 1};
constexpr float kToolbarHeight = 84;
constexpr float kDescHeight = 64;  // the developer toolbar's description, under the toolbar

InputField& MakeField(Transform& parent, const std::string& name, const std::string& hint, Vector2 pos, Vector2 size) {
  const GameArt& art = GameArt::Get();
  Image& back = Ui::MakeImage(parent, name, art.barBack, {0.5f, 1}, pos, size);
  auto& field = back.gameObject().AddComponent<InputField>();
  Vector2 inner{size.x - 16, size.y - 8};
  Text& text = Ui::MakeText(back.transform(), "Text", "", 18, {0.5f, 0.5f}, {0, 0}, inner, false);
  text.alignment = TextAnchor::UpperLeft;
  Text& placeholder = Ui::MakeText(back.transform(), "Placeholder", hint, 18, {0.5f, 0.5f}, {0, 0}, inner, false,
                                   Color(1, 1, 1, 0.45f));
  placeholder.alignment = TextAnchor::UpperLeft;
  field.textComponent = text;
  field.placeholder = placeholder;
  return field;
}

void MakeLabel(Transform& parent, const std::string& text, Vector2 pos) {
  Text& t = Ui::MakeText(parent, text + "Label", text, 18, {0.5f, 1}, pos, {480, 26}, true, kInk);
  t.alignment = TextAnchor::MiddleLeft;
  t.shadowColor = Color::clear();
}

// What a player sees: a toolbar with Close over the page's place. The web view itself is a
// window of its own, laid over "WebRect".
void BuildDeviceView(Transform& root) {
  const GameArt& art = GameArt::Get();
  RectTransform& device = Ui::MakeRect(root, "MobilePlatform", {0.5f, 0.5f}, {0, 0}, {0, 0});
  device.Stretch();
  Transform& d = device;

  // Top-anchored parts are placed by their top edge.
  Image& bar = Ui::MakeImage(d, "Toolbar", art.panel, {0.5f, 1}, {0, 0}, {540, kToolbarHeight});
  Transform& t = bar.transform();
  Ui::MakeButton(t, "Back", art.buttonBlue, "Back", {0, 0.5f}, {54, 0}, {88, 56}, 20);
  MakeField(t, "InputField", "https://", {-12, -18}, {250, 48});
  Ui::MakeButton(t, "Go", art.buttonBlue, "Go", {1, 0.5f}, {-146, 0}, {76, 56}, 20);
  Ui::MakeButton(t, "Close", art.buttonRed, "Close", {1, 0.5f}, {-54, 0}, {88, 56}, 20);
  RectTransform& scroll = Ui::MakeRect(t, "DescScrollView", {0.5f, 0}, {0, -kDescHeight}, {540, kDescHeight});
  RectTransform& viewport = Ui::MakeRect(scroll, "Viewport", {0.5f, 0.5f}, {0, 0}, {540, kDescHeight});
  Text& desc = Ui::MakeText(viewport, "Content", "", 15, {0.5f, 0.5f}, {0, 0}, {520, kDescHeight - 4}, false);
  desc.alignment = TextAnchor::UpperLeft;

  const float pageHeight = 960 - kToolbarHeight;
  Image& page = Ui::MakeImage(d, "WebRect", art.white, {0.5f, 1}, {0, -kToolbarHeight}, {540, pageHeight},
                              Color(0.96f, 0.97f, 1, 1));
  Text& notice = Ui::MakeText(page.transform(), "Text", "", 24, {0.5f, 0.5f}, {0, 0}, {460, 200}, true, kInk);
  notice.shadowColor = Color::clear();
  // Where the page goes while the developer toolbar's description shows.
  Ui::MakeRect(d, "DevpWebRect", {0.5f, 1}, {0, -kToolbarHeight - kDescHeight}, {540, pageHeight - kDescHeight});
}

// The desktop development view: the order's fields, its scripts, and a hand-made commit.
void BuildEditorView(Transform& root) {
  const GameArt& art = GameArt::Get();
  Image& editor = Ui::MakeImage(root, "Editor", art.panel, {0.5f, 0.5f}, {0, 0}, {520, 900});
  Transform& e = editor.transform();
  Text& title = Ui::MakeText(e, "Title", "Web checkout", 28, {0.5f, 1}, {0, -36}, {480, 40}, true, kInk);
  title.shadowColor = Color::clear();
  float y = -80;
  for (const char* name : {"order_id", "end_url", "url_params"}) {
    MakeLabel(e, name, {0, y});
    MakeField(e, name, name, {0, y - 40}, {480, 48});
    y -= 96;
  }
  MakeLabel(e, "js", {0, y});
  InputField& js = MakeField(e, "js", "scripts", {0, y - 40}, {480, 300});
  js.readOnly = true;
  Ui::MakeButton(js.transform(), "Copy", art.buttonBlue, "Copy", {1, 0}, {0, -56}, {100, 48}, 18);
  Ui::MakeButton(e, "Commit", art.buttonGreen, "Commit", {0.5f, 0}, {-110, 56}, {180, 64}, 24);
  Ui::MakeButton(e, "Close", art.buttonRed, "Close", {0.5f, 0}, {110, 56}, {180, 64}, 24);
}

}  // namespace

NetWorkPayC::WebViewCanvas& BuildWebViewCanvas(World& w) {
  World::BuildScope scope(w);
  GameObject& canvas = Ui::MakeCanvas(w, "WebViewCanvasRoot", 80);
  Image& dim = Ui::MakeImage(canvas.transform(), "WebViewCanvas", GameArt::Get().white, {0.5f, 0.5f}, {0, 0}, {0, 0},
                             Color(0.04f, 0.05f, 0.12f, 0.88f));
  dim.rectTransform()->Stretch();  // blocks the game's taps while a checkout is open
  GameObject& root = dim.gameObject();
  root.AddComponent<CanvasGroup>();
  BuildDeviceView(root.transform());
  BuildEditorView(root.transform());
  root.AddComponent<Utils::UIPanel>();
  return root.AddComponent<NetWorkPayC::WebViewCanvas>();
}

Platform::WebViewService::Placement PlaceWebViewsOver(Sdl::SdlApp& app) {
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
    return {x + static_cast<int>(static_cast<float>(r.x) * sx), y + static_cast<int>(static_cast<float>(r.y) * sy),
            static_cast<int>(static_cast<float>(r.width) * sx), static_cast<int>(static_cast<float>(r.height) * sy)};
  });
}

}  // namespace Korvane::App
