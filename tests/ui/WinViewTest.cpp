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

// Doubling credits at once, then the doubled coins fly to the counter, which counts up to the
// saved balance; the buttons come back once they have landed, so next never starts while that
// flight is still to write its total.
TEST_F(WinViewTest, TheDoubledCreditSurvivesTheNextFlight) {
  PlayAndWin();
  TapUi(*win()->x2CoinButton);
  EXPECT_EQ(win()->coinRewardText->text, "200");
  EXPECT_EQ(SavedInt("CurrentCoins"), 1200);
  EXPECT_FALSE(win()->nextButton->interactable);
  EXPECT_TRUE(uiManager->IsCoinEffectPlaying()) << "the doubled coins fly";
  world.Step(1.1f);
  EXPECT_FALSE(win()->nextButton->interactable) << "not while they fly";
  UntilFlightEnds();
  EXPECT_EQ(CoinText(), "1200") << "the counter counted up to the saved balance";
  EXPECT_EQ(SavedInt("CurrentCoins"), 1200);
  world.Step(0.6f);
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
  UntilFlightEnds();
  world.Step(0.6f);
  win()->OnX2CoinButtonClicked();
  EXPECT_EQ(win()->GetCoinReward(), 400);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1000 + 200 + 400);
  UntilFlightEnds();
  EXPECT_EQ(CoinText(), "1600");
  EXPECT_EQ(SavedInt("CurrentCoins"), 1600);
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

TEST(WinStarsTest, StarsWeighTheMovesAgainstTheShortestSolution) {
  struct Case {
    int moves, best, stars;
  };
  const Case cases[] = {
      {4, 4, 3},    {3, 4, 3},  // as short as the proven best (or shorter, were the best not proven)
      {5, 4, 2},    {6, 4, 2},    {7, 4, 1},  {2, 1, 2}, {3, 1, 2}, {4, 1, 1},  // at least two moves' grace
      {18, 12, 2},  {19, 12, 1},                                              // half as many again
      {30, 0, 3},                                                             // no best known: no judging
  };
  for (const auto& c : cases)
    EXPECT_EQ(WinView::StarsFor(c.moves, c.best), c.stars) << c.moves << " moves, best " << c.best;
}

// On the real path: moves made on the board (undone ones too) against the level's steps.
struct RatingCase {
  const char* name;
  int detours;  // moves there and back before the winning one
  bool undone;  // and one more move, taken back with undo
  int stars;
  const char* line;
};

class WinRatingTest : public WinViewTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(WinRatingTest, TheWinScreenRatesTheMovesAgainstTheLevelsBest) {
  const RatingCase& c = GetParam();
  auto sprite = std::make_shared<Engine::Sprite>(), empty = std::make_shared<Engine::Sprite>();
  // One move wins (tube 1 onto tube 0); tube 2 is room for a detour.
  levels = {{{0, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
  world.prefs().SetInt("CurrentGameLevel", 3);
  Start([&] {
    for (size_t i = 0; i < levelManager->additionalLevels.size(); ++i) {
      auto level = BoardFixture::MakeLevel(levels[0], "Level" + std::to_string(i + 1));
      level->SetSteps(Korvane::Data::StepList{std::make_shared<Korvane::Data::StepData>(1, 0)});
      levelManager->additionalLevels[i] = level;
    }
    win()->starSprite = sprite;
    win()->emptyStarSprite = empty;
  });
  TapUi(*screens.homeView->normalModeButton);
  world.Step(2.5f);
  for (int i = 0; i < c.detours; ++i) {
    board->TransferCubes(T(1), T(2));
    world.Step(2);
    board->TransferCubes(T(2), T(1));
    world.Step(2);
  }
  if (c.undone) {
    // An undone move still counts: there once more, and taken back.
    board->TransferCubes(T(1), T(2));
    world.Step(2);
    ASSERT_TRUE(board->ExecuteUndo());
    world.Step(2);
  }
  board->TransferCubes(T(1), T(0));
  for (int i = 0; i < 60 * 6 && !Shown(win()); ++i) world.Frames(1);
  ASSERT_TRUE(Shown(win()));
  EXPECT_EQ(win()->EarnedStars(), c.stars);
  EXPECT_EQ(win()->movesText->text, c.line);
  world.Step(1.5f);
  for (size_t i = 0; i < win()->stars.size(); ++i) {
    EXPECT_EQ(win()->stars[i]->sprite, static_cast<int>(i) < c.stars ? sprite : empty) << "star " << i;
    EXPECT_FLOAT_EQ(win()->stars[i]->transform().localScale.x, 1) << "star " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, WinRatingTest,
                         ::testing::Values(RatingCase{"Shortest", 0, false, 3, "MOVES 1   BEST 1"},
                                           RatingCase{"OneUndone", 0, true, 2, "MOVES 2   BEST 1"},
                                           RatingCase{"DetourAndUndone", 1, true, 1, "MOVES 4   BEST 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The coins burst out of the reward where it stands on the screen, then fly to the counter: for
// next's reward and for the doubling alike.
class CoinBurstTest : public WinViewTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Presses, CoinBurstTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Doubling" : "Next"); });

TEST_P(CoinBurstTest, TheCoinFlightStartsAtTheRewardsPlaceOnTheScreen) {
  PlayAndWin();
  auto centre = [](const Engine::Component& c) {
    return dynamic_cast<Engine::RectTransform&>(c.transform()).ScreenRect().center();
  };
  Engine::Vector2 reward = centre(*win()->coinIcon);
  const float scale = win()->coinIcon->rectTransform()->ScaleFactor();  // screen pixels per canvas unit
  TapUi(GetParam() ? *win()->x2CoinButton : *win()->nextButton);
  world.Step(0.3f);  // spread out around their centre
  Engine::Vector2 sum;
  int n = 0;
  for (auto& coin : screens.coinView->coinObjects) {
    ASSERT_TRUE(coin && coin->activeInHierarchy());
    Engine::Vector2 at = centre(coin->transform());
    float r = Engine::Vector2::Distance(at, reward) / scale;
    EXPECT_GT(r, 65);  // the ring: radius 100, give or take 20 (and the first coins on their way)
    EXPECT_LT(r, 135);
    sum = sum + at;
    ++n;
  }
  Engine::Vector2 mean = sum * (1.0f / static_cast<float>(n));
  EXPECT_LT(Engine::Vector2::Distance(mean, reward) / scale, 20) << "the ring is centred on the reward";
  UntilFlightEnds();
}

}  // namespace
