/*
 * Checks the coin counter in the running game: a gain sends coins flying and climbs to its total
 * over many frames, while a loss drops the count at once and flashes the text red. The fixture
 * records what the counter reports through OnCoinsChanged, and tests compare those reports with
 * the text and the game's balance. A flight must run to its end to report; stopping it early
 * leaves the count where it stood. The frames have to be stepped by the test, as nothing moves
 * between steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ScreenFixture.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

using namespace Korvane::Managers;

namespace {

class CoinViewTest : public ScreenFixture::Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    Start();
    world.Step(1);  // past the counter's entrance
    coins = screens.coinView;
    // Subscribing after start-up keeps any earlier reports out of the list, so each test begins
    // with no events.
    sub = coins->OnCoinsChanged.Subscribe([this](int c) { events.push_back(c); });
  }
  CoinView* coins = nullptr;
  std::vector<int> events;
  Engine::Subscription sub;
};

TEST_F(CoinViewTest, FlightOf250From1000ClimbsFrameByFrameAndReportsOnce) {
  coins->PlayCoinEffect(250, Engine::Vector3{0, 0, 0});
  ASSERT_TRUE(coins->IsPlayingCoinEffect());
  std::vector<int> seen;
  // The limit of 180 frames is 3 s, so a flight that does not end fails the check below instead of
  // hanging the test.
  for (int i = 0; i < 60 * 3 && coins->IsPlayingCoinEffect(); ++i) {
    world.Frames(1);
    seen.push_back(coins->currentCoins);
  }
  EXPECT_FALSE(coins->IsPlayingCoinEffect());
  EXPECT_EQ(events, std::vector<int>{1250});
  EXPECT_EQ(CoinText(), "1250");
  EXPECT_EQ(game->GetCurrentCoins(), 1250);
  // Climbs without stepping back, through values in between.
  int between = 0;
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i], seen[i - 1]);
    if (seen[i] > 1000 && seen[i] < 1250) ++between;
  }
  // Counts frames, not distinct values: more than 30 at 60 a second means the climb lasts over
  // half a second.
  EXPECT_GT(between, 30);
  // The text punches, then comes back to its rest scale.
  world.Frames(3);
  EXPECT_GT(coins->coinText->transform().localScale.x, 1.0f);
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(coins->coinText->transform().localScale.x, 1.0f);
  // The coins are parked and hidden again.
  for (auto& c : coins->coinObjects) EXPECT_FALSE(c->activeSelf());
}

// Coins in flight are only a picture: a tap where one passes still reaches what lies under it (a
// pack in the shop right after a purchase, say).
TEST_F(CoinViewTest, FlyingCoinsNeverTakeATap) {
  coins->PlayCoinEffect(250, Engine::Vector3{0, 0, 0});
  world.Frames(10);
  int checked = 0;
  for (auto& c : coins->coinObjects) {
    // Coins not on screen cannot be hit, so they are passed over. The count after the loop makes
    // sure at least one coin was really tested.
    if (!c->activeInHierarchy()) continue;
    auto* rt = dynamic_cast<Engine::RectTransform*>(&c->transform());
    ASSERT_TRUE(rt);
    Engine::Graphic* top = Engine::EventSystem::RaycastTop(world, rt->ScreenRect().center());
    EXPECT_TRUE(!top || &top->gameObject() != c.get()) << c->name << " took the tap";
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(CoinViewTest, SpendingDuringAFlightDoesNothing) {
  coins->PlayCoinEffect(100);
  world.Frames(2);
  // The spending is dropped, not queued: the flight ends at 1000 + 100 = 1100 and not at 1050.
  coins->PlayCoinEffect(-50);
  EXPECT_EQ(coins->currentCoins, 1000);
  EXPECT_FALSE(log.Contains("CoinView: Playing coin spending effect"));
  EXPECT_TRUE(events.empty());
  world.Step(3);
  EXPECT_EQ(events, std::vector<int>{1100});
}

TEST_F(CoinViewTest, SpendingMoreThanHeldShowsTheDebtAndTheGameStoresZero) {
  // SetCoins raises no event, which is why the -20 from 30 - 50 is the only one recorded.
  coins->SetCoins(30);
  Engine::Color rest = coins->coinText->color;
  coins->PlayCoinEffect(-50);
  EXPECT_EQ(CoinText(), "-20");
  EXPECT_EQ(events, std::vector<int>{-20});
  EXPECT_EQ(game->GetCurrentCoins(), 0);
  EXPECT_TRUE(log.Contains("CoinView: Playing coin spending effect - Amount: 50"));
  // Red 0.2 s, back 0.1 s, red 0.2 s, back.
  auto colourAt = [&](float t, float& clock) {
    world.Step(t - clock);
    clock = t;
    return coins->coinText->color;
  };
  float clock = 0;
  EXPECT_EQ(coins->coinText->color, (Engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(colourAt(0.25f, clock), rest);
  EXPECT_EQ(colourAt(0.35f, clock), (Engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(colourAt(0.6f, clock), rest);
}

TEST_F(CoinViewTest, FourSlotsSpreadAtRightAnglesWithinTheJitteredRadius) {
  // Slot i lies at i * 90 degrees, at the radius plus its own jitter. Slot 0 is at x = 10 + (100 -
  // 20) = 90, slot 1 at y = 20 + 120 = 140, slot 2 at x = 10 - 100 = -90 and slot 3 at y = 20 -
  // 105 = -85.
  auto at = CoinView::SpreadPositions({10, 20, 0}, 4, 100, {-20, 20, 0, 5});
  ASSERT_EQ(at.size(), 4u);
  EXPECT_NEAR(at[0].x, 90, 1e-3);
  EXPECT_NEAR(at[0].y, 20, 1e-3);
  EXPECT_NEAR(at[1].x, 10, 1e-3);
  EXPECT_NEAR(at[1].y, 140, 1e-3);
  EXPECT_NEAR(at[2].x, -90, 1e-3);
  EXPECT_NEAR(at[3].y, -85, 1e-3);
}

TEST_F(CoinViewTest, CoinsSpreadInsideTheRingDuringAFlight) {
  // Both lists are cut to the same length because a coin and its parking place share an index.
  coins->coinObjects.resize(4);
  coins->coinOriginalPositions.resize(4);
  coins->PlayCoinEffect(10, Engine::Vector3{0, 0, 0});
  world.Step(0.32f);  // spread done, first coin not yet far
  // Slot 0 is left out, as the first coin may already be leaving the ring.
  for (size_t i = 1; i < 4; ++i) {
    auto* rt = dynamic_cast<Engine::RectTransform*>(&coins->coinObjects[i]->transform());
    ASSERT_NE(rt, nullptr);
    float r = std::hypot(rt->anchoredPosition.x, rt->anchoredPosition.y);
    EXPECT_GE(r, 79.9f);
    EXPECT_LE(r, 120.1f);
    float angle = std::atan2(rt->anchoredPosition.y, rt->anchoredPosition.x) * 180 / 3.14159265f;
    // atan2 answers between -180 and 180, so slot 3 comes out near -90 and is turned into 270 for
    // the comparison.
    if (angle < 0) angle += 360;
    EXPECT_NEAR(angle, 90.0f * static_cast<float>(i), 0.5f);
  }
}

TEST_F(CoinViewTest, StopDuringTheClimbKeepsTheCountRaisesNothingAndParksTheCoins) {
  coins->PlayCoinEffect(1000, Engine::Vector3{0, 0, 0});
  world.Step(0.3f + 0.9f + 0.5f);
  // Read from the counter rather than worked out; the two checks below only require that the stop
  // falls inside the climb.
  int mid = coins->currentCoins;
  EXPECT_GT(mid, 1000);
  EXPECT_LT(mid, 2000);
  coins->StopCoinEffect();
  EXPECT_FALSE(coins->IsPlayingCoinEffect());
  world.Step(2);
  EXPECT_EQ(coins->currentCoins, mid);
  EXPECT_TRUE(events.empty());
  for (size_t i = 0; i < coins->coinObjects.size(); ++i) {
    auto* rt = dynamic_cast<Engine::RectTransform*>(&coins->coinObjects[i]->transform());
    EXPECT_FALSE(rt->gameObject().activeSelf());
    EXPECT_EQ((Engine::Vector3{rt->anchoredPosition.x, rt->anchoredPosition.y, 0}), coins->coinOriginalPositions[i]);
  }
}

TEST_F(CoinViewTest, HideDuringTheEntranceIsIgnored) {
  coins->Show();
  world.Step(0.2f);
  // This call is lost, not postponed: the counter is still fully visible half a second later, and
  // it takes a second Hide to fade it.
  coins->Hide();
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(coins->canvasGroup->alpha, 1);
  EXPECT_FALSE(coins->isAnimating);
  coins->Hide();
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(coins->canvasGroup->alpha, 0);
  EXPECT_FALSE(coins->canvasGroup->interactable);
}

TEST_F(CoinViewTest, RemoveStopsAtZeroAndAddReports) {
  // Unlike spending through PlayCoinEffect, removal stops at 0 and leaves no debt, so adding 7
  // afterwards gives 7.
  coins->RemoveCoins(5000);
  coins->AddCoins(7);
  EXPECT_EQ(events, (std::vector<int>{0, 7}));
  EXPECT_EQ(game->GetCurrentCoins(), 7);
}

// The count saturates at the ends of what a save holds (the game manager's balance does the
// same) instead of wrapping round to a debt.
TEST_F(CoinViewTest, CountsStopAtTheEndsOfTheirRange) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* what;
    int from;
    std::function<void()> act;
    int shown;
  };
  // Plain int sums would overflow in these cases. Removing kMin, for instance, means adding
  // 2147483648 to 1000, which is beyond kMax, so the count stops at kMax.
  const Case cases[] = {
      {"a reward at the top", kMax, [&] { coins->PlayCoinEffect(100); }, kMax},
      {"a reward that passes the top", kMax - 10, [&] { coins->PlayCoinEffect(1000); }, kMax},
      {"a reward of the most there is", 1, [&] { coins->PlayCoinEffect(kMax); }, kMax},
      {"adding at the top", kMax, [&] { coins->AddCoins(5); }, kMax},
      {"adding a debt at the bottom", kMin + 1, [&] { coins->AddCoins(-5); }, kMin},
      {"removing a debt", 1000, [&] { coins->RemoveCoins(kMin); }, kMax},
      {"spending the most there is", -1, [&] { coins->PlayCoinEffect(kMin); }, kMin},
  };
  for (const auto& c : cases) {
    // Lets the effects of the previous case finish before its events are cleared, so they cannot
    // leak into this one.
    world.Step(3);
    events.clear();
    coins->SetCoins(c.from);
    c.act();
    // Stays empty for cases that start no flight, and the climb check below then has nothing to
    // compare.
    std::vector<int> seen;
    for (int i = 0; i < 60 * 3 && coins->IsPlayingCoinEffect(); ++i) {
      world.Frames(1);
      seen.push_back(coins->currentCoins);
    }
    EXPECT_EQ(events, std::vector<int>{c.shown}) << c.what;
    EXPECT_EQ(CoinText(), std::to_string(c.shown)) << c.what;
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << c.what << ": a climb never drops";
  }
}

}  // namespace
