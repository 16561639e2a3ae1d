/*
 * Switches between the screens, turns their button and coin events into calls on the game manager,
 * and keeps display copies of the level number and coins. Initialize has to run first: it finds
 * the screens, subscribes to their events, copies the level and coins and ends on the home screen.
 * After that a press on start, settings, shop or back reaches a handler that calls a Show method,
 * which hides home, game and win before showing its own screen and recording it as the active
 * view. Coin totals reported by the counter come back through OnCoinsChanged and are written to
 * the game manager. Missing screens are skipped.
 */
#include "ui/UIManager.h"

#include <cxxabi.h>
#include <imgui/imgui.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Camera.h"
#include "engine/World.h"
#include "game/managers/GameManager.h"
#include "engine/ui/RectTransform.h"
#include "ui/CoinView.h"
#include "ui/GameLink.h"
#include "ui/GameView.h"
#include "ui/HomeView.h"
#include "ui/ToastView.h"
#include "ui/WinView.h"

namespace Korvane::Managers {

using Engine::Debug;

// A reference set beforehand wins; the world is searched only for an empty field, which may stay
// empty because its users check for null.
template <class T>
static void FillIfMissing(Engine::Ref<T>& field, const Engine::World& world) {
  if (!field) field = world.FindObjectOfType<T>();
}

void UIManager::InitializeViews() {
  FillIfMissing(coinView, world());
  FillIfMissing(homeView, world());
  FillIfMissing(gameView, world());
  FillIfMissing(winView, world());
  HideScreens();
  // Emptied before the refill so that a second Initialize does not leave two sets of subscriptions
  // in the list.
  subs_.clear();
  Engine::Ref<UIManager> self(this);
  // Wraps a member function without arguments as a listener. It captures a Ref instead of a bare
  // this, so the manager is checked for null when the event arrives.
  auto call = [self](void (UIManager::*fn)()) {
    return [self, fn] {
      if (auto* m = self.get()) (m->*fn)();
    };
  };
  if (auto* h = homeView.get()) {
    subs_.push_back(h->OnNormalModeButtonClicked.Subscribe(call(&UIManager::OnStartGameClicked)));
    subs_.push_back(h->OnSettingButtonClicked.Subscribe(call(&UIManager::OnSettingButtonClicked)));
    subs_.push_back(h->OnShopButtonClicked.Subscribe(call(&UIManager::OnShopBtnClicked)));
  }
  if (auto* g = gameView.get()) {
    subs_.push_back(g->OnShopButtonClicked.Subscribe(call(&UIManager::OnShopBtnClicked)));
    subs_.push_back(g->OnBackButtonClicked.Subscribe(call(&UIManager::OnBackToHomeClicked)));
    subs_.push_back(g->OnResetButtonClicked.Subscribe(call(&UIManager::OnResetLevelClicked)));
    subs_.push_back(g->OnAddTubeBoosterUsed.Subscribe([self](UIBoosterButton* b) {
      if (auto* m = self.get()) m->OnAddTubeBoosterUsed(b);
    }));
  }
  if (auto* c = coinView.get()) {
    subs_.push_back(c->OnCoinsChanged.Subscribe([self](int amount) {
      if (auto* m = self.get()) m->OnCoinsChanged(amount);
    }));
  }
  Log("UIManager: All UI views initialized");
}

void UIManager::Initialize() {
  InitializeViews();
  if (GameManager* gm = FindGameManager(*this)) {
    // Test mode, on by default, puts testLevelIndex in the display copy in place of the saved
    // level. Without a game manager the copies keep their values, at first level 1 and 0 coins.
    if (enableTestMode) {
      currentGameLevel = testLevelIndex;
      Log("UIManager: Test mode enabled - Using test level index: {0}", testLevelIndex);
    } else {
      currentGameLevel = gm->GetCurrentGameLevel();
      Log("UIManager: Test mode disabled - Using saved level: {0}", currentGameLevel);
    }
    currentCoins = gm->GetCurrentCoins();
    if (auto* c = coinView.get()) {
      c->SetCoins(currentCoins);
      c->Show();
    }
  }
  ShowHomeView();
  Log("UIManager: Initialized by GameManager");
}

void UIManager::OnDestroy() { subs_.clear(); }

// Covers home, game and win. Settings and shop are left as they are, so moving to another screen
// does not close them.
void UIManager::HideScreens() {
  if (auto* v = homeView.get()) v->Hide();
  if (auto* v = gameView.get()) v->Hide();
  if (auto* v = winView.get()) v->Hide();
}

void UIManager::ShowHomeView() {
  HideScreens();
  // A message of the level left behind (the tutorial's, a booster's) does not follow to home.
  if (auto* t = toastView.get()) t->ForceHide();
  if (auto* v = homeView.get()) {
    v->Show();
    currentActiveView = v;
  }
  Log("UIManager: Showing HomeView");
}

// Changes the display alone: 7 becomes the label "Level 7", and no level is loaded here. The
// caller prepares the board first, as WinView::ProceedToNextLevel does.
void UIManager::ShowGameView(int levelNumber) {
  HideScreens();
  if (auto* v = gameView.get()) {
    v->SetLevel(levelNumber, fmt::format("Level {0}", levelNumber));
    v->ResetAllBoosters();
    v->Show();
    currentActiveView = v;
  }
  Log("UIManager: Showing GameView for Level {0}", levelNumber);
}

void UIManager::ShowWinView(int coinReward) {
  HideScreens();
  if (auto* v = winView.get()) {
    v->SetCoinReward(coinReward);
    v->Show();
    currentActiveView = v;
  }
  Log("UIManager: Showing WinView with {0} coin reward", coinReward);
}

void UIManager::ShowSettingsPanel() {
  HideScreens();
  if (auto* v = settingView.get()) {
    v->Show();
    currentActiveView = v;
  }
  Log("UIManager: Showing SettingsPanel");
}

void UIManager::ShowShopPanel() {
  HideScreens();
  if (auto* v = shopView.get()) {
    v->Show();
    currentActiveView = v;
  }
}

bool UIManager::ShowToast(const std::string& message, float duration) {
  auto* t = toastView.get();
  if (!t) return false;
  t->ShowToast(message, duration);
  return true;
}

bool UIManager::ShowToast(const std::string& message, float duration, Engine::Color background) {
  auto* t = toastView.get();
  if (!t) return false;
  t->ShowToast(message, duration, background);
  return true;
}

void UIManager::HideToast(const std::string& message) {
  if (ToastView* t = toastView.get()) t->HideToastIf(message);
}

void UIManager::ShowPurchaseCredited(int coins, int total) {
  // A calm green strip: a purchase that went through is good news.
  ShowToast(CreditedText(coins), 3.0f, Engine::Color(0.06f, 0.40f, 0.20f, 1));
  currentCoins = std::max(0, total);
  auto* c = coinView.get();
  if (!c) return;
  // In view over the shop and the payment panels, just under the toast.
  auto* toast = toastView.get();
  if (toast && toast->transform().parent() == c->transform().parent()) {
    int at = toast->transform().GetSiblingIndex();
    // Taking the counter out shifts later siblings down by one, hence the two cases. Counter at 2,
    // toast at 5: the toast slides to 4, the counter goes in at 4 and the toast ends at 5. Counter
    // at 7, toast at 5: the counter takes 5 and pushes the toast to 6.
    c->transform().SetSiblingIndex(c->transform().GetSiblingIndex() < at ? at - 1 : at);
  } else {
    c->transform().SetAsLastSibling();
  }
  // The coins fly in from the middle of the screen, where the purchase was, and the count climbs
  // to the saved balance; when a flight runs already, the count is set at once.
  const bool countUp = !c->IsPlayingCoinEffect() && coins > 0 && c->GetCoins() + coins == currentCoins;
  // Shown where a screen had it hidden (showing it anew reads the balance afresh).
  if (!c->canvasGroup || c->canvasGroup->alpha < 1) c->Show();
  // countUp was settled before the Show above, which loads the new balance and would hide the gap.
  // With 200 shown, 500 bought and a total of 700, the sum matches, so the count restarts at 200
  // and the flight adds 500. Had 700 been shown already, the total would be set directly.
  if (countUp) {
    c->SetCoins(currentCoins - coins);
    Engine::Vector3 from{0, 0, 0};
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(&c->transform())) {
      Engine::Rect r = rt->ScreenRect();
      // Screen pixels per unit of the counter's own space. A counter 200 units wide covering 300
      // pixels gives 1.5, so a screen centre 450 pixels to its right becomes 300 units. A width of
      // zero falls back to 1, which avoids dividing by zero.
      float perUnit = rt->size().x > 0 ? r.width / rt->size().x : 1;
      Engine::Vector2 centre{static_cast<float>(world().screenWidth) / 2, static_cast<float>(world().screenHeight) / 2};
      if (perUnit > 0) from = {(centre.x - r.center().x) / perUnit, (centre.y - r.center().y) / perUnit, 0};
    }
    c->PlayCoinEffect(coins, from);
  } else {
    c->SetCoins(currentCoins);
  }
}

