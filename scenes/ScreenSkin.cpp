#include "scenes/ScreenSkin.h"

#include <string>

#include "art/GameArt.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/managers/GameManager.h"
#include "scenes/UiBuilder.h"
#include "ui/HomeView.h"
#include "ui/PanelStack.h"
#include "ui/UIBoosterButton.h"
#include "ui/UIManager.h"
#include "ui/UIPanel.h"
#include "ui/WinView.h"

namespace Korvane::App {

using namespace Engine;
using Palette = GameArt::Palette;

namespace {

template <class T>
T* At(World& w, const std::string& path) {
  GameObject* obj = w.FindIncludingInactive(path);
  return obj ? obj->GetComponent<T>() : nullptr;
}

RectTransform* RectAt(World& w, const std::string& path) {
  GameObject* obj = w.FindIncludingInactive(path);
  return obj ? dynamic_cast<RectTransform*>(&obj->transform()) : nullptr;
}

// `keepColor`: the screen tints this image itself (the toast strip takes its message's colour).
void Face(World& w, const std::string& path, SpritePtr sprite, bool sliced = true, bool keepColor = false) {
  if (Image* img = At<Image>(w, path)) {
    img->sprite = std::move(sprite);
    img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    if (!keepColor) img->color = Color::white();
  }
}

// A face painted for the button's own size, drawn in one piece (it may be scaled).
void SolidFace(World& w, const std::string& path, Color base) {
  if (RectTransform* rt = RectAt(w, path)) Face(w, path, GameArt::ButtonFace(base, rt->size()), false);
}

// An icon over a button face; the button's own caption goes.
Image* Icon(World& w, const std::string& button, const std::string& caption, SpritePtr icon, float size,
            Vector2 offset = {0, 4}) {
  GameObject* obj = w.FindIncludingInactive(button);
  if (!obj) return nullptr;
  if (Text* t = At<Text>(w, button + "/" + caption)) t->text.clear();
  Image& img = Ui::MakeImage(obj->transform(), "Icon", std::move(icon), {0.5f, 0.5f}, offset, {size, size});
  img.raycastTarget = false;
  img.transform().SetSiblingIndex(0);  // under the badges
  return &img;
}

// A picture that takes no taps.
Image& Deco(Transform& parent, const std::string& name, SpritePtr sprite, Vector2 anchor, Vector2 pos, Vector2 size) {
  Image& img = Ui::MakeImage(parent, name, std::move(sprite), anchor, pos, size);
  img.raycastTarget = false;
  return img;
}

void Place(World& w, const std::string& path, Vector2 anchor, Vector2 pos, Vector2 size) {
  if (RectTransform* rt = RectAt(w, path)) rt->Place(anchor, pos, size);
}

void Restyle(World& w, const std::string& path, int fontSize, Color color, Color shadow = Color(0, 0, 0, 0.35f)) {
  if (Text* t = At<Text>(w, path)) {
    t->fontSize = fontSize;
    t->color = color;
    t->shadowColor = shadow;
  }
}

// Home: cubes tipped out above the title; play (with the level it starts), then settings and
// shop alike; in the bottom third a shelf of sorted tubes, the game at a glance.
void DressHome(World& w, const std::string& home) {
  const GameArt& art = GameArt::Get();
  GameObject* view = w.FindIncludingInactive(home);
  if (!view) return;
  const int kinds[] = {1, 3, 5, 7, 8};
  const float tilt[] = {-12, 6, -4, 10, -8};
  for (int i = 0; i < 5; ++i) {
    Image& cube = Deco(view->transform(), "LogoCube" + std::to_string(i), art.Cube(kinds[i]), {0.5f, 0.5f},
                       {(static_cast<float>(i) - 2) * 80, 290.0f + (i % 2 ? 10.0f : -4.0f)}, {76, 76});
    cube.transform().SetLocalEulerAngles({0, 0, tilt[i]});
  }
  Place(w, home + "/title", {0.5f, 0.5f}, {0, 160}, {500, 150});

  Place(w, home + "/normalModeButton", {0.5f, 0.5f}, {0, 8}, {300, 112});
  SolidFace(w, home + "/normalModeButton", Palette::green);
  Place(w, home + "/normalModeButton/normalModeText", {0.5f, 0.5f}, {0, 16}, {280, 56});
  Restyle(w, home + "/normalModeButton/normalModeText", 44, Color::white(), Color(0.05f, 0.25f, 0.1f, 0.6f));
  Place(w, home + "/normalModeButton/playLevelText", {0.5f, 0.5f}, {0, -24}, {280, 28});
  Restyle(w, home + "/normalModeButton/playLevelText", 21, Color(1, 1, 1, 0.92f), Color(0.05f, 0.25f, 0.1f, 0.6f));

  // Settings and shop: one style, an icon each and a label under it.
  struct Small {
    const char* name;
    const char* caption;
    SpritePtr icon;
    const char* label;
    float x;
  };
  for (const Small& b : {Small{"settingButton", "settingButtonText", art.iconSettings, "SETTINGS", -84},
                         Small{"shopButton", "shopButtonText", art.iconShop, "SHOP", 84}}) {
    std::string path = home + "/" + b.name;
    Place(w, path, {0.5f, 0.5f}, {b.x, -128}, {104, 92});
    SolidFace(w, path, Palette::blue);
    Icon(w, path, b.caption, b.icon, 50, {0, 5});
    Ui::MakeText(view->transform(), std::string(b.name) + "Label", b.label, 18, {0.5f, 0.5f}, {b.x, -192},
                 {160, 26});
  }

  // The shelf: four sorted tubes and one still being sorted.
  RectTransform& shelf = Ui::MakeRect(view->transform(), "shelf", {0.5f, 0}, {0, 30}, {460, 230});
  shelf.transform().SetSiblingIndex(0);
  Deco(shelf.transform(), "ledge", art.shelf, {0.5f, 0}, {0, 0}, {470, 34});
  const int columns[5][4] = {{5, 5, 5, 5}, {1, 1, 1, 1}, {7, 3, 3, 3}, {8, 8, 8, 8}, {3, 7, 7, 0}};
  // In the board's proportions: a cell is 0.85 of the glass's width, a cube 0.77 of it.
  constexpr float tw = 54, cell = tw * 0.846f, cube = tw * 0.77f, th = cell * 4 + tw * 0.51f;
  for (int t = 0; t < 5; ++t) {
    float x = (static_cast<float>(t) - 2) * 88;
    RectTransform& tube = Ui::MakeRect(shelf.transform(), "tube" + std::to_string(t), {0.5f, 0}, {x, 14}, {tw, th});
    Deco(tube.transform(), "back", art.tubeBack, {0.5f, 0}, {0, 0}, {tw, th});
    for (int k = 0; k < 4; ++k)
      if (columns[t][k])
        Deco(tube.transform(), "cube" + std::to_string(k), art.Cube(columns[t][k]), {0.5f, 0},
             {0, tw * 0.18f + (cell - cube) / 2 + static_cast<float>(k) * cell}, {cube, cube});
    Deco(tube.transform(), "glass", art.tube, {0.5f, 0}, {0, 0}, {tw, th});
    if (t != 4) Deco(tube.transform(), "cap", art.cap, {0.5f, 1}, {0, 9}, {tw * 1.32f, 22});
  }
}

// Game: one bar across the top (back, restart, the level pill; the counter and the shop's plus
// on the right), the boosters at the bottom.
void DressGame(World& w, const std::string& game) {
  const GameArt& art = GameArt::Get();
  constexpr float top = -22, size = 64;
  Place(w, game + "/backButton", {0, 1}, {16, top}, {size, size});
  Place(w, game + "/resetButton", {0, 1}, {88, top}, {size, size});
  Place(w, game + "/levelImage", {0, 1}, {160, top}, {120, size});
  Place(w, game + "/shopButton", {1, 1}, {-16, top}, {size, size});
  SolidFace(w, game + "/backButton", Palette::blue);
  SolidFace(w, game + "/resetButton", Palette::blue);
  SolidFace(w, game + "/shopButton", Palette::green);
  Icon(w, game + "/backButton", "backButtonText", art.iconBack, 40);
  Icon(w, game + "/resetButton", "resetButtonText", art.iconRestart, 42);
  Icon(w, game + "/shopButton", "shopButtonText", art.iconPlus, 40);
  Face(w, game + "/levelImage", art.tag);
  Place(w, game + "/levelImage/levelCaption", {0.5f, 1}, {0, -6}, {120, 18});
  Restyle(w, game + "/levelImage/levelCaption", 14, Color(1, 1, 1, 0.75f));
  Place(w, game + "/levelImage/levelText", {0.5f, 0}, {0, 5}, {120, 38});
  Restyle(w, game + "/levelImage/levelText", 30, Color::white());

  for (const char* name : {"undoButton", "addTubeButton"}) {
    std::string b = game + "/" + name;
    bool undo = std::string(name) == "undoButton";
    Place(w, b, {0.5f, 0}, {undo ? -84.0f : 84.0f, 30}, {108, 92});
    auto* booster = At<Managers::UIBoosterButton>(w, b);
    SpritePtr ready = GameArt::ButtonFace(Palette::orange, {108, 92});
    Face(w, b, ready, false);
    Image* icon = Icon(w, b, std::string(name) + "Text", undo ? art.iconUndo : art.iconAddTube, 62, {0, 6});
    Place(w, b + "/countImage", {1, 1}, {6, 8}, {40, 40});
    Face(w, b + "/countImage", art.badge, false);
    Restyle(w, b + "/countImage/countText", 22, Color::white(), Color(0.3f, 0, 0, 0.4f));
    // The price: a dark tag with a coin, under the face.
    Place(w, b + "/coinImage", {0.5f, 0}, {0, -16}, {96, 34});
    Face(w, b + "/coinImage", art.tag);
    if (GameObject* tag = w.FindIncludingInactive(b + "/coinImage")) {
      Deco(tag->transform(), "coinIcon", art.coin, {0, 0.5f}, {4, 0}, {28, 28});
      Place(w, b + "/coinImage/coinText", {0, 0.5f}, {34, 0}, {58, 30});
      if (Text* t = At<Text>(w, b + "/coinImage/coinText")) t->alignment = TextAnchor::MiddleLeft;
      Restyle(w, b + "/coinImage/coinText", 20, Palette::gold, Color(0, 0, 0, 0.5f));
    }
    Face(w, b + "/adImage", art.badge, false);
    if (booster) {
      booster->icon = icon;
      booster->readyFace = ready;
      booster->unavailableFace = GameArt::ButtonFace(Palette::disabled, {108, 92});
      booster->readyBadge = art.badge;
      booster->unavailableBadge = art.badgeGrey;
    }
  }
}

// The win screen: the title on a ribbon with margins, the stars over it, the reward large.
void DressWin(World& w, const std::string& win) {
  const GameArt& art = GameArt::Get();
  Face(w, win + "/titleImage", art.ribbon, false);
  Place(w, win + "/titleImage", {0.5f, 0.5f}, {0, 150}, {500, 146});
  // Inside the band (0.73 of the picture's width), with a margin at each end.
  Place(w, win + "/titleImage/titleText", {0.5f, 0.5f}, {0, 8}, {316, 60});
  Restyle(w, win + "/titleImage/titleText", 30, Color::white(), Color(0.35f, 0.02f, 0.08f, 0.7f));
  Place(w, win + "/stars", {0.5f, 0.5f}, {0, 280}, {320, 110});
  // A warm glow behind the stars and the ribbon, there from the first frame on, and a slot
  // under each star that the earned ones pop into.
  if (GameObject* view = w.FindIncludingInactive(win)) {
    Image& glow = Deco(view->transform(), "glow", art.glow, {0.5f, 0.5f}, {0, 210}, {560, 420});
    glow.color = Color(1, 0.85f, 0.45f, 0.28f);
    glow.transform().SetSiblingIndex(0);
  }
  for (int i = 0; i < 3; ++i) {
    std::string star = win + "/stars/star" + std::to_string(i);
    Vector2 at{static_cast<float>(i - 1) * 100, i == 1 ? 18.0f : -4.0f};
    Vector2 size = i == 1 ? Vector2{106, 106} : Vector2{88, 88};
    Place(w, star, {0.5f, 0.5f}, at, size);
    Face(w, star, art.starEmpty, false);
    if (auto* img = At<Image>(w, star)) img->raycastTarget = false;
    if (GameObject* stars = w.FindIncludingInactive(win + "/stars"))
      Deco(stars->transform(), "slot" + std::to_string(i), art.starEmpty, {0.5f, 0.5f}, at, size)
          .transform()
          .SetSiblingIndex(0);
  }
  if (auto* view = At<Managers::WinView>(w, win)) {
    view->starSprite = art.star;
    view->emptyStarSprite = art.starEmpty;
  }
  Place(w, win + "/movesText", {0.5f, 0.5f}, {0, 52}, {440, 34});
  Restyle(w, win + "/movesText", 22, Color(1, 1, 1, 0.9f));
  Face(w, win + "/coinIcon", art.coin, false);
  Place(w, win + "/coinIcon", {0.5f, 0.5f}, {-70, -36}, {92, 92});
  Place(w, win + "/coinRewardText", {0.5f, 0.5f}, {62, -36}, {160, 90});
  Restyle(w, win + "/coinRewardText", 64, Palette::gold, Color(0.25f, 0.12f, 0, 0.6f));
  if (auto* t = At<Text>(w, win + "/coinRewardText")) t->alignment = TextAnchor::MiddleLeft;
  Place(w, win + "/nextButton", {0.5f, 0.5f}, {0, -168}, {280, 96});
  SolidFace(w, win + "/nextButton", Palette::green);
  Place(w, win + "/x2CoinButton", {0.5f, 0.5f}, {0, -276}, {280, 84});
  SolidFace(w, win + "/x2CoinButton", Palette::orange);
  for (int i = 0; GameObject* piece = w.FindIncludingInactive(win + "/confetti/piece" + std::to_string(i)); ++i)
    if (auto* img = piece->GetComponent<Image>()) img->sprite = art.confetti;
}

// The screen rectangles of what one taps under `root` that a player sees: buttons and fields.
void AddTappables(GameObject& root, std::vector<Rect>& out) {
  if (!root.activeInHierarchy() || CanvasGroup::AlphaAt(root) <= 0.01f) return;
  for (auto* b : root.GetComponentsInChildren<Button>())
    if (auto* rt = dynamic_cast<RectTransform*>(&b->transform()); rt && CanvasGroup::AlphaAt(b->gameObject()) > 0.01f)
      out.push_back(rt->ScreenRect());
  for (auto* f : root.GetComponentsInChildren<InputField>())
    if (auto* rt = dynamic_cast<RectTransform*>(&f->transform()); rt && CanvasGroup::AlphaAt(f->gameObject()) > 0.01f)
      out.push_back(rt->ScreenRect());
}

// The toast: a pill in its band, fitted to its message, in each kind's own colours every time.
// Over an open panel it finds a place clear of the panel's buttons and fields (and of the coin
// counter): the first, going down from the top, that covers none of them.
void DressToast(World& w, const std::string& path, const std::string& canvasPath) {
  Face(w, path, GameArt::Get().pill, true, true);
  auto* toast = At<Managers::ToastView>(w, path);
  RectTransform* rt = RectAt(w, path);
  if (!toast || !rt) return;
  rt->Place({0.5f, 0}, {0, GameBands::kToastCentre}, {GameBands::kToastMaxWidth, 64});
  rt->pivot = {0.5f, 0.5f};  // it grows about the band's middle
  toast->showPosition = {0, GameBands::kToastCentre};
  // A short slide within the band, so it never passes over the boosters.
  toast->hidePosition = {0, GameBands::kToastCentre - 6};
  rt->anchoredPosition = toast->hidePosition;
  toast->styles = ToastStyles();
  toast->plainStyle = Managers::ToastStyle{Color::white(), Palette::navy, Color::white()};
  toast->maxMessageWidth = GameBands::kToastMaxWidth - 2 * toast->messagePadding.x;
  if (Image* strip = toast->backgroundImage.get()) strip->color = Palette::navy;
  Restyle(w, path + "/messageText", 22, Color::white(), Color(0, 0, 0, 0));

  Ref<Canvas> canvas(At<Canvas>(w, canvasPath));
  toast->places = [canvas] {
    std::vector<Vector2> out{{0, GameBands::kToastCentre}};
    if (!canvas) return out;
    // The band under the coin counter that every panel leaves free, then anywhere going down.
    const float top = canvas->canvasSize().y;
    out.push_back({0, top - GameBands::kPanelToastBelowTop});
    for (float y = top - 64; y > GameBands::kToastCentre; y -= 12) out.push_back({0, y});
    return out;
  };
  Ref<GameObject> game(w.FindIncludingInactive(canvasPath + "/GameView"));
  Ref<GameObject> home(w.FindIncludingInactive(canvasPath + "/HomeView"));
  Ref<GameObject> coins(w.FindIncludingInactive(canvasPath + "/CoinView"));
  toast->keepClearOf = [game, home, coins] {
    std::vector<Rect> out;
    if (Managers::UIDialog* panel = Managers::PanelStack::Topmost()) {
      AddTappables(panel->gameObject(), out);
    } else {
      for (GameObject* screen : {game.get(), home.get()})
        if (screen) AddTappables(*screen, out);
    }
    if (coins)
      if (auto* r = dynamic_cast<RectTransform*>(&coins->transform())) out.push_back(r->ScreenRect());
    return out;
  };
}

}  // namespace

const std::vector<Managers::ToastStyle>& ToastStyles() {
  static const std::vector<Managers::ToastStyle> styles = {
      {Managers::UIBoosterButton::kYellow, Palette::amber, Palette::ink},
      {Managers::UIBoosterButton::kBlue, Palette::blue, Color::white()},
      {Managers::UIBoosterButton::kRed, Palette::red, Color::white()},
  };
  return styles;
}

void DressScreens(World& w) {
  const GameArt& art = GameArt::Get();
  const std::string c = "GameCanvas/";
  DressHome(w, c + "HomeView");
  DressGame(w, c + "GameView");
  DressWin(w, c + "WinView");
  DressToast(w, c + "ToastView", "GameCanvas");

  // The counter sits in the top bar on every screen, left of the shop's plus.
  Face(w, c + "CoinView", art.tag);
  Place(w, c + "CoinView", {1, 1}, {-88, -26}, {140, 56});
  Face(w, c + "CoinView/coinTarget", art.coin, false);
  Place(w, c + "CoinView/coinTarget", {0, 0.5f}, {4, 0}, {46, 46});
  Place(w, c + "CoinView/coinText", {0, 0.5f}, {54, 0}, {80, 48});
  if (Text* t = At<Text>(w, c + "CoinView/coinText")) t->alignment = TextAnchor::MiddleLeft;
  Restyle(w, c + "CoinView/coinText", 26, Palette::gold, Color(0, 0, 0, 0.5f));
  for (int i = 0; i < 10; ++i) Face(w, c + "CoinView/coin" + std::to_string(i), art.coin, false);
}

}  // namespace Korvane::App
