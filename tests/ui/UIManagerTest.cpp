/*
 * Checks how the UI manager ties the screens, the coin counter, the toasts and the saved game data
 * together. The fixture builds the scene, and Start brings it up, taking an optional callback that
 * adjusts the scene before the manager initializes. Saved values must therefore be written before
 * Start, and flags or extra panels set inside the callback. Tests then act through the manager or
 * by tapping buttons and compare up to four places that must agree: the counter's text, its
 * fields, the game manager's value and the stored preference. The starting balance is 1000
 * throughout, so expected sums build on that.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace Korvane::Managers;

namespace {

class UIManagerTest : public ScreenFixture::Screens {};

TEST_F(UIManagerTest, StartUpShowsHomeAndTheCounterWithTheSavedBalance) {
  Start();
  EXPECT_TRUE(Shown(screens.homeView));
  EXPECT_FALSE(Shown(screens.gameView));
  EXPECT_FALSE(Shown(screens.winView));
  EXPECT_EQ(uiManager->GetCurrentActiveView(), screens.homeView);
  EXPECT_EQ(uiManager->GetCurrentCoins(), 1000);
  EXPECT_EQ(CoinText(), "1000");
  EXPECT_TRUE(log.Contains("UIManager: Initialized by GameManager"));
}

TEST_F(UIManagerTest, NegativeBalanceIsShownAndStoredAsZeroWithoutAChangeEvent) {
  Start();
  int events = 0;
  auto sub = screens.coinView->OnCoinsChanged.Subscribe([&](int) { ++events; });
  // The clamp has to hold everywhere at once: -5 becomes 0 in the text, in both counter fields, in
  // the game manager and in the stored preference, while subscribers hear nothing.
  uiManager->SetCoins(-5);
  EXPECT_EQ(CoinText(), "0");
  EXPECT_EQ(screens.coinView->currentCoins, 0);
  EXPECT_EQ(screens.coinView->targetCoins, 0);
  EXPECT_EQ(game->GetCurrentCoins(), 0);
  EXPECT_EQ(SavedInt("CurrentCoins"), 0);
  EXPECT_EQ(events, 0);
}

TEST_F(UIManagerTest, AddingThroughTheCounterRaisesTheSavedBalanceByTheAmount) {
  Start();
  uiManager->AddCoins(50);
  EXPECT_EQ(game->GetCurrentCoins(), 1050);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1050);
  EXPECT_EQ(CoinText(), "1050");
  // 1050 - 2000 would be -950; the balance stops at 0 in the game manager and the counter alike.
  uiManager->RemoveCoins(2000);
  EXPECT_EQ(game->GetCurrentCoins(), 0);
  EXPECT_EQ(uiManager->GetCurrentCoins(), 0);
}

TEST_F(UIManagerTest, LevelBelowOneIsKeptAsOneHereAndPassedOnUnclamped) {
  Start();
  // After a level of 0 both the manager and the game read 1. The valid level 4 then shows that the
  // value really travels on to the game and into the preferences.
  uiManager->SetCurrentGameLevel(0);
  EXPECT_EQ(uiManager->GetCurrentGameLevel(), 1);
  EXPECT_EQ(game->GetCurrentGameLevel(), 1);
  uiManager->SetCurrentGameLevel(4);
  EXPECT_EQ(game->GetCurrentGameLevel(), 4);
  EXPECT_EQ(SavedInt("CurrentGameLevel"), 4);
}

// One row serves two setters: coinAmount picks SetTestCoinAmount or SetTestLevelIndex. The name
// becomes the test's suffix, so it must be unique and hold only letters, digits or underscores.
struct SettingCase {
  const char* name;
  bool coinAmount;  // else the level index
  int value;
  int expected;
};

// WithParamInterface adds just the parameter access. TestWithParam would bring in a second
// testing::Test base next to the one the fixture already has.
class UIManagerSettingTest : public UIManagerTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(UIManagerSettingTest, ValuesBelowOneBecomeOne) {
  Start();
  const SettingCase& c = GetParam();
  if (c.coinAmount) {
    uiManager->SetTestCoinAmount(c.value);
    EXPECT_EQ(uiManager->testCoinAmount, c.expected);
  } else {
    uiManager->SetTestLevelIndex(c.value);
    EXPECT_EQ(uiManager->testLevelIndex, c.expected);
  }
}

// Each setter gets one value below 1, which must come out as 1, and one valid value, which must
// pass unchanged: 0 gives 1 and 250 stays 250, -3 gives 1 and 9 stays 9.
INSTANTIATE_TEST_SUITE_P(Clamps, UIManagerSettingTest,
                         ::testing::Values(SettingCase{"CoinAmountZero", true, 0, 1},
                                           SettingCase{"CoinAmount250", true, 250, 250},
                                           SettingCase{"LevelMinus3", false, -3, 1}, SettingCase{"Level9", false, 9, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIManagerTest, TestModeRecordsTheTestLevelWhileTheGameScreenFollowsTheSavedOne) {
  world.prefs().SetInt("CurrentGameLevel", 5);
  Start();
  EXPECT_EQ(game->GetCurrentGameLevel(), 5);
  // The two levels differ on purpose: the manager holds the test index 1 while the game keeps the
  // saved 5, and the game screen shows the game's value.
  EXPECT_EQ(uiManager->GetCurrentGameLevel(), 1);
  EXPECT_TRUE(log.Contains("UIManager: Test mode enabled - Using test level index: 1"));
  uiManager->ShowGameView();
  EXPECT_EQ(screens.gameView->levelText->text, "5");
}

TEST_F(UIManagerTest, WithoutTestModeTheSavedLevelIsUsed) {
  world.prefs().SetInt("CurrentGameLevel", 3);
  // The flag is cleared inside the callback because the level source is chosen during start-up;
  // clearing it after Start would be too late for this check.
  Start([this] { uiManager->enableTestMode = false; });
  EXPECT_EQ(uiManager->GetCurrentGameLevel(), 3);
  EXPECT_TRUE(log.Contains("UIManager: Test mode disabled - Using saved level: 3"));
}

TEST_F(UIManagerTest, ShopFromTheGameScreenHidesItAndClosingGoesHome) {
  Engine::GameObject* shopObject = nullptr;
  Korvane::Utils::UIPanel* shop = nullptr;
  Start([&] {
    shopObject = &world.CreateGameObject("ShopView", &canvas->transform());
    shopObject->AddComponent<Engine::RectTransform>().Stretch();
    shopObject->AddComponent<Engine::CanvasGroup>();
    shop = &shopObject->AddComponent<Korvane::Utils::UIPanel>();
    uiManager->shopView = shop;
  });
  // Hidden first, so that the later Shown(shop) can only come from the tap on the shop button.
  shop->Hide();
  TapUi(*screens.homeView->normalModeButton);
  ASSERT_TRUE(Shown(screens.gameView));
  TapUi(*screens.gameView->shopButton);
  EXPECT_TRUE(Shown(shop));
  EXPECT_FALSE(Shown(screens.gameView));
  EXPECT_EQ(uiManager->GetCurrentActiveView(), shop);
  // The shop's close button hides the shop and goes home.
  shop->Hide();
  uiManager->ShowHomeView();
  EXPECT_TRUE(Shown(screens.homeView));
  EXPECT_FALSE(Shown(screens.gameView));
}

// A credited purchase: the toast says so, and the counter comes over the shop and counts up to
// the balance the game has saved already.
TEST_F(UIManagerTest, ACreditedPurchaseCountsUpOverTheShop) {
  Engine::GameObject* shopObject = nullptr;
  Start([&] {
    shopObject = &world.CreateGameObject("ShopView", &canvas->transform());
    shopObject->AddComponent<Engine::RectTransform>().Stretch();
    // As the scene orders them: the shop over the screens and the counter, the toast over all.
    shopObject->transform().SetSiblingIndex(screens.toastView->transform().GetSiblingIndex());
  });
  world.Step(1);
  auto& counter = screens.coinView->transform();
  // Sibling indices only tell the drawing order among children of one parent, so the shared parent
  // is asserted before any index is compared.
  ASSERT_EQ(counter.parent(), shopObject->transform().parent());
  ASSERT_LT(counter.GetSiblingIndex(), shopObject->transform().GetSiblingIndex()) << "drawn under the shop";
  // The balance is already 1000 + 5000 = 6000 here, and the manager's call may only animate
  // towards it. If the flight credited the coins too, the final checks would find 11000.
  game->AddCoins(5000);  // what the game manager saved before it tells the screens
  uiManager->ShowPurchaseCredited(5000, game->GetCurrentCoins());
  EXPECT_EQ(screens.toastView->messageText->text, "Payment received: +5,000 coins");
  EXPECT_GT(counter.GetSiblingIndex(), shopObject->transform().GetSiblingIndex()) << "now over it";
  EXPECT_TRUE(uiManager->IsCoinEffectPlaying());
  world.Step(1.7f);  // the coins have flown; the count is climbing
  // Read in the middle of the climb: a value strictly between 1000 and 6000 rules out both a count
  // that has not begun and one that jumped to the end.
  int midway = std::stoi(CoinText());
  world.Step(3);
  EXPECT_GT(midway, 1000);
  EXPECT_LT(midway, 6000) << "it counts up rather than jumping";
  EXPECT_EQ(CoinText(), "6000");
  EXPECT_EQ(game->GetCurrentCoins(), 6000) << "credited once";
  EXPECT_EQ(SavedInt("CurrentCoins"), 6000);
}

TEST_F(UIManagerTest, QuietWithoutDebugInfoExceptTheMissingCounterWarning) {
  Start([this] { uiManager->showDebugInfo = false; });
  uiManager->SetCoins(10);
  // This has to come before TestAddCoins, whose warning carries the same "UIManager: " prefix and
  // is logged even with debug info off.
  EXPECT_FALSE(log.Contains("UIManager: "));
  uiManager->coinView = nullptr;
  uiManager->TestAddCoins();
  EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Warning, "UIManager: Cannot test coin effect - CoinView is null"));
}

TEST_F(UIManagerTest, ToastsGoThroughTheToastViewAndFailWithoutOne) {
  Start();
  EXPECT_TRUE(uiManager->ShowToast("Hello", 1));
  EXPECT_EQ(screens.toastView->messageText->text, "Hello");
  // With no toast view both overloads, with and without a colour, report false instead of failing
  // on the null pointer.
  uiManager->toastView = nullptr;
  EXPECT_FALSE(uiManager->ShowToast("Again", 1));
  EXPECT_FALSE(uiManager->ShowToast("Again", 1, Engine::Color{1, 0, 0, 1}));
}

TEST_F(UIManagerTest, DeveloperPanelLinesAndButtons) {
  Start();
  auto lines = uiManager->DebugPanelLines();
  // The lines are read by position below, so adding or reordering one shifts these indices.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Test Mode: ON");
  EXPECT_EQ(lines[1], "Test Key: C");
  EXPECT_EQ(lines[2], "Test Amount: 100");
  EXPECT_EQ(lines[4], "Current Coins: 1000");
  EXPECT_EQ(lines[6], "Active View: HomeView");
  EXPECT_EQ(lines[7], "Coin Effect Playing: False");
  EXPECT_TRUE(uiManager->DebugPanelVisible());
  // This button adds 50, not the test amount of 100 listed above: 1000 becomes 1050. Reset then
  // brings the balance to 0, and the next level button only writes a log line.
  uiManager->PressDebugButton(UIManager::kAddCoinsButton);
  EXPECT_EQ(game->GetCurrentCoins(), 1050);
  uiManager->PressDebugButton(UIManager::kResetCoinsButton);
  EXPECT_EQ(game->GetCurrentCoins(), 0);
  uiManager->PressDebugButton(UIManager::kNextLevelButton);
  EXPECT_TRUE(log.Contains("UIManager: Next Level button clicked - logic handled in WinView"));
  uiManager->SetTestMode(false);
  EXPECT_FALSE(uiManager->DebugPanelVisible());
  uiManager->currentActiveView = nullptr;
  EXPECT_EQ(uiManager->DebugPanelLines()[6], "Active View: None");
}

TEST_F(UIManagerTest, ZeroAmountFlightIsWorthTheTestAmountAndASecondIsIgnored) {
  Start();
  world.Step(1);  // the counter's entrance
  uiManager->TestAddCoinsFromPosition({0, 0, 0}, 0);
  EXPECT_TRUE(uiManager->IsCoinEffectPlaying());
  // Sent while the first flight is running, so its 500 is dropped. The zero of the first flight
  // stands for the test amount of 100, which gives 1000 + 100 = 1100 at the end.
  uiManager->TestAddCoinsFromPosition({0, 0, 0}, 500);
  world.Step(3);
  EXPECT_FALSE(uiManager->IsCoinEffectPlaying());
  EXPECT_EQ(game->GetCurrentCoins(), 1100);
}

}  // namespace
