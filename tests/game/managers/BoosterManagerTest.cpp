/*
 * Follows the two booster counts through use, purchase, saving, loading and reset, checking the
 * stored text, the events and the log lines as well as the returned values. Most tests call Build
 * and then run one frame, because until then the manager has no booster data to look up. From
 * there the counts start at 3 for Undo and 2 for AddTube. Several tests change a count directly
 * through the data pointers, which saves nothing, to see which later call writes or reloads it.
 */
#include "game/managers/BoosterManager.h"

#include <gtest/gtest.h>

#include "GameFixture.h"

using namespace Engine;
using namespace GameFixture;
using Korvane::Data::BoosterData;
using Korvane::Data::BoosterType;

namespace {
using BoosterManagerTest = Game;
}

// No frame is run after Build, so the manager is asked before its data exists. It has to answer 0
// and refuse the use, with a warning.
TEST_F(BoosterManagerTest, LookupsBeforeInitFindNothing) {
  Build();
  EXPECT_EQ(boosters->GetBoosterCount(BoosterType::Undo), 0);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "BoosterManager: Booster data not found for type Undo"));
  EXPECT_FALSE(boosters->UseBooster(BoosterType::AddTube));
}

TEST_F(BoosterManagerTest, UsingUndoFourTimes) {
  Build();
  world.Frames(1);
  std::vector<int> used;
  // The handler sees the count after the use, so three uses from 3 record 2, 1, 0. The refused
  // fourth use raises no event.
  auto sub = boosters->OnBoosterUsed.Subscribe([&](BoosterType, const BoosterData& d) { used.push_back(d.currentCount); });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(boosters->UseBooster(BoosterType::Undo)) << i;
  EXPECT_FALSE(boosters->UseBooster(BoosterType::Undo));
  EXPECT_EQ(used, (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "BoosterManager: Cannot use Undo booster - No uses remaining"));
  EXPECT_TRUE(log.Contains("BoosterManager: Used Undo booster - Remaining: 0"));
  world.prefs().Flush();  // written by the store's writer thread, at once
  // A second store opened on the same file reads what reached the disk, not the value the running
  // world holds in memory.
  PrefsStore saved;
  saved.Open(dir_ / "prefs.json");
  EXPECT_EQ(saved.GetString("BoosterData"), "{\"undoCount\":0,\"addTubeCount\":2}");
  EXPECT_TRUE(boosters->NeedsPurchase(BoosterType::Undo));
  EXPECT_FALSE(boosters->CanUseBooster(BoosterType::Undo));
}

TEST_F(BoosterManagerTest, BuyingWithCoinsNeedsTheFullPriceAndLeavesTheBalanceAlone) {
  Build();
  world.Frames(1);
  std::vector<int> spent;
  auto sub = boosters->OnCoinsSpent.Subscribe([&](int c) { spent.push_back(c); });
  // One coin short of the price of 200, to pin the exact limit.
  game->SetCoins(199);
  EXPECT_FALSE(boosters->PurchaseBoosterWithCoins(BoosterType::Undo));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning,
                             "BoosterManager: Not enough coins to purchase Undo booster (Cost: 200, Available: 199)"));
  game->SetCoins(200);
  EXPECT_TRUE(boosters->PurchaseBoosterWithCoins(BoosterType::Undo));
  // A purchase adds to what is there: 3 and 3 more make 6.
  EXPECT_EQ(boosters->GetBoosterCount(BoosterType::Undo), 6);
  // A single entry shows that the refused purchase raised no event.
  EXPECT_EQ(spent, (std::vector<int>{200}));
  EXPECT_EQ(game->GetCurrentCoins(), 200);  // the coin counter takes them off, not this
  // This succeeds on the same 200 coins because the first purchase did not lower the balance.
  // AddTube goes from 2 to 4.
  EXPECT_TRUE(boosters->PurchaseBoosterWithCoins(BoosterType::AddTube));
  EXPECT_EQ(boosters->GetBoosterCount(BoosterType::AddTube), 4);
}

TEST_F(BoosterManagerTest, CoinBoostersRefuseTheAdsRoad) {
  Build();
  world.Frames(1);
  for (BoosterType t : {BoosterType::Undo, BoosterType::AddTube}) {
    EXPECT_FALSE(boosters->PurchaseBoosterWithAds(t));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, std::string("BoosterManager: ") + Korvane::Data::BoosterTypeName(t) +
                                                      " booster uses coins for purchase, not ads"));
  }
}

TEST_F(BoosterManagerTest, AnAdsAddTubeIsRefusedAtTheLimitWithAYellowToast) {
  Build();
  world.Frames(1);
  game->StartGame();
  world.Step(2.5f);
  // AddTube is bought with coins by default, and the ads road would be refused for that reason
  // before the limit could matter.
  boosters->AddTubeBoosterData()->useAdsForPurchase = true;
  EXPECT_TRUE(boosters->PurchaseBoosterWithAds(BoosterType::AddTube));
  EXPECT_EQ(boosters->GetBoosterCount(BoosterType::AddTube), 4);
  // The limit concerns tubes added to the board in this level, not boosters held: the purchase
  // above passed with none added, and the same call is refused after three.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(board->AddNewTube());
  EXPECT_FALSE(boosters->PurchaseBoosterWithAds(BoosterType::AddTube));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning,
                             "BoosterManager: Cannot purchase AddTube booster - reached maximum limit (3) for this level"));
  ASSERT_FALSE(ui->toasts.empty());
  EXPECT_EQ(ui->toasts.back(), "Maximum Add Tube limit reached for this level!");
  Color c = ui->toastColors.back();
  // Colour parts run from 0 to 1, so they are scaled to compare with 255, 235, 4.
  EXPECT_NEAR(c.r * 255, 255, 0.01);
  EXPECT_NEAR(c.g * 255, 235, 0.01);
  EXPECT_NEAR(c.b * 255, 4, 0.01);
}