void UIManager::SetCurrentGameLevel(int level) {
  currentGameLevel = std::max(1, level);
  if (GameManager* gm = FindGameManager(*this)) gm->SetCurrentGameLevel(level);
  Log("UIManager: Current game level set to {0}", currentGameLevel);
}

void UIManager::SetCoins(int amount) {
  currentCoins = std::max(0, amount);
  if (auto* c = coinView.get()) c->SetCoins(currentCoins);
  if (GameManager* gm = FindGameManager(*this)) gm->SetCoins(amount);
  Log("UIManager: Coins set to {0}", currentCoins);
}

// The amount goes to the counter or, where there is none, straight to the game manager. It must
// not go to both: the counter's total is written to the game manager by OnCoinsChanged, and the
// amount could count twice.
void UIManager::AddCoins(int amount) {
  currentCoins += amount;
  if (auto* c = coinView.get()) {
    c->AddCoins(amount);
  } else if (GameManager* gm = FindGameManager(*this)) {
    gm->AddCoins(amount);
  }
  Log("UIManager: Added {0} coins. Total: {1}", amount, currentCoins);
}

void UIManager::RemoveCoins(int amount) {
  currentCoins = std::max(0, currentCoins - amount);
  if (auto* c = coinView.get()) {
    c->RemoveCoins(amount);
  } else if (GameManager* gm = FindGameManager(*this)) {
    gm->RemoveCoins(amount);
  }
  Log("UIManager: Removed {0} coins. Total: {1}", amount, currentCoins);
}

