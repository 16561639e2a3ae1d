#include "scenes/ControlsSetup.h"

#include <cmath>

#include "art/GameArt.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/PixelCanvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenKeyboard.h"
#include "engine/ui/RectTransform.h"
#include "game/board/BoardFocus.h"
#include "game/board/BoardManager.h"
#include "scenes/UiBuilder.h"
#include "ui/FocusRing.h"
#include "ui/PlayControls.h"

namespace Korvane::App {

using namespace Engine;
using P = PixelCanvas;

namespace {

// Above every other canvas: the ring shows over panels, toasts and the coin counter alike, and
// the pad's keyboard just under it.
constexpr int kFocusCanvasOrder = 1000;
constexpr int kPadKeyboardOrder = 990;

// The keys a card form needs, in rows under one another; letters in lower case (the shift key
// turns them).
constexpr const char* kKeyRows[] = {"1234567890", "qwertyuiop", "asdfghjkl@", "zxcvbnm.-_"};

// A gold rounded outline with a dark halo, so it reads on the light cards and the dark board.
SpritePtr RingSprite() {
  constexpr int kSize = 96;
  auto s = std::make_shared<Sprite>();
  s->name = "focus_ring";
  s->texture = P::PaintLater(s->name, kSize, kSize, [](PixelCanvas& cv) {
    const Vector2 c{kSize / 2.0f, kSize / 2.0f};
    auto outline = [c](Vector2 p) { return std::fabs(P::Box(p, c, {38, 38}, 20)); };
    cv.Fill([outline](Vector2 p) { return outline(p) - 6; }, Color(0.04f, 0.05f, 0.16f, 0.55f), 4);
    cv.Fill([outline](Vector2 p) { return outline(p) - 3.5f; }, GameArt::Palette::gold);
    cv.Fill([outline](Vector2 p) { return outline(p) - 1; }, Color(1, 0.97f, 0.85f, 0.9f));
  });
  s->rect = {0, 0, static_cast<float>(kSize), static_cast<float>(kSize)};
  s->pixelsPerUnit = 150;
  s->borderLeft = s->borderRight = s->borderTop = s->borderBottom = 30;
  return s;
}

// The pad's keyboard: a dimmed screen with a card of keys at the bottom, a preview of the field
// on top of it.
void BuildPadKeyboard(World& w) {
  const GameArt& art = GameArt::Get();
  GameObject& canvas = Ui::MakeCanvas(w, "PadKeyboardCanvas", kPadKeyboardOrder);
  RectTransform& root = Ui::MakeRect(canvas.transform(), "padKeyboard", {0.5f, 0.5f}, {0, 0}, {0, 0});
  root.Stretch();
  root.gameObject().AddComponent<Image>().color = Color(0.02f, 0.02f, 0.08f, 0.55f);
  constexpr float kKey = 48, kGap = 4, kRow = 56;
  constexpr float kWidth = 10 * kKey + 9 * kGap + 28;
  constexpr float kHeight = 5 * kRow + 100;
  Image& card = Ui::MakeImage(root, "card", art.panel, {0.5f, 0}, {0, 12}, {kWidth, kHeight});
  auto& keyboard = root.gameObject().AddComponent<OnScreenKeyboard>();
  Text& preview = Ui::MakeText(card.transform(), "preview", "", 26, {0.5f, 1}, {-20, -18}, {kWidth - 100, 50}, false,
                               GameArt::Palette::navy);
  keyboard.preview = preview;
  keyboard.close =
      Ui::MakeButton(card.transform(), "closeButton", art.buttonRed, "X", {1, 1}, {-12, -12}, {52, 52}, 26);
  auto key = [&](const std::string& name, const std::string& label, float x, float row, float widthInKeys,
                 SpritePtr face) -> Button& {
    float width = widthInKeys * kKey + (widthInKeys - 1) * kGap;
    return Ui::MakeButton(card.transform(), name, std::move(face), label, {0, 1},
                          {14 + x * (kKey + kGap), -(82 + row * kRow)}, {width, kKey + 2}, 24);
  };
  float row = 0;
  for (const char* keys : kKeyRows) {
    for (int i = 0; keys[i]; ++i) {
      std::string ch(1, keys[i]);
      keyboard.keys.emplace_back(key("key_" + ch, ch, static_cast<float>(i), row, 1, art.buttonBlue));
      keyboard.characters.push_back(ch);
    }
    ++row;
  }
  // The last row: the shift key, "/", a wide space, backspace and Done.
  keyboard.shift = key("key_shift", "Aa", 0, row, 1.5f, art.buttonGrey);
  keyboard.keys.emplace_back(key("key_/", "/", 1.6f, row, 1, art.buttonBlue));
  keyboard.characters.push_back("/");
  keyboard.keys.emplace_back(key("key_space", "space", 2.7f, row, 3, art.buttonBlue));
  keyboard.characters.push_back(" ");
  keyboard.backspace = key("key_backspace", "<-", 5.8f, row, 1.7f, art.buttonGrey);
  keyboard.done = key("key_done", "Done", 7.6f, row, 2.4f, art.buttonGreen);
}

}  // namespace

void BuildControls(World& w, const Managers::ScreenBuilders::Screens& screens, Managers::BoardManager& board) {
  World::BuildScope scope(w);
  auto& boardFocus = w.CreateGameObject("boardFocus", &board.transform()).AddComponent<Managers::BoardFocus>();
  boardFocus.board = board;

  GameObject& canvas = Managers::ScreenBuilders::BuildCanvas(w, "FocusCanvas", kFocusCanvasOrder);
  auto& ringObject = w.CreateGameObject("focusRing", &canvas.transform());
  ringObject.AddComponent<RectTransform>().Place({0, 0}, {0, 0}, {0, 0});
  auto& image = ringObject.AddComponent<Image>();
  image.sprite = RingSprite();
  image.type = Image::Type::Sliced;
  image.raycastTarget = false;
  auto& ring = ringObject.AddComponent<Managers::FocusRing>();
  ring.ring = image;

  auto& controls = w.CreateGameObject("playControls").AddComponent<Managers::PlayControls>();
  if (screens.gameView) controls.gameView = *screens.gameView;
  if (screens.homeView) controls.homeView = *screens.homeView;
  if (screens.uiManager) controls.uiManager = *screens.uiManager;
  controls.boardFocus = boardFocus;

  BuildPadKeyboard(w);
}

}  // namespace Korvane::App
