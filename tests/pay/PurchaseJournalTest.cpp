// The purchase journal: an order is written down before its checkout, credited once with its
// coins in the same save, asked after again with growing waits, and never silently lost.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/managers/GameFixture.h"
#include "pay/FunctionDefine.h"
#include "pay/PurchaseJournal.h"

using NetWorkPayC::FunctionDefine;
using NetWorkPayC::PurchaseEntry;
using NetWorkPayC::PurchaseJournal;
using NetWorkPayC::PurchaseState;

namespace {

PurchaseEntry Order(const std::string& appId, int pack = 4, int coins = 5000) {
  PurchaseEntry e;
  e.app_order_id = appId;
  e.pack = pack;
  e.coins = coins;
  e.amount = 49.99;
  e.channel = "credit_card";
  return e;
}

class PurchaseJournalTest : public GameFixture::Game {
 protected:
  void SetUp() override {
    Game::SetUp();
    PurchaseJournal::SetClockForTests(now);
  }
  void TearDown() override {
    PurchaseJournal::SetClockForTests(std::nullopt);
    Game::TearDown();
  }
  void Advance(int64_t seconds) {
    now += seconds;
    PurchaseJournal::SetClockForTests(now);
  }
  // The journal as the saved file holds it, read by a store of its own.
  std::vector<PurchaseEntry> SavedJournal() {
    Engine::PrefsStore store;
    store.Open(dir_ / "prefs.json");
    nlohmann::json j = nlohmann::json::parse(store.GetString(PurchaseJournal::PrefKey, "[]"), nullptr, false);
    std::vector<PurchaseEntry> out;
    for (auto& item : j) {
      PurchaseEntry e;
      e.app_order_id = item.value("app_order_id", "");
      e.order_no = item.value("order_no", "");
      std::string s = item.value("state", "");
      e.state = s == "credited" ? PurchaseState::Credited : s == "failed" ? PurchaseState::Failed : PurchaseState::Pending;
      out.push_back(e);
    }
    return out;
  }
  int64_t now = 1'800'000'000;
};

TEST_F(PurchaseJournalTest, AnOrderIsSavedBeforeItsCheckoutAndLearnsItsNumber) {
  PurchaseJournal::Begin(Order("2026-12-24-1-111111-12345"));
  auto saved = SavedJournal();
  ASSERT_EQ(saved.size(), 1u) << "on disk before any request goes out";
  EXPECT_EQ(saved[0].state, PurchaseState::Pending);
  PurchaseJournal::NoteOrderNo("2026-12-24-1-111111-12345", "PC100");
  saved = SavedJournal();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].order_no, "PC100");
  // Known by either name; a second begin under the number does not make a second entry.
  PurchaseJournal::Begin([] {
    PurchaseEntry e = Order("");
    e.order_no = "PC100";
    return e;
  }());
  EXPECT_EQ(PurchaseJournal::Entries().size(), 1u);
  EXPECT_TRUE(PurchaseJournal::Find("2026-12-24-1-111111-12345"));
  EXPECT_EQ(PurchaseJournal::PendingNames(), (std::vector<std::string>{"PC100"}));
}

TEST_F(PurchaseJournalTest, ChecksWaitLongerEachTimeUpToTenMinutes) {
  PurchaseEntry e = Order("a");
  e.order_no = "PC1";
  PurchaseJournal::Begin(e);
  EXPECT_TRUE(PurchaseJournal::Due(now).empty()) << "a new order first gives its own flow time";
  EXPECT_EQ(PurchaseJournal::Due(now + PurchaseJournal::kNoAnswerAfterSeconds).size(), 1u);
  std::vector<int64_t> waits;
  for (int i = 0; i < 10; ++i) {
    PurchaseJournal::NoteUnsettled("PC1");
    waits.push_back(PurchaseJournal::Find("PC1")->nextCheck - now);
  }
  EXPECT_EQ(waits, (std::vector<int64_t>{5, 10, 20, 40, 80, 160, 320, 600, 600, 600}));
  // Past the stale bound it is no longer asked after, but it stays, pending, in the list.
  Advance(PurchaseJournal::kStaleAfterSeconds);
  EXPECT_TRUE(PurchaseJournal::Due(now).empty());
  EXPECT_EQ(PurchaseJournal::Find("PC1")->state, PurchaseState::Pending);
}

// An order no check could settle reads as not confirmed a day after the first such check, and
// keeps that time through saves; an order still waiting for its first check does not.
TEST_F(PurchaseJournalTest, AnOrderLeftUnsettledForADayIsNotConfirmed) {
  PurchaseJournal::Begin(Order("app-nc"));
  Advance(3600);
  EXPECT_FALSE(PurchaseJournal::NotConfirmed(*PurchaseJournal::Find("app-nc"), now + 2 * 24 * 3600))
      << "never asked after yet";
  PurchaseJournal::NoteUnsettled("app-nc");
  const int64_t first = now;
  Advance(600);
  PurchaseJournal::NoteUnsettled("app-nc");
  auto e = PurchaseJournal::Find("app-nc");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->unconfirmedSince, first) << "the first unsettled check counts";
  EXPECT_FALSE(PurchaseJournal::NotConfirmed(*e, first + PurchaseJournal::kNotConfirmedAfterSeconds - 1));
  EXPECT_TRUE(PurchaseJournal::NotConfirmed(*e, first + PurchaseJournal::kNotConfirmedAfterSeconds));
  PurchaseJournal::MarkFailed("app-nc");
  EXPECT_FALSE(PurchaseJournal::NotConfirmed(*PurchaseJournal::Find("app-nc"), first + 3 * 24 * 3600));
}