TEST_F(BoosterManagerTest, SavedEntriesAreReadAsStoredOrReplacedWhenBroken) {
  struct Case {
    const char* stored;
    int undo, add;
    bool error;
  };
  // A readable object is taken as it stands, so a missing addTubeCount gives 0 and not the default
  // 2. Text that is not JSON, an array, or a member of the wrong type brings back both defaults
  // and logs an error.
  for (Case c : {Case{"{\"undoCount\":7,\"addTubeCount\":1}", 7, 1, false},
                 Case{"{\"undoCount\":-2}", 0, 0, false},  // missing members and negative counts read as 0
                 Case{"null", 3, 2, false},                 // nothing recorded: defaults, silently
                 Case{"not json at all", 3, 2, true},
                 Case{"[1, 2]", 3, 2, true},
                 Case{"{\"undoCount\":\"many\"}", 3, 2, true}}) {
    // Each case has its own world and log capture, so no stored entry or error carries over. The
    // entry must be in place before Init reads it.
    TestWorld w;
    w.prefs().SetString("BoosterData", c.stored);
    LogCapture capture;
    auto& m = w.CreateGameObject("B").AddComponent<Korvane::Managers::BoosterManager>();
    m.Init();
    EXPECT_EQ(m.GetBoosterCount(BoosterType::Undo), c.undo) << c.stored;
    EXPECT_EQ(m.GetBoosterCount(BoosterType::AddTube), c.add) << c.stored;
    EXPECT_EQ(capture.Contains("BoosterManager: Failed to load booster data - "), c.error) << c.stored;
    if (c.error) {
      // After a failed load the defaults are also written back, replacing the broken entry.
      EXPECT_EQ(w.prefs().GetString("BoosterData"), "{\"undoCount\":3,\"addTubeCount\":2}") << c.stored;
    }
  }
}

TEST_F(BoosterManagerTest, CountsAreSavedWhenTheAppLeavesAndOnDestroy) {
  Build();
  world.Frames(1);
  // Each change below is made without saving, so the new number can only reach the store through
  // the event that follows it. Destroying the manager comes last, as it cannot be used afterwards.
  boosters->UndoBoosterData()->currentCount = 9;  // changed without a save
  world.SendApplicationPause(true);
  EXPECT_EQ(world.prefs().GetString("BoosterData"), "{\"undoCount\":9,\"addTubeCount\":2}");
  boosters->AddTubeBoosterData()->currentCount = 5;
  world.SendApplicationFocus(false);
  EXPECT_EQ(world.prefs().GetString("BoosterData"), "{\"undoCount\":9,\"addTubeCount\":5}");
  boosters->UndoBoosterData()->currentCount = 1;
  world.DestroyImmediate(boosters->gameObject());
  EXPECT_EQ(world.prefs().GetString("BoosterData"), "{\"undoCount\":1,\"addTubeCount\":5}");
}

TEST_F(BoosterManagerTest, ResetsRaiseStateChangesForBoth) {
  Build();
  world.Frames(1);
  boosters->UseBooster(BoosterType::Undo);
  boosters->UseBooster(BoosterType::AddTube);
  // Subscribing after the two uses keeps their own events out of the list.
  std::vector<BoosterType> changed;
  auto sub = boosters->OnBoosterStateChanged.Subscribe([&](BoosterType t, const BoosterData&) { changed.push_back(t); });
  boosters->ResetAllBoosters();
  EXPECT_EQ(changed, (std::vector<BoosterType>{BoosterType::Undo, BoosterType::AddTube}));
  EXPECT_EQ(boosters->GetBoosterCount(BoosterType::Undo), 3);
  boosters->UseBooster(BoosterType::AddTube);
  boosters->ResetBooster(BoosterType::AddTube);
  EXPECT_TRUE(log.Contains("BoosterManager: AddTube booster reset to default count: 2"));
  // Init starts again from the defaults and then the saved counts.
  boosters->UndoBoosterData()->currentCount = 40;
  boosters->Init();
  EXPECT_EQ(boosters->GetBoosterCount(BoosterType::Undo), 3);
}

TEST(BoosterDataTest, RecordOperations) {
  BoosterData d(BoosterType::AddTube, 2, 200, false, 2);
  EXPECT_TRUE(d.isUnlocked);
  EXPECT_TRUE(d.UseBooster());
  EXPECT_TRUE(d.UseBooster());
  // The third use is refused and leaves the count at 0, not below.
  EXPECT_FALSE(d.UseBooster());
  EXPECT_TRUE(d.NeedsPurchase());
  // An amount of 0 adds the record's own 2, whereas 5 is added as given, from 2 to 7. Reset then
  // sets the count back to 2 whatever it was.
  d.AddBoosters(0);
  EXPECT_EQ(d.currentCount, 2);
  d.AddBoosters(5);
  EXPECT_EQ(d.currentCount, 7);
  d.Reset();
  EXPECT_EQ(d.currentCount, 2);
  EXPECT_TRUE(d.HasCount());
}
