/*
 * Builds the game's screens in code: objects, layout, colours and first captions, with the
 * references each view needs to its own parts. Small helpers stack up, from a placed rectangle to
 * an image or text and then to a button with a caption, and the public builders combine them into
 * one screen each. BuildScreens runs those on a single canvas and hands the results to the UI
 * manager. Creation order matters throughout, both for which parts lie over others and for which
 * components wake first.
 */
#include "ui/ScreenBuilders.h"

#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/CoinView.h"
#include "ui/GameView.h"
#include "ui/HomeView.h"
#include "ui/ToastView.h"
#include "ui/UIBoosterButton.h"
#include "ui/UIManager.h"
#include "ui/WinView.h"

namespace Korvane::Managers::ScreenBuilders {

using Engine::Color;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vector2;

namespace {

// The fourth component is opacity; at 0.72 the win screen's dim lets the game show through.
constexpr Color kPanelDim{0.05f, 0.07f, 0.16f, 0.72f};
constexpr Color kButtonGreen{0.22f, 0.74f, 0.38f, 1};
constexpr Color kButtonBlue{0.20f, 0.52f, 0.92f, 1};
constexpr Color kButtonOrange{0.98f, 0.62f, 0.16f, 1};
constexpr Color kBarColor{0.10f, 0.13f, 0.28f, 0.9f};
constexpr Color kGold{1, 0.80f, 0.18f, 1};
constexpr Color kBadgeRed{0.90f, 0.22f, 0.25f, 1};

Engine::World& WorldOf(Transform& t) { return t.gameObject().world(); }

// A rectangle anchored at `anchor` (0..1 of the parent), offset by `pos`, of `size`.
GameObject& MakeRect(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
  auto& g = WorldOf(parent).CreateGameObject(name, &parent);
  g.AddComponent<Engine::RectTransform>().Place(anchor, pos, size);
  return g;
}

// A full-size screen root. Its CanvasGroup lets the whole screen be faded or cut off from input as
// one, which is what PlayControls checks before it acts on the game or home screen.
GameObject& MakePanel(Transform& parent, const std::string& name) {
  auto& g = WorldOf(parent).CreateGameObject(name, &parent);
  g.AddComponent<Engine::RectTransform>().Stretch();
  g.AddComponent<Engine::CanvasGroup>();
  return g;
}

Engine::Image& MakeImage(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                         Color color) {
  auto& img = MakeRect(parent, name, anchor, pos, size).AddComponent<Engine::Image>();
  img.color = color;
  return img;
}

Engine::Text& MakeText(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                       const std::string& text, int fontSize, Color color = Color::white()) {
  auto& t = MakeRect(parent, name, anchor, pos, size).AddComponent<Engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.bold = true;
  t.color = color;
  t.shadowColor = {0, 0, 0, 0.35f};
  return t;
}

// An image button with a centred caption child named "<name>Text" (or `captionName`).
Engine::Button& MakeButton(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                           Color color, const std::string& caption, int fontSize = 30,
                           const std::string& captionName = "") {
  auto& img = MakeImage(parent, name, anchor, pos, size, color);
  auto& b = img.gameObject().AddComponent<Engine::Button>();
  // A caption child is made when either string is given. An empty caption with a captionName still
  // yields an empty text to fill later, as the play button needs; with both empty the button has
  // no child.
  if (!caption.empty() || !captionName.empty())
    MakeText(img.transform(), captionName.empty() ? name + "Text" : captionName, {0.5f, 0.5f}, {0, 0}, size,
             caption, fontSize);
  return b;
}

}  // namespace

// Caps how wide the layout may grow relative to its height. In a wider window the screens stay a
// column, so anything meant to cover the whole window must ask for it, as the win screen's dim
// does with fillScreen.
void FitPortrait(Engine::Canvas& canvas) {
  canvas.scaleMode = Engine::Canvas::ScaleMode::Expand;
  canvas.maxAspect = kWidestAspect;
}

GameObject& BuildCanvas(Engine::World& world, const std::string& name, int sortingOrder) {
  auto& g = world.CreateGameObject(name);
  g.AddComponent<Engine::RectTransform>();
  auto& canvas = g.AddComponent<Engine::Canvas>();
  canvas.sortingOrder = sortingOrder;
  FitPortrait(canvas);
  return g;
}

ToastView& BuildToastView(Transform& canvas) {
  // Each screen builder opens its own scope, so it can be called alone; under BuildScreens these
  // scopes nest inside the outer one.
  Engine::World::BuildScope scope(WorldOf(canvas));
  auto& g = MakeRect(canvas, "ToastView", {0.5f, 0.22f}, {0, -100}, {480, 84});
  g.AddComponent<Engine::CanvasGroup>();
  auto& bg = g.AddComponent<Engine::Image>();
  bg.color = kButtonBlue;
  auto& view = g.AddComponent<ToastView>();
  view.backgroundImage = bg;
  // The text starts empty and is slightly smaller than its 480 by 84 background, so a message
  // keeps a margin inside it.
  view.messageText = MakeText(g.transform(), "messageText", {0.5f, 0.5f}, {0, 0}, {460, 80}, "", 24);
  return view;
}

CoinView& BuildCoinView(Transform& canvas, int coinSlots) {
  Engine::World::BuildScope scope(WorldOf(canvas));
  // The counter sits in the top right; the coins and their target share the counter's space.
  auto& g = MakeRect(canvas, "CoinView", {1, 1}, {-100, -110}, {170, 56});
  g.AddComponent<Engine::CanvasGroup>();
  g.AddComponent<Engine::Image>().color = kBarColor;
  auto& view = g.AddComponent<CoinView>();
  auto& icon = MakeImage(g.transform(), "coinIcon", {0, 0.5f}, {4, 0}, {44, 44}, kGold);
  // The target is held by its transform and not by name, so renaming the icon further down does
  // not disturb it.
  view.targetPosition = &icon.transform();
  view.coinText = MakeText(g.transform(), "coinText", {0.5f, 0.5f}, {20, 0}, {120, 50}, "0", 28, kGold);
  // The clamp matters because a negative count cast to size_t would ask for an enormous list. With
  // zero or fewer slots the list is empty and the loop below makes no coins.
  view.coinObjects.assign(static_cast<size_t>(std::max(0, coinSlots)), {});
  for (int i = 0; i < coinSlots; ++i) {
    // The coins share the icon's anchor and offset but are smaller, 36 against 44, so they start
    // out on the icon.
    auto& coin = MakeImage(g.transform(), "coin" + std::to_string(i), {0, 0.5f}, {4, 0}, {36, 36}, kGold);
    coin.raycastTarget = false;  // a flight passes over the screens under it and takes no tap from them
    view.coinObjects[static_cast<size_t>(i)] = &coin.gameObject();
  }
  // The anchored target: the icon's place in the counter.
  icon.gameObject().name = "coinTarget";
  return view;
}

HomeView& BuildHomeView(Transform& canvas) {
  Engine::World::BuildScope scope(WorldOf(canvas));
  auto& g = MakePanel(canvas, "HomeView");
  auto& view = g.AddComponent<HomeView>();
  auto& title = MakeText(g.transform(), "title", {0.5f, 0.72f}, {0, 0}, {500, 140}, "KORVANE\nCUBES", 64, kGold);
  view.title = &title.gameObject();
  auto& play = MakeButton(g.transform(), "normalModeButton", {0.5f, 0.42f}, {0, 0}, {280, 96}, kButtonGreen, "",
                          40, "normalModeText");
  view.normalModeButton = play;
  // This lookup relies on MakeButton having made a child of exactly this name, so the captionName
  // passed above and the name here must change together.
  view.normalModeText = play.transform().Find("normalModeText")->gameObject().GetComponent<Engine::Text>();
  // Hangs from the middle of the play button's bottom edge, raised 8 units, and so moves and
  // scales with the button.
  view.playLevelText = MakeText(play.transform(), "playLevelText", {0.5f, 0}, {0, 8}, {260, 26}, "", 20);
  // Settings and shop share one anchor and sit 80 units to either side of it. Their centres are
  // 160 apart and each is 120 wide, which leaves a gap of 40.
  view.settingButton =
      MakeButton(g.transform(), "settingButton", {0.5f, 0.28f}, {-80, 0}, {120, 80}, kButtonBlue, "SET", 26);
  view.shopButton =
      MakeButton(g.transform(), "shopButton", {0.5f, 0.28f}, {80, 0}, {120, 80}, kButtonOrange, "SHOP", 26);
  return view;
}

// The position is measured from the middle of the parent's bottom edge. The count badge, the coin
// price and the ad mark are all created and none is hidden here, so choosing which of them shows
// is left to the code that uses the booster.
UIBoosterButton& BuildBoosterButton(Transform& parent, const std::string& name, Vector2 position,
                                    const std::string& caption) {
  Engine::World::BuildScope scope(WorldOf(parent));
  auto& button = MakeButton(parent, name, {0.5f, 0}, position, {120, 110}, kButtonBlue, caption, 24);
  auto& booster = button.gameObject().AddComponent<UIBoosterButton>();
  booster.boosterButton = button;
  auto& countImage = MakeImage(button.transform(), "countImage", {1, 1}, {-8, -8}, {40, 40}, kBadgeRed);
  booster.countImage = countImage;
  booster.countText = MakeText(countImage.transform(), "countText", {0.5f, 0.5f}, {0, 0}, {40, 40}, "", 22);
  auto& coinImage = MakeImage(button.transform(), "coinImage", {0.5f, 0}, {0, -6}, {90, 34}, kGold);
  booster.coinImage = coinImage;
  // The price is a child of the coin image, as the count is of its badge, so hiding the image's
  // object hides the text with it.
  booster.coinText = MakeText(coinImage.transform(), "coinText", {0.5f, 0.5f}, {0, 0}, {90, 34}, "", 20,
                              Color{0.35f, 0.2f, 0, 1});
  booster.adImage = MakeImage(button.transform(), "adImage", {0, 1}, {8, -8}, {36, 36}, kButtonGreen);
  return booster;
}

GameView& BuildGameView(Transform& canvas) {
  Engine::World::BuildScope scope(WorldOf(canvas));
  auto& g = MakePanel(canvas, "GameView");
  // The booster buttons wake before the screen, which then gives them their kinds.
  auto& undo = BuildBoosterButton(g.transform(), "undoButton", {-90, 90}, "UNDO");
  auto& add = BuildBoosterButton(g.transform(), "addTubeButton", {90, 90}, "+TUBE");
  auto& view = g.AddComponent<GameView>();
  view.undoButton = undo;
  view.addTubeButton = add;
  // Back and reset both hang from the top left corner at offsets 50 and 140. That puts them 90
  // apart, 18 more than their width of 72.
  view.backButton = MakeButton(g.transform(), "backButton", {0, 1}, {50, -50}, {72, 72}, kButtonOrange, "<", 36);
  view.levelImage = MakeImage(g.transform(), "levelImage", {0.5f, 1}, {0, -50}, {150, 72}, kBarColor);
  // The number and its caption are children of the level image, so view.levelImage has to be
  // assigned before either is made.
  view.levelText = MakeText(view.levelImage->transform(), "levelText", {0.5f, 0.5f}, {0, 0}, {150, 72}, "1", 40);
  // The pill says what its number is.
  MakeText(view.levelImage->transform(), "levelCaption", {0.5f, 1}, {0, -4}, {150, 20}, "LEVEL", 16);
  // Shares the top right corner with the coin counter; the offset of -190 places it below the
  // counter's -110.
  view.shopButton = MakeButton(g.transform(), "shopButton", {1, 1}, {-50, -190}, {72, 72}, kButtonOrange, "$", 34);
  view.resetButton = MakeButton(g.transform(), "resetButton", {0, 1}, {140, -50}, {72, 72}, kButtonBlue, "R", 34);
  return view;
}

WinView& BuildWinView(Transform& canvas) {
  Engine::World::BuildScope scope(WorldOf(canvas));
  auto& g = MakePanel(canvas, "WinView");
  // The dim covers the whole window, beside the screens' column too.
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(&g.transform())) rt->fillScreen = true;
  g.AddComponent<Engine::Image>().color = kPanelDim;
  auto& view = g.AddComponent<WinView>();
  // Slips of every cube colour, falling over the screen as it opens, behind its title, texts and
  // buttons.
  const Color slips[] = {kButtonGreen, kButtonBlue, kButtonOrange, kGold, kBadgeRed, {0.6f, 0.36f, 0.9f, 1}};
  // The holder is made before the title, texts and buttons, and that order keeps the slips behind
  // them. Having no size, it gathers the pieces' centred anchors at one point, the middle of the
  // screen.
  auto& confetti = MakeRect(g.transform(), "confetti", {0.5f, 0.5f}, {0, 0}, {0, 0});
  for (int i = 0; i < 28; ++i) {
    // The 6 is the number of colours in slips and must change with that list. Over 28 pieces the
    // first four colours come up five times and the last two four times; piece 7, for one, takes
    // index 1, blue.
    auto& piece = MakeImage(confetti.transform(), "piece" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {14, 8},
                            slips[i % 6]);
    piece.raycastTarget = false;
    // Pieces start fully transparent, so none is seen until its alpha is raised.
    piece.color.a = 0;
    view.confetti.emplace_back(piece.rectTransform());
  }
  view.titleImage = MakeImage(g.transform(), "titleImage", {0.5f, 0.7f}, {0, 0}, {420, 130}, kButtonOrange);
  MakeText(view.titleImage->transform(), "titleText", {0.5f, 0.5f}, {0, 0}, {420, 130}, "LEVEL COMPLETE!", 40);
  view.coinIcon = MakeImage(g.transform(), "coinIcon", {0.5f, 0.55f}, {-60, 0}, {60, 60}, kGold);
  view.coinRewardText = MakeText(g.transform(), "coinRewardText", {0.5f, 0.55f}, {30, 0}, {140, 64}, "0", 44, kGold);
  auto& stars = MakeRect(g.transform(), "stars", {0.5f, 0.7f}, {0, 120}, {300, 100});
  // Places the stars at x = -96, 0 and 96 and lifts the middle one by 14, giving a shallow arch.
  // At 84 wide, neighbours are 12 apart. They are stored from left to right.
  for (int i = 0; i < 3; ++i)
    view.stars.emplace_back(&MakeImage(stars.transform(), "star" + std::to_string(i), {0.5f, 0.5f},
                                       {static_cast<float>(i - 1) * 96, i == 1 ? 14.0f : 0.0f}, {84, 84}, kGold));
  // Title, stars and this line share the anchor height 0.7, with the stars 120 above it and the
  // moves 92 below, so they keep their spacing whatever the window's height.
  view.movesText = MakeText(g.transform(), "movesText", {0.5f, 0.7f}, {0, -92}, {420, 36}, "", 24);
  view.nextButton = MakeButton(g.transform(), "nextButton", {0.5f, 0.4f}, {0, 0}, {260, 88}, kButtonGreen, "NEXT", 36);
  view.x2CoinButton =
      MakeButton(g.transform(), "x2CoinButton", {0.5f, 0.29f}, {0, 0}, {260, 80}, kButtonOrange, "x2 COINS", 30);
  return view;
}

// The returned struct holds plain pointers to components living in the world, so they are good
// only as long as those objects are.
Screens BuildScreens(Engine::World& world, Transform& canvas) {
  Engine::World::BuildScope scope(world);
  Screens s;
  s.homeView = &BuildHomeView(canvas);
  s.gameView = &BuildGameView(canvas);
  s.winView = &BuildWinView(canvas);
  // The counter and the toast follow the three full-size screens, so as later siblings they lie
  // over whichever is showing.
  s.coinView = &BuildCoinView(canvas);
  s.toastView = &BuildToastView(canvas);
  // The manager gets an object of its own outside the canvas. Its references are all filled in
  // before the outer scope ends.
  s.uiManager = &world.CreateGameObject("UIManager").AddComponent<UIManager>();
  s.uiManager->homeView = s.homeView;
  s.uiManager->gameView = s.gameView;
  s.uiManager->winView = s.winView;
  s.uiManager->coinView = s.coinView;
  s.uiManager->toastView = s.toastView;
  return s;
}

}  // namespace Korvane::Managers::ScreenBuilders
