#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "ads/AdsControl.h"
#include "engine/Camera.h"

using namespace Korvane::Managers;

namespace {

// The fixture's levels finish with one move: tube 1 onto tube 0.
class WinViewTest : public ScreenFixture::Screens {
 protected:
  void PlayAndWin(int level = 3) {
    world.prefs().SetInt("CurrentGameLevel", level);
    Start();
    TapUi(*screens.homeView->normalModeButton);
    world.Step(2.5f);
    board->TransferCubes(T(1), T(0));
    for (int i = 0; i < 60 * 6 && !Shown(screens.winView); ++i) world.Frames(1);
    ASSERT_TRUE(Shown(screens.winView));
    world.Step(1);  // the entrance
  }
  // Frames until the running flight ends; how many.
  int UntilFlightEnds() {
    int n = 0;
    while (uiManager->IsCoinEffectPlaying() && n < 600) {
      world.Frames(1);
      ++n;
    }
    return n;
  }
  WinView* win() const { return screens.winView; }
};

TEST_F(WinViewTest, NextCreditsAtOnceFliesTheCoinsAndStartsTheNextLevelHalfASecondLater) {
  PlayAndWin();
  EXPECT_EQ(win()->coinRewardText->text, "100");
  EXPECT_EQ(CoinText(), "1000");
  TapUi(*win()->nextButton);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1100);
  EXPECT_TRUE(uiManager->IsCoinEffectPlaying());
  EXPECT_FALSE(win()->nextButton->interactable);
  std::vector<int> shown;
  while (uiManager->IsCoinEffectPlaying()) {
    world.Frames(1);
    shown.push_back(screens.coinView->currentCoins);
  }
  EXPECT_EQ(shown.front(), 1000);
  EXPECT_EQ(shown.back(), 1100);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1100);
  world.Step(0.4f);
  EXPECT_TRUE(Shown(win()));
  world.Step(0.2f);
  EXPECT_FALSE(Shown(win()));
  EXPECT_TRUE(Shown(screens.gameView));
  EXPECT_EQ(SavedInt("CurrentGameLevel"), 4);
  EXPECT_EQ(screens.gameView->levelText->text, "4");
  EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
  EXPECT_GT(board->GetTubeCount(), 0);
}

TEST_F(WinViewTest, ASecondQuickPressOfNextIsIgnored) {
  PlayAndWin();
  TapUi(*win()->nextButton);
  TapUi(*win()->nextButton);
  UntilFlightEnds();
  world.Step(1);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1100);
  EXPECT_EQ(SavedInt("CurrentGameLevel"), 4);
}

TEST_F(WinViewTest, TheDoubledCreditSurvivesTheNextFlight) {
  PlayAndWin();
  TapUi(*win()->x2CoinButton);
  EXPECT_EQ(win()->coinRewardText->text, "200");
  EXPECT_EQ(SavedInt("CurrentCoins"), 1200);
  EXPECT_FALSE(win()->nextButton->interactable);
  world.Step(1.1f);
  ASSERT_TRUE(win()->nextButton->interactable);
  TapUi(*win()->nextButton);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1300);  // the next button still credits 100
  UntilFlightEnds();
  EXPECT_EQ(CoinText(), "1300");
  EXPECT_EQ(game->GetCurrentCoins(), 1300);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1300);
}

TEST_F(WinViewTest, DoublingTwiceCreditsTheDoubledRewardAgain) {
  PlayAndWin();
  win()->OnX2CoinButtonClicked();
  world.Step(1.1f);
  win()->OnX2CoinButtonClicked();
  EXPECT_EQ(win()->GetCoinReward(), 400);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1000 + 200 + 400);
  EXPECT_TRUE(log.Contains("WinView: Doubled coin reward from 200 to 400"));
}

TEST_F(WinViewTest, AfterTheLastLevelNextGoesHomeAndKeepsTheLevel) {
  PlayAndWin(6);
  TapUi(*win()->nextButton);
  UntilFlightEnds();
  world.Step(0.6f);
  EXPECT_TRUE(Shown(screens.homeView));
  EXPECT_FALSE(Shown(win()));
  EXPECT_EQ(SavedInt("CurrentGameLevel"), 6);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1100);
  EXPECT_TRUE(log.Contains("WinView: No more levels available - showing home view"));
}

TEST_F(WinViewTest, EntranceScalesTheTitleAndFadesTheRestWhileTheButtonsTakePressesAtOnce) {
  Start();
  uiManager->ShowWinView(100);
  EXPECT_FLOAT_EQ(win()->titleImage->transform().localScale.x, 0);
  auto* next = win()->nextButton->GetComponent<Engine::CanvasGroup>();
  auto* icon = win()->coinIcon->GetComponent<Engine::CanvasGroup>();
  ASSERT_NE(next, nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_FLOAT_EQ(next->alpha, 0);
  EXPECT_TRUE(win()->nextButton->interactable);
  EXPECT_TRUE(win()->x2CoinButton->interactable);
  world.Step(0.45f);
  EXPECT_FLOAT_EQ(icon->alpha, 0);  // its fade starts at 0.5 s
  world.Step(1);
  EXPECT_FLOAT_EQ(win()->titleImage->transform().localScale.x, 1);
  EXPECT_FLOAT_EQ(icon->alpha, 1);
  EXPECT_FLOAT_EQ(next->alpha, 1);
}

// The interstitial ration with remove-ads cleared: each showing asks once, a second after.
TEST_F(WinViewTest, EachShowingRequestsAnInterstitialASecondLater) {
  Start([this] { world.CreateGameObject("AdsControl").AddComponent<Korvane::Ads::AdsControl>(); });
  world.Frames(1);
  world.prefs().SetInt("removeAds", 0);
  ASSERT_FALSE(Korvane::Ads::AdsControl::Instance()->IsRemoveAds());
  std::vector<int> counter;
  for (int i = 0; i < 3; ++i) {
    uiManager->ShowWinView(100);
    world.Step(0.9f);
    EXPECT_EQ(world.prefs().GetInt("ShowAds", 0), i == 0 ? 0 : counter.back());
    world.Step(0.2f);
    counter.push_back(world.prefs().GetInt("ShowAds", -1));
  }
  EXPECT_EQ(counter, (std::vector<int>{1, 2, 0}));
}

}  // namespace