// newAmount is the counter's whole total, not a difference, so it replaces the saved balance. A
// credit the counter has not taken in would be lost, which is why WinView refreshes it before a
// flight.
void UIManager::OnCoinsChanged(int newAmount) {
  currentCoins = newAmount;
  if (GameManager* gm = FindGameManager(*this)) gm->SetCoins(newAmount);
  Log("UIManager: Coins changed to {0}", newAmount);
}

// Serves real play too: WinView::GiveRewardWithCoinEffect sends its rewards through here. The
// position reaches the counter unchanged, and an amount of zero or less is replaced by
// testCoinAmount.
void UIManager::TestAddCoinsFromPosition(Engine::Vector3 position, int amount) {
  auto* c = coinView.get();
  if (!c) return;
  if (amount <= 0) amount = testCoinAmount;
  c->PlayCoinEffect(amount, position);
  Log("UIManager: Manually added {0} coins from position {1}", amount, position);
}

void UIManager::TestAddCoins() {
  auto* c = coinView.get();
  if (!c) {
    Debug::LogWarning("UIManager: Cannot test coin effect - CoinView is null");
    return;
  }
  Engine::Vector3 point = Engine::Input::mousePosition();
  if (auto* cam = Engine::Camera::main()) point = cam->ScreenToWorldPoint(point);
  point.z = 0;
  c->PlayCoinEffect(testCoinAmount, point);
  Log("UIManager: Added {0} coins with effect from position {1}", testCoinAmount, point);
}

// False without a counter, so WinView::WaitForFlight does not wait for a flight that cannot start.
bool UIManager::IsCoinEffectPlaying() const { return coinView && coinView->IsPlayingCoinEffect(); }

