#pragma once
// Owns the references to the screens, switches between them, turns the screens' button events
// into game-flow calls, mirrors the level number and coins for display, and draws a developer
// panel. Does nothing until the game manager calls Initialize.

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/Debug.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "game/managers/UIManagerBase.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

class CoinView;
class HomeView;
class GameView;
class WinView;
class ToastView;
class UIBoosterButton;

class UIManager : public UIManagerBase {
 public:
  Engine::Ref<CoinView> coinView;
  Engine::Ref<HomeView> homeView;
  Engine::Ref<GameView> gameView;
  Engine::Ref<WinView> winView;
  // The settings and shop screens are only shown from here; they hide themselves.
  Engine::Ref<Utils::UIPanel> settingView;
  Engine::Ref<ToastView> toastView;
  Engine::Ref<Utils::UIPanel> shopView;
  Engine::Key testCoinKey = Engine::Key::C;
  int testCoinAmount = 100;
  int testLevelIndex = 1;
  bool enableTestMode = true;
  bool showDebugInfo = true;
  Engine::Ref<Utils::UIPanel> currentActiveView;
  int currentGameLevel = 1;
  int currentCoins = 0;

  void Initialize() override;
  void SetCoins(int amount) override;
  void ShowWinView(int coinReward) override;
  bool ShowToast(const std::string& message, float duration) override;
  bool ShowToast(const std::string& message, float duration, Engine::Color background) override;
  void HideToast(const std::string& message) override;
  void ShowPurchaseCredited(int coins, int total) override;

  void ShowHomeView();
  void ShowGameView() { ShowGameView(currentGameLevel); }
  void ShowGameView(int levelNumber);
  void ShowSettingsPanel();
  void ShowShopPanel();
  Utils::UIPanel* GetCurrentActiveView() const { return currentActiveView.get(); }

  int GetCurrentGameLevel() const { return currentGameLevel; }
  int GetCurrentCoins() const { return currentCoins; }
  void SetCurrentGameLevel(int level);
  void AddCoins(int amount);
  void RemoveCoins(int amount);
  void OnCoinsChanged(int newAmount);

  void TestAddCoinsFromPosition(Engine::Vector3 position, int amount);
  void TestAddCoins();
  bool IsCoinEffectPlaying() const;
  void StopCoinEffect();

  void SetTestMode(bool enabled);
  void SetTestCoinAmount(int amount);
  void SetTestKey(Engine::Key key);
  void SetTestLevelIndex(int levelIndex);

  // Screen event handlers.
  void OnStartGameClicked();
  void OnSettingButtonClicked();
  void OnShopBtnClicked();
  void OnBackToHomeClicked();
  void OnResetLevelClicked();
  void OnAddTubeBoosterUsed(UIBoosterButton* booster);

  // The developer panel: shown when both switches are on; its text lines, and its buttons.
  bool DebugPanelVisible() const { return showDebugInfo && enableTestMode; }
  std::vector<std::string> DebugPanelLines() const;
  static constexpr const char* kDebugTitle = "UIManager Debug Info";
  static constexpr const char* kAddCoinsButton = "Add 50 Coins (No Effect)";
  static constexpr const char* kResetCoinsButton = "Reset to 0 Coins";
  static constexpr const char* kNextLevelButton = "Next Level";
  // What the panel's buttons do, by caption.
  void PressDebugButton(const std::string& caption);

  void OnGUI() override;
  void OnDestroy() override;

 private:
  template <class... Args>
  void Log(fmt::format_string<Args...> f, Args&&... args) const {
    if (showDebugInfo) Engine::Debug::Log(f, std::forward<Args>(args)...);
  }
  void InitializeViews();
  void HideScreens();
  std::string ActiveViewName() const;

  std::vector<Engine::Subscription> subs_;
};

}  // namespace Korvane::Managers
