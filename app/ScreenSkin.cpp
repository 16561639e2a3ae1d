#include "app/ScreenSkin.h"

#include <string>

#include "app/GameArt.h"
#include "app/UiBuilder.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Korvane::App {

using namespace Engine;

namespace {

Image* ImageAt(World& w, const std::string& path) {
  GameObject* obj = w.FindIncludingInactive(path);
  return obj ? obj->GetComponent<Image>() : nullptr;
}

Text* TextAt(World& w, const std::string& path) {
  GameObject* obj = w.FindIncludingInactive(path);
  return obj ? obj->GetComponent<Text>() : nullptr;
}

// `keepColor`: the screen tints this image itself (the toast strip takes its message's colour).
void Face(World& w, const std::string& path, SpritePtr sprite, bool sliced = true, bool keepColor = false) {
  if (Image* img = ImageAt(w, path)) {
    img->sprite = std::move(sprite);
    img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    if (!keepColor) img->color = Color::white();
  }
}

// An icon over a button face; the button's own caption goes.
void Icon(World& w, const std::string& button, const std::string& caption, SpritePtr icon, float size) {
  GameObject* obj = w.FindIncludingInactive(button);
  if (!obj) return;
  if (Text* t = TextAt(w, button + "/" + caption)) t->text.clear();
  Image& img = Ui::MakeImage(obj->transform(), "Icon", std::move(icon), {0.5f, 0.5f}, {0, 4}, {size, size});
  img.raycastTarget = false;
  img.transform().SetSiblingIndex(0);  // under the badges
}

void Place(World& w, const std::string& path, Vector2 anchor, Vector2 pos, Vector2 size) {
  if (GameObject* obj = w.FindIncludingInactive(path))
    if (auto* rt = dynamic_cast<RectTransform*>(&obj->transform())) rt->Place(anchor, pos, size);
}

}  // namespace

void DressScreens(World& w) {
  const GameArt& art = GameArt::Get();
  const std::string c = "GameCanvas/";

  // Home: a few cubes tipped out above the title, then play, settings and shop.
  if (GameObject* home = w.FindIncludingInactive(c + "HomeView")) {
    const int kinds[] = {1, 3, 5, 7, 8};
    const float tilt[] = {-12, 6, -4, 10, -8};
    for (int i = 0; i < 5; ++i) {
      Image& cube = Ui::MakeImage(home->transform(), "LogoCube" + std::to_string(i), art.Cube(kinds[i]), {0.5f, 0.5f},
                                  {(static_cast<float>(i) - 2) * 80, 305.0f + (i % 2 ? 10.0f : -4.0f)}, {76, 76});
      cube.transform().SetLocalEulerAngles({0, 0, tilt[i]});
      cube.raycastTarget = false;
    }
  }
  Face(w, c + "HomeView/normalModeButton", art.buttonGreen);
  Face(w, c + "HomeView/settingButton", art.buttonBlue);
  Icon(w, c + "HomeView/settingButton", "settingButtonText", art.iconSettings, 46);
  Face(w, c + "HomeView/shopButton", art.buttonOrange);

  // Game: the top bar, the shop button and the two boosters.
  Face(w, c + "GameView/backButton", art.buttonBlue);
  Face(w, c + "GameView/resetButton", art.buttonBlue);
  Face(w, c + "GameView/levelImage", art.barBack);
  Face(w, c + "GameView/shopButton", art.buttonOrange);
  // Placed by their top corner (the anchor is also the pivot).
  Place(w, c + "GameView/backButton", {0, 1}, {20, -36}, {72, 72});
  Place(w, c + "GameView/resetButton", {0, 1}, {100, -36}, {72, 72});
  Place(w, c + "GameView/levelImage", {0, 1}, {184, -42}, {110, 60});
  Place(w, c + "GameView/shopButton", {1, 1}, {-16, -116}, {72, 72});
  for (const char* booster : {"undoButton", "addTubeButton"}) {
    std::string b = c + "GameView/" + booster;
    Face(w, b, art.buttonOrange);
    Icon(w, b, std::string(booster) + "Text", std::string(booster) == "undoButton" ? art.iconUndo : art.iconAddTube,
         70);
    Face(w, b + "/countImage", art.badge, false);
    Face(w, b + "/coinImage", art.barBack);
    Face(w, b + "/adImage", art.badge, false);
  }

  // The counter sits at the right of the top bar on every screen.
  Face(w, c + "CoinView", art.barBack);
  Place(w, c + "CoinView", {1, 1}, {-16, -44}, {170, 56});
  Face(w, c + "CoinView/coinTarget", art.coin, false);
  for (int i = 0; i < 10; ++i) Face(w, c + "CoinView/coin" + std::to_string(i), art.coin, false);

  // Win screen and toast.
  Face(w, c + "WinView/titleImage", art.barBack);
  Face(w, c + "WinView/coinIcon", art.coin, false);
  Face(w, c + "WinView/nextButton", art.buttonGreen);
  Face(w, c + "WinView/x2CoinButton", art.buttonOrange);
  Face(w, c + "ToastView", art.panel, true, true);
}

}  // namespace Korvane::App