void UIManager::StopCoinEffect() {
  if (auto* c = coinView.get()) c->StopCoinEffect();
}

// The developer panel follows this switch at its next draw, but the level choice is made in
// Initialize, so currentGameLevel stays as it is here.
void UIManager::SetTestMode(bool enabled) {
  enableTestMode = enabled;
  Log("UIManager: Test mode {0}", enabled ? "enabled" : "disabled");
}

void UIManager::SetTestCoinAmount(int amount) {
  testCoinAmount = std::max(1, amount);
  Log("UIManager: Test coin amount set to {0}", testCoinAmount);
}

void UIManager::SetTestKey(Engine::Key key) {
  testCoinKey = key;
  Log("UIManager: Test key set to {0}", Engine::KeyName(key));
}

void UIManager::SetTestLevelIndex(int levelIndex) {
  testLevelIndex = std::max(1, levelIndex);
  Log("UIManager: Test level index set to {0}", testLevelIndex);
}

void UIManager::OnStartGameClicked() {
  Log("UIManager: Start game button clicked");
  if (GameManager* gm = FindGameManager(*this)) gm->StartGame();
  ShowGameView(currentGameLevel);
}

void UIManager::OnSettingButtonClicked() {
  Log("UIManager: Setting button clicked");
  ShowSettingsPanel();
}

void UIManager::OnShopBtnClicked() {
  Log("UIManager: Shop button clicked");
  ShowShopPanel();
}

void UIManager::OnBackToHomeClicked() {
  Log("UIManager: Back to home button clicked");
  ShowHomeView();
}

void UIManager::OnResetLevelClicked() { Log("UIManager: Reset level button clicked"); }

void UIManager::OnAddTubeBoosterUsed(UIBoosterButton* /*booster*/) { Log("UIManager: Add tube booster used"); }

std::string UIManager::ActiveViewName() const {
  const Utils::UIPanel* v = currentActiveView.get();
  if (!v) return "None";
  // UIPanel has virtual methods, so typeid on the object gives the actual screen's class. The null
  // check has to come first, because typeid of a dereferenced null pointer throws.
  const char* mangled = typeid(*v).name();
  int status = 0;
  // Given no buffer, the demangler allocates one with malloc, so it must be released with free,
  // not delete. On failure the raw name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
  return name;
}

std::vector<std::string> UIManager::DebugPanelLines() const {
  return {fmt::format("Test Mode: {0}", enableTestMode ? "ON" : "OFF"),
          fmt::format("Test Key: {0}", Engine::KeyName(testCoinKey)),
          fmt::format("Test Amount: {0}", testCoinAmount),
          fmt::format("Test Level Index: {0}", testLevelIndex),
          fmt::format("Current Coins: {0}", currentCoins),
          fmt::format("Current Level: {0}", currentGameLevel),
          "Active View: " + ActiveViewName(),
          fmt::format("Coin Effect Playing: {0}", Engine::TF(IsCoinEffectPlaying()))};
}

// Captions are compared by text and an unknown one does nothing. The coin buttons act on the real
// balance, not on a test copy.
void UIManager::PressDebugButton(const std::string& caption) {
  if (caption == kAddCoinsButton) {
    AddCoins(50);
  } else if (caption == kResetCoinsButton) {
    SetCoins(0);
  } else if (caption == kNextLevelButton) {
    Log("UIManager: Next Level button clicked - logic handled in WinView");
  }
}

void UIManager::OnGUI() {
  if (!DebugPanelVisible()) return;
  // Only inside the backend's immediate-mode frame; headless runs draw no panel.
  if (!world().onGuiBegin || !ImGui::GetCurrentContext()) return;
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowSize(ImVec2(350, 280));
  if (ImGui::Begin(kDebugTitle, nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
    for (const std::string& line : DebugPanelLines()) ImGui::TextUnformatted(line.c_str());
    for (const char* caption : {kAddCoinsButton, kResetCoinsButton, kNextLevelButton})
      if (ImGui::Button(caption)) PressDebugButton(caption);
  }
  // ImGui needs End after each Begin, even when Begin returns false for a collapsed window, so
  // this stays outside the if.
  ImGui::End();
}

}  // namespace Korvane::Managers
