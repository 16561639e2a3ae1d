#pragma once
// Builders of the screens' object trees from plain widgets (shapes and text, no art), each
// object named after the field that refers to it, with the screen's fields wired. The game
// scene and the tests compose the screens from these; art can be laid over afterwards.
// Each builder opens its own build scope, so the screens wake with their fields in place.

#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"

namespace Engine {
class Canvas;
}

namespace Korvane::Managers {

class CoinView;
class GameView;
class HomeView;
class ToastView;
class UIBoosterButton;
class UIManager;
class WinView;

namespace ScreenBuilders {

struct Screens {
  UIManager* uiManager = nullptr;
  CoinView* coinView = nullptr;
  HomeView* homeView = nullptr;
  GameView* gameView = nullptr;
  WinView* winView = nullptr;
  ToastView* toastView = nullptr;
};

// Every screen is laid out for a portrait phone: its canvas always holds the whole 540 x 960
// reference (wider or taller, never cut), and a window wider than this, width over height,
// shows it in a centred column with the world's backdrop around it.
inline constexpr float kWidestAspect = 0.75f;
void FitPortrait(Engine::Canvas& canvas);

// A screen-space canvas (540 x 960 reference) at the given drawing order, fitted as above.
Engine::GameObject& BuildCanvas(Engine::World& world, const std::string& name, int sortingOrder);
// The toast strip ("ToastView" with "messageText" and "backgroundImage").
ToastView& BuildToastView(Engine::Transform& canvas);
// The counter ("CoinView": "coinText", "coinTarget" and `coinSlots` coins "coin0".."coinN").
CoinView& BuildCoinView(Engine::Transform& canvas, int coinSlots = 10);
// "HomeView": "title", "normalModeButton" with "normalModeText", "settingButton", "shopButton".
HomeView& BuildHomeView(Engine::Transform& canvas);
// A booster button named `name` with "countImage"/"countText", "coinImage"/"coinText", "adImage".
UIBoosterButton& BuildBoosterButton(Engine::Transform& parent, const std::string& name, Engine::Vector2 position,
                                    const std::string& caption);
// "GameView": "backButton", "levelImage" with "levelText", "shopButton", "resetButton", "undoButton",
// "addTubeButton".
GameView& BuildGameView(Engine::Transform& canvas);
// "WinView": "titleImage", "coinIcon", "coinRewardText", "nextButton", "x2CoinButton".
WinView& BuildWinView(Engine::Transform& canvas);
// Every screen above on `canvas`, plus the "UIManager" object referring to them (settings and
// shop are left to the caller: set uiManager->settingView / shopView).
Screens BuildScreens(Engine::World& world, Engine::Transform& canvas);

}  // namespace ScreenBuilders
}  // namespace Korvane::Managers