TEST_F(PurchaseJournalTest, ABrokenJournalIsKeptAsideNotLost) {
  Engine::Prefs::SetString(PurchaseJournal::PrefKey, "{not a list");
  EXPECT_TRUE(PurchaseJournal::Entries().empty());
  EXPECT_EQ(Engine::Prefs::GetString(std::string(PurchaseJournal::PrefKey) + ".unreadable"), "{not a list");
  // Entries without a name are dropped; unknown states read as pending (asking again is safe).
  Engine::Prefs::SetString(PurchaseJournal::PrefKey,
                           R"([{"coins":5},{"order_no":"X","state":"mystery","coins":"lots"},7])");
  auto all = PurchaseJournal::Entries();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].state, PurchaseState::Pending);
  EXPECT_EQ(all[0].coins, 0);
}

TEST_F(PurchaseJournalTest, FinishedEntriesAreTrimmedPendingOnesNever) {
  for (int i = 0; i < 3; ++i) PurchaseJournal::Begin(Order("pending-" + std::to_string(i)));
  for (size_t i = 0; i < PurchaseJournal::kFinishedKept + 20; ++i) {
    PurchaseJournal::Begin(Order("done-" + std::to_string(i)));
    PurchaseJournal::MarkFailed("done-" + std::to_string(i));
  }
  auto all = PurchaseJournal::Entries();
  EXPECT_EQ(all.size(), PurchaseJournal::kFinishedKept + 3);
  EXPECT_EQ(PurchaseJournal::PendingNames().size(), 3u);
  EXPECT_FALSE(PurchaseJournal::Find("done-0")) << "the oldest finished ones go first";
  EXPECT_TRUE(PurchaseJournal::Find("done-219"));
}

// The game manager's success handler, as the payment flows call it.
class CreditingTest : public PurchaseJournalTest {
 protected:
  void SetUp() override {
    PurchaseJournalTest::SetUp();
    Build([&] { fd = &world.CreateGameObject("FunctionDefine").AddComponent<FunctionDefine>(); });
    world.Frames(1);
  }
  NetWork::ChargeMallResponse::Commodity Pack4() const {
    NetWork::ChargeMallResponse::Commodity c;
    c.id = 4;
    c.amount = 49.99;
    c.posision = 5000;
    return c;
  }
  FunctionDefine* fd = nullptr;
};

TEST_F(CreditingTest, AnOrderIsCreditedOnceHoweverOftenItsSuccessIsReported) {
  PurchaseEntry e = Order("app-1");
  e.order_no = "PC7";
  PurchaseJournal::Begin(e);
  int before = game->GetCurrentCoins();
  fd->OnChargeSucc(Pack4(), "PC7");
  EXPECT_EQ(game->GetCurrentCoins(), before + 5000);
  // The coins and the mark are in the same saved file.
  EXPECT_EQ(SavedInt("CurrentCoins"), before + 5000);
  ASSERT_EQ(SavedJournal().size(), 1u);
  EXPECT_EQ(SavedJournal()[0].state, PurchaseState::Credited);
  // A success answered twice, or reported again by the reconciler, or under its other name.
  fd->OnChargeSucc(Pack4(), "PC7");
  fd->OnChargeSucc(Pack4(), "app-1");
  EXPECT_EQ(game->GetCurrentCoins(), before + 5000);
  EXPECT_TRUE(log.Contains("GameManager: order PC7 was credited already"));
  EXPECT_TRUE(log.Contains("GameManager: order app-1 was credited already"));
}

TEST_F(CreditingTest, AnOrderTheJournalNeverSawIsCreditedAndRemembered) {
  int before = game->GetCurrentCoins();
  fd->OnChargeSucc(Pack4(), "PC-new");
  fd->OnChargeSucc(Pack4(), "PC-new");
  EXPECT_EQ(game->GetCurrentCoins(), before + 5000);
  ASSERT_TRUE(PurchaseJournal::Find("PC-new"));
  EXPECT_EQ(PurchaseJournal::Find("PC-new")->coins, 5000);
}

TEST_F(CreditingTest, AFailedOrderThatTurnsOutPaidIsCreditedAfterAll) {
  PurchaseEntry e = Order("app-2");
  e.order_no = "PC8";
  PurchaseJournal::Begin(e);
  PurchaseJournal::MarkFailed("PC8");
  int before = game->GetCurrentCoins();
  fd->OnChargeSucc(Pack4(), "PC8");
  EXPECT_EQ(game->GetCurrentCoins(), before + 5000);
  EXPECT_EQ(PurchaseJournal::Find("PC8")->state, PurchaseState::Credited);
}

}  // namespace
