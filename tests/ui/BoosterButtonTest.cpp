/*
 * Presses the undo and add-tube boosters of the real game view and checks what changes with them:
 * the button's use count, the manager's data, the coin balance, the toast and the board. A shared
 * fixture starts a level from the home view and waits until the cubes have fallen; moves then go
 * straight to the board, and stepping the world lets them land. A test that writes a use count
 * into the manager's data refreshes the button before relying on it, while the ready or
 * unavailable look is read after a frame has run.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "game/board/Tube.h"

using namespace Korvane::Managers;
using Korvane::Data::BoosterType;

namespace {

// Strip colours of the toast: yellow goes with a use that is refused, red with a purchase that
// does not go through.
constexpr Engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Engine::Color kRed{1, 0, 0, 1};

// A level that one move does not finish: tube 0's top pair can go to the empty tube 2.
class BoosterButtonTest : public ScreenFixture::Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    // Each tube is listed from the top and 0 is an empty place, so tube 0 holds two cubes of 1
    // over one of 2, and tube 2 is empty.
    levels = {{{0, 1, 1, 2}, {0, 2, 2, 1}, {0, 0, 0, 0}}};
    world.prefs().SetInt("CurrentGameLevel", 3);  // past the tutorial and the level-2 hint
    Start();
    TapUi(*screens.homeView->normalModeButton);
    world.Step(2.5f);  // the cubes' opening fall
    undo = screens.gameView->undoButton.get();
    add = screens.gameView->addTubeButton.get();
  }
  // Skips the taps on the tubes and runs no frames itself: callers step the world for 3 s to let
  // the cubes land, or for two frames to catch them in flight.
  void Move(int from, int to) {
    board->TransferCubes(T(from), T(to));
  }
  std::string Toast() const { return screens.toastView->messageText->text; }
  Engine::Color Strip() const { return screens.toastView->backgroundImage->color; }
  // Hands out the manager's live record, so a write here changes the game's own data. The button
  // keeps its own count until RefreshFromBoosterManager is called.
  Korvane::Data::BoosterData& Data(BoosterType t) { return *boosters->GetBoosterData(t); }

  UIBoosterButton* undo = nullptr;
  UIBoosterButton* add = nullptr;
};

TEST_F(BoosterButtonTest, UndoWithAnEmptyHistoryIsRefusedWithAYellowToastAndSpendsNothing) {
  ASSERT_EQ(undo->CurrentCount(), 3);
  TapUi(*undo->boosterButton);
  EXPECT_EQ(Toast(), "No undo moves available!");
  EXPECT_EQ(Strip(), kYellow);
  EXPECT_EQ(undo->CurrentCount(), 3);
  EXPECT_EQ(Data(BoosterType::Undo).currentCount, 3);
  EXPECT_EQ(game->GetCurrentCoins(), 1000);
}

TEST_F(BoosterButtonTest, UndoWhileCubesStillFlyIsRefused) {
  Move(0, 2);
  world.Frames(2);
  // Called directly because TapUi runs two frames of its own, which would move the cubes further
  // along before the check.
  undo->OnButtonClick();
  EXPECT_EQ(Toast(), "Cannot undo while tubes are active!");
  EXPECT_EQ(Strip(), kYellow);
  EXPECT_EQ(undo->CurrentCount(), 3);
}

TEST_F(BoosterButtonTest, UndoAfterAMoveSpendsOneAndTakesTheMoveBack) {
  int raised = 0;
  auto sub = screens.gameView->OnUndoBoosterUsed.Subscribe([&](UIBoosterButton* b) {
    EXPECT_EQ(b, undo);
    ++raised;
  });
  Move(0, 2);
  world.Step(3);
  // Makes sure there is a move to take back, so the tap below tests a real use and not the
  // empty-history refusal.
  ASSERT_EQ(board->UndoCount(), 1);
  TapUi(*undo->boosterButton);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(undo->CurrentCount(), 2);
  EXPECT_EQ(Data(BoosterType::Undo).currentCount, 2);
  EXPECT_EQ(board->UndoCount(), 0);
  EXPECT_TRUE(log.Contains("GameView: Undo executed successfully!"));
}

TEST_F(BoosterButtonTest, TheTwoDisplayStates) {
  EXPECT_TRUE(undo->countImage->gameObject().activeSelf());
  EXPECT_FALSE(undo->coinImage->gameObject().activeSelf());
  EXPECT_EQ(undo->countText->text, "3");
  // At zero uses the count badge gives way to the coin price; the ad badge stays hidden.
  Data(BoosterType::Undo).currentCount = 0;
  undo->RefreshFromBoosterManager();
  EXPECT_FALSE(undo->countImage->gameObject().activeSelf());
  EXPECT_TRUE(undo->coinImage->gameObject().activeSelf());
  EXPECT_FALSE(undo->adImage->gameObject().activeSelf());
  EXPECT_EQ(undo->coinText->text, "200");
}

struct PriceCase {
  const char* name;
  int coins;
  bool affordable;
};

class UndoPriceTest : public BoosterButtonTest, public ::testing::WithParamInterface<PriceCase> {};

// With no uses left the undo button always answers a press: it buys uses when the coins cover
// the price, else it says they do not; short of coins it looks unavailable, in the one grey
// every booster wears when it cannot act.
TEST_P(UndoPriceTest, WithNoUsesLeftAPressBuysOrSaysTheCoinsAreShort) {
  const PriceCase& c = GetParam();
  game->SetCoins(c.coins);
  Data(BoosterType::Undo).currentCount = 0;
  undo->RefreshFromBoosterManager();
  Move(0, 2);
  world.Step(3);  // something to undo, so only the coins decide
  auto ready = std::make_shared<Engine::Sprite>(), greyed = std::make_shared<Engine::Sprite>();
  // Two separate sprite objects, so comparing the pointers tells which face the button is wearing.
  undo->readyFace = ready, undo->unavailableFace = greyed;
  world.Frames(1);
  EXPECT_TRUE(undo->boosterButton->interactable) << "a press always answers";
  auto* img = undo->boosterButton->GetComponent<Engine::Image>();
  EXPECT_EQ(img->color, (Engine::Color{1, 1, 1, 1})) << "no second, darker grey";
  EXPECT_EQ(img->sprite, c.affordable ? ready : greyed);
  EXPECT_EQ(undo->ShowsAvailable(), c.affordable);
  TapUi(*undo->boosterButton);
  if (c.affordable) {
    // The count is 3 and not 2 although a move is waiting to be undone: the press that buys does
    // not also use.
    EXPECT_EQ(undo->CurrentCount(), 3);
    EXPECT_EQ(game->GetCurrentCoins(), c.coins - 200);
  } else {
    EXPECT_EQ(Toast(), "Not enough coins to purchase booster!");
    EXPECT_EQ(Strip(), kRed);
    EXPECT_EQ(undo->CurrentCount(), 0);
    EXPECT_EQ(game->GetCurrentCoins(), c.coins);
  }
}

// The price is 200, so the cases sit on both sides of it: 200 coins buy and leave 0, 199 are
// refused and stay 199, and 5000 leave 4800.
INSTANTIATE_TEST_SUITE_P(Coins, UndoPriceTest,
                         ::testing::Values(PriceCase{"Exact", 200, true}, PriceCase{"OneShort", 199, false},
                                           PriceCase{"Plenty", 5000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoosterButtonTest, BuyingUndoWithCoinsFlashesTheCounterAndLowersTheSavedBalance) {
  Data(BoosterType::Undo).currentCount = 0;
  undo->RefreshFromBoosterManager();
  TapUi(*undo->boosterButton);
  EXPECT_EQ(undo->CurrentCount(), 3);  // bought, not used
  // The purchase must show in three places at once: the game's balance, the saved value and the
  // counter's text, each 1000 - 200 = 800.
  EXPECT_EQ(game->GetCurrentCoins(), 800);
  EXPECT_EQ(SavedInt("CurrentCoins"), 800);
  EXPECT_EQ(CoinText(), "800");
  EXPECT_EQ(screens.coinView->coinText->color, kRed);
  EXPECT_TRUE(log.Contains("GameView: Updated CoinView - New amount: 1000"));
  world.Step(1);
  EXPECT_NE(screens.coinView->coinText->color, kRed);
}

TEST_F(BoosterButtonTest, AddTubeWithNoUsesIsUsableButTooFewCoinsEndInARedToast) {
  game->SetCoins(10);
  Data(BoosterType::AddTube).currentCount = 0;
  add->RefreshFromBoosterManager();
  // Taking presses and looking available are separate states: the button stays interactable so
  // that a press can explain the refusal, even while ShowsAvailable is false.
  EXPECT_TRUE(add->boosterButton->interactable);
  world.Frames(1);
  EXPECT_FALSE(add->ShowsAvailable()) << "short of coins it looks it, as undo does";
  TapUi(*add->boosterButton);
  EXPECT_EQ(Toast(), "Not enough coins to purchase booster!");
  EXPECT_EQ(Strip(), kRed);
  EXPECT_EQ(add->CurrentCount(), 0);
  EXPECT_EQ(game->GetCurrentCoins(), 10);
}

TEST_F(BoosterButtonTest, TheFourthTubeOfALevelIsRefusedAndSpendsNothing) {
  // Nine uses outlast the three tubes a level allows (9 - 3 = 6), so the fourth press is refused
  // because of the limit and not for want of uses.
  Data(BoosterType::AddTube).currentCount = 9;
  add->RefreshFromBoosterManager();
  int before = board->GetTubeCount();
  for (int i = 0; i < 3; ++i) {
    TapUi(*add->boosterButton);
    world.Step(2);
  }
  EXPECT_EQ(board->GetTubeCount(), before + 3);
  EXPECT_EQ(add->CurrentCount(), 6);
  TapUi(*add->boosterButton);
  EXPECT_EQ(Toast(), "Maximum Add Tube limit reached for this level!");
  EXPECT_EQ(Strip(), kYellow);
  EXPECT_EQ(add->CurrentCount(), 6);
  EXPECT_EQ(board->GetTubeCount(), before + 3);
}

// While the board could not carry a booster out the button wears its unavailable look (and still
// takes presses, which say why); the look follows the board without any refresh.
TEST_F(BoosterButtonTest, TheButtonsLookUnavailableWhileTheirActionCannotBeTaken) {
  auto ready = std::make_shared<Engine::Sprite>(), greyed = std::make_shared<Engine::Sprite>();
  auto badge = std::make_shared<Engine::Sprite>(), greyBadge = std::make_shared<Engine::Sprite>();
  // Only undo is given an icon, so the fading of the icon is checked on that button alone.
  auto& icon = world.CreateGameObject("icon", &undo->transform()).AddComponent<Engine::Image>();
  for (UIBoosterButton* b : {undo, add}) {
    b->readyFace = ready, b->unavailableFace = greyed, b->readyBadge = badge, b->unavailableBadge = greyBadge;
  }
  undo->icon = &icon;
  auto face = [](UIBoosterButton* b) { return b->boosterButton->GetComponent<Engine::Image>()->sprite; };
  // Runs a frame so the button can catch up with the board, checks that face and badge both agree
  // with ShowsAvailable, and returns that state for the caller to judge.
  auto looksReady = [&](UIBoosterButton* b) {
    world.Frames(1);
    bool ready_ = b->ShowsAvailable();
    EXPECT_EQ(face(b), ready_ ? ready : greyed);
    EXPECT_EQ(b->countImage->sprite, ready_ ? badge : greyBadge);
    return ready_;
  };

  EXPECT_FALSE(looksReady(undo)) << "nothing to undo";
  EXPECT_FLOAT_EQ(icon.color.a, undo->unavailableIconAlpha);
  EXPECT_TRUE(undo->boosterButton->interactable) << "a press still says why";
  EXPECT_TRUE(looksReady(add));
  Move(0, 2);
  world.Step(3);
  EXPECT_TRUE(looksReady(undo));
  EXPECT_FLOAT_EQ(icon.color.a, 1);
  TapUi(*undo->boosterButton);
  world.Step(3);
  EXPECT_EQ(board->UndoCount(), 0);
  EXPECT_FALSE(looksReady(undo)) << "its one move was undone";

  Data(BoosterType::AddTube).currentCount = 9;
  add->RefreshFromBoosterManager();
  // The look is checked before each of the three tubes goes in. Six uses remain afterwards, so the
  // unavailable look at the end comes from the limit and not from the count.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(looksReady(add)) << i << " tubes added";
    TapUi(*add->boosterButton);
    world.Step(2);
  }
  EXPECT_FALSE(looksReady(add)) << "the level's three tubes are on the board";
}

// Once a tube is completed undo is refused for the rest of the level: the button says so.
class CompletedTubeTest : public ScreenFixture::Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    // One move completes tube 0; the other pair is left to sort.
    levels = {{{0, 1, 1, 1}, {0, 0, 0, 1}, {0, 2, 2, 2}, {0, 0, 0, 2}}};
    world.prefs().SetInt("CurrentGameLevel", 3);
    Start();
    TapUi(*screens.homeView->normalModeButton);
    world.Step(2.5f);
  }
};

TEST_F(CompletedTubeTest, UndoLooksUnavailableOnceATubeIsCompleted) {
  UIBoosterButton* undo = screens.gameView->undoButton.get();
  // Tube 1's single cube of 1 joins the three in tube 0 and fills it with one colour.
  board->TransferCubes(T(1), T(0));
  world.Step(3);
  ASSERT_TRUE(T(0)->IsCompleted());
  // The history still holds the move, which shows that the completed tube, and not an empty
  // history, makes undo unavailable.
  ASSERT_EQ(board->UndoCount(), 1);
  EXPECT_FALSE(undo->IsAvailableNow());
  world.Frames(1);
  EXPECT_FALSE(undo->ShowsAvailable());
}

TEST_F(BoosterButtonTest, TwoQuickUsesStartOnePulseThatEndsAtRest) {
  Move(0, 2);
  world.Step(3);
  // Moves the pair back again, so the history holds two moves and two undos can follow.
  Move(2, 0);
  world.Step(3);
  ASSERT_EQ(board->UndoCount(), 2);
  undo->OnButtonClick();
  world.Step(0.05f);
  EXPECT_TRUE(undo->isAnimating);
  world.Step(1);  // let the undo land
  float peak = 0;
  // A second use mid-pulse does not start another.
  undo->OnButtonClick();
  // The scale is sampled on every frame because its end value alone would not show how far the
  // pulse had grown on the way.
  for (int i = 0; i < 6; ++i) {
    world.Frames(1);
    peak = std::max(peak, undo->transform().localScale.x);
  }
  undo->OnButtonClick();
  for (int i = 0; i < 30; ++i) {
    world.Frames(1);
    peak = std::max(peak, undo->transform().localScale.x);
  }
  // The limit is the height of a single pulse, with a little room for rounding. A pulse that grew
  // from an already enlarged button would go past it.
  EXPECT_LE(peak, 1.1f + 1e-4f);
  EXPECT_FLOAT_EQ(undo->transform().localScale.x, 1.0f);
  EXPECT_FALSE(undo->isAnimating);
}

}  // namespace

namespace {

TEST_F(BoosterButtonTest, WithoutALoadedRewardedAdWatchingDoesNothing) {
  Data(BoosterType::Undo).currentCount = 0;
  Data(BoosterType::Undo).useAdsForPurchase = true;
  undo->RefreshFromBoosterManager();
  undo->WatchAds();
  EXPECT_EQ(undo->CurrentCount(), 0);
  // The missing log line shows that the call ended before the ad purchase was offered, and the
  // count stays at 0.
  EXPECT_FALSE(log.Contains("Show ads purchase option for Undo"));
}

struct RewardCase {
  const char* name;
  bool adsPurchase;
  int expectedCount;
  // Null means the case expects no message, and the toast checks are then skipped.
  const char* toast;
};

class EarnRewardTest : public BoosterButtonTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(EarnRewardTest, TheRewardBuysUsesOnlyForABoosterSoldForAds) {
  const RewardCase& c = GetParam();
  Data(BoosterType::Undo).currentCount = 0;
  Data(BoosterType::Undo).useAdsForPurchase = c.adsPurchase;
  undo->RefreshFromBoosterManager();
  int purchased = 0;
  auto sub = undo->OnBoosterPurchased.Subscribe([&](UIBoosterButton*) { ++purchased; });
  // Calls the reward step directly, so no ad has to be loaded or shown. The coins must stay at
  // 1000 in both cases, since a reward is not paid for with them.
  undo->EarnReward(std::nullopt);
  EXPECT_EQ(undo->CurrentCount(), c.expectedCount);
  // The purchase event goes with uses actually granted: once when the count rises to 3, not at all
  // when the reward is turned down.
  EXPECT_EQ(purchased, c.expectedCount > 0 ? 1 : 0);
  EXPECT_EQ(game->GetCurrentCoins(), 1000);
  if (c.toast) {
    EXPECT_EQ(Toast(), c.toast);
    EXPECT_EQ(Strip(), kRed);
  }
}

INSTANTIATE_TEST_SUITE_P(Ads, EarnRewardTest,
                         ::testing::Values(RewardCase{"SoldForAds", true, 3, nullptr},
                                           RewardCase{"SoldForCoins", false, 0, "Cannot purchase booster at this time!"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
