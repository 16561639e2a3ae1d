// The purchase journal: an order is written down before its checkout, credited once with its
// coins in the same save, asked after again with growing waits, and never silently lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
      e.state = s == "credited" ? PurchaseState::Credited
                : s == "failed" ? PurchaseState::Failed
                                : PurchaseState::Pending;
      out.push_back(e);
    }
    return out;
  }
  std::string AsideText() const {
    std::ifstream in(PurchaseJournal::AsidePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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

// One bad character costs its own entry only: every entry around it is read and asked after, the
// damaged text is kept in the file beside the prefs, and the journal is saved clean again.
TEST_F(PurchaseJournalTest, ADamagedJournalKeepsEveryEntryThatReads) {
  for (int i = 1; i <= 5; ++i) {
    PurchaseEntry e = Order("app-" + std::to_string(i), 4, 5000 + i);
    e.order_no = "PC" + std::to_string(i);
    PurchaseJournal::Begin(e);
  }
  const std::string saved = Engine::Prefs::GetString(PurchaseJournal::PrefKey);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = saved;
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> readable;
    std::string keptAside;  // a piece of the damaged text, found again in the file kept aside
  };
  const Case cases[] = {
      {"a stray character in one entry",
       replaced("\"coins\":5003", "\"coins\":50#03"),
       {"PC1", "PC2", "PC4", "PC5"},
       "50#03"},
      {"a quote lost in a name",
       replaced("\"order_no\":\"PC2\"", "\"order_no\":\"PC2"),
       {"PC1", "PC3", "PC4", "PC5"},
       "\"order_no\":\"PC2,"},
      {"cut short in the last entry",
       saved.substr(0, saved.find("\"PC5\"") + 3),
       {"PC1", "PC2", "PC3", "PC4"},
       "\"order_no\":\"PC"},
      {"its opening bracket lost", saved.substr(1), {"PC1", "PC2", "PC3", "PC4", "PC5"}, ""},
      {"not a list at all", "{not a list", {}, "{not a list"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(PurchaseJournal::AsidePath());
    Engine::Prefs::SetString(PurchaseJournal::PrefKey, c.text);
    Engine::LogCapture damage;
    std::vector<std::string> keys;
    for (const auto& e : PurchaseJournal::Entries()) keys.push_back(e.Key());
    EXPECT_EQ(keys, c.readable) << c.what;
    EXPECT_EQ(damage.ContainsAt(Engine::LogLevel::Error, "cannot be read"), !c.keptAside.empty()) << c.what << "\n"
                                                                                                  << damage.Joined();
    std::vector<std::string> asked;
    for (const auto& e : PurchaseJournal::Due(now + PurchaseJournal::kNoAnswerAfterSeconds)) asked.push_back(e.Key());
    EXPECT_EQ(asked, c.readable) << c.what << ": every readable pending order is asked after";
    if (!c.keptAside.empty()) {
      EXPECT_NE(AsideText().find(nlohmann::json(c.keptAside).dump().substr(1, c.keptAside.size())), std::string::npos)
          << c.what << "\n"
          << AsideText();
    }
    // Saved clean: the next start reads it whole, with nothing more to report.
    EXPECT_EQ(SavedJournal().size(), c.readable.size()) << c.what;
    Engine::LogCapture again;
    EXPECT_EQ(PurchaseJournal::Entries().size(), c.readable.size()) << c.what;
    EXPECT_FALSE(again.ContainsAt(Engine::LogLevel::Error, "PurchaseJournal")) << c.what << "\n" << again.Joined();
  }
}

// A value out of its type or range is never guessed at: the entry is kept aside for support and
// is not credited, not asked after, and not taken for a paid order of 0 coins.
TEST_F(PurchaseJournalTest, EntriesWithBadValuesAreKeptAsideNotCredited) {
  const std::pair<const char*, nlohmann::json> cases[] = {
      {"coins", 1e10},         {"coins", -500},    {"coins", "500"}, {"coins", 2.5},       {"coins", nullptr},
      {"coins", 4294967296LL}, {"coins", 0},       {"pack", 1e10},   {"created", "today"}, {"checks", -1},
      {"next_check", 1.5},     {"amount", "4.99"}, {"state", 3},     {"order_no", 12},     {"confirmation_sent", "yes"},
  };
  for (const auto& [member, value] : cases) {
    std::filesystem::remove(PurchaseJournal::AsidePath());
    nlohmann::json good = {{"order_no", "PC-GOOD"}, {"coins", 500}, {"created", now}, {"state", "pending"}};
    nlohmann::json bad = {
        {"order_no", "PC-BAD"}, {"app_order_id", "app-bad"}, {"coins", 500}, {"created", now}, {"state", "pending"}};
    bad[member] = value;
    const std::string what = std::string(member) + " " + value.dump();
    Engine::Prefs::SetString(PurchaseJournal::PrefKey, nlohmann::json::array({good, bad}).dump());
    Engine::LogCapture log;
    auto all = PurchaseJournal::Entries();
    ASSERT_EQ(all.size(), 1u) << what;
    EXPECT_EQ(all[0].Key(), "PC-GOOD") << what;
    EXPECT_EQ(PurchaseJournal::Due(now + 3600).size(), 1u) << what;
    EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Error, "is not credited")) << what << "\n" << log.Joined();
    EXPECT_NE(AsideText().find("app-bad"), std::string::npos) << what << ": kept, with its names, for support";
    // The player can still tell support about it.
    auto names = PurchaseJournal::PendingNames();
    EXPECT_TRUE(std::find(names.begin(), names.end(), "PC-BAD") != names.end() ||
                std::find(names.begin(), names.end(), "app-bad") != names.end())
        << what;
    auto found = PurchaseJournal::Find("app-bad");
    EXPECT_FALSE(found && found->state == PurchaseState::Pending && found->coins <= 0)
        << what << ": never offered as a pending order to credit for nothing";
  }
}

TEST_F(PurchaseJournalTest, PendingOrdersPastTheirNumberOrAgeAreKeptAsideNotDropped) {
  // An older game's journal: a month-old order and more pending ones than are kept.
  nlohmann::json arr = nlohmann::json::array();
  arr.push_back({{"order_no", "PC-OLD"},
                 {"coins", 500},
                 {"created", now - PurchaseJournal::kStaleAfterSeconds},
                 {"state", "pending"}});
  for (size_t i = 0; i < PurchaseJournal::kPendingKept + 3; ++i)
    arr.push_back(
        {{"order_no", "PC" + std::to_string(i)}, {"coins", 500}, {"created", now - 100}, {"state", "pending"}});
  Engine::Prefs::SetString(PurchaseJournal::PrefKey, arr.dump());
  auto all = PurchaseJournal::Entries();
  ASSERT_EQ(all.size(), PurchaseJournal::kPendingKept);
  EXPECT_EQ(all.front().Key(), "PC3") << "the newest are kept";
  std::vector<std::string> aside;
  for (const auto& e : PurchaseJournal::KeptAside()) aside.push_back(e.Key());
  EXPECT_EQ(aside, (std::vector<std::string>{"PC-OLD", "PC0", "PC1", "PC2"}));
  EXPECT_EQ(std::filesystem::status(PurchaseJournal::AsidePath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(PurchaseJournal::PendingNames().size(), PurchaseJournal::kPendingKept + 4);
  ASSERT_TRUE(PurchaseJournal::Find("PC0"));
  EXPECT_EQ(PurchaseJournal::Find("PC0")->state, PurchaseState::Pending);
  // A new order keeps the bound: the oldest left goes aside too.
  PurchaseJournal::Begin(Order("app-new"));
  EXPECT_EQ(PurchaseJournal::Entries().size(), PurchaseJournal::kPendingKept);
  EXPECT_EQ(PurchaseJournal::KeptAside().size(), 5u);
  // An order kept aside that turns out paid after all is credited once, and leaves the list.
  EXPECT_TRUE(PurchaseJournal::MarkCredited("PC1"));
  EXPECT_FALSE(PurchaseJournal::MarkCredited("PC1"));
  EXPECT_EQ(PurchaseJournal::KeptAside().size(), 4u);
}

// The older game kept every pending order: 3,150 of them made a save too big to read back,
// and froze the start. Such a save now loads with its progress, and the journal shrinks to its
// bound at once without losing an order.
TEST_F(PurchaseJournalTest, AnOlderGamesHugeJournalLoadsAndShrinksWithoutLosingAnOrder) {
  nlohmann::json arr = nlohmann::json::array();
  for (int i = 0; i < 3150; ++i)
    arr.push_back(
        {{"app_order_id", "2026-12-24-1-12345-" + std::to_string(100000 + i)},
         {"order_no", "PC" + std::to_string(i)},
         {"pack", 1},
         {"coins", 500},
         {"amount", 4.99},
         {"mode", "paycenter"},
         {"channel", "paypal"},
         {"state", "pending"},
         {"created", now - 3150 + i},
         {"updated", now - 3150 + i},
         {"end_url", "https://pay.korvane.invalid/return/paypal?order_no=PC" + std::to_string(i) + "&status=cancelled"},
         {"confirmation_sent", false},
         {"checks", 9},
         {"next_check", now + 600}});
  nlohmann::json prefs = {{"CurrentCoins", 123456}, {"CurrentGameLevel", 42}, {PurchaseJournal::PrefKey, arr.dump()}};
  const std::string text = prefs.dump(2);
  ASSERT_GT(text.size(), size_t{1} << 20) << "as big as the save that was lost";
  world.prefs().Open({});
  std::ofstream(dir_ / "prefs.json") << text;
  world.prefs().Open(dir_ / "prefs.json");
  EXPECT_EQ(Engine::Prefs::GetInt("CurrentCoins"), 123456);
  EXPECT_EQ(Engine::Prefs::GetInt("CurrentGameLevel"), 42);
  EXPECT_EQ(PurchaseJournal::Entries().size(), PurchaseJournal::kPendingKept);
  EXPECT_LE(std::filesystem::file_size(dir_ / "prefs.json"), PurchaseJournal::kMaxJournalBytes);
  EXPECT_EQ(PurchaseJournal::KeptAside().size(), 3150 - PurchaseJournal::kPendingKept);
  auto names = PurchaseJournal::PendingNames();
  ASSERT_EQ(names.size(), PurchaseJournal::kPendingKept + PurchaseJournal::kAsideNamesInMail + 1);
  EXPECT_EQ(names.back(), "3000 older ones in " + std::string(PurchaseJournal::AsideFileName));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "prefs.json.corrupt"));
}

TEST_F(PurchaseJournalTest, TheJournalStaysWithinItsSizeWhateverItsEntriesHold) {
  // Long end addresses (a hostile page can make one as long as it likes).
  for (int i = 0; i < 12; ++i) {
    PurchaseEntry e = Order("app-" + std::to_string(i));
    e.order_no = "PC" + std::to_string(i);
    PurchaseJournal::Begin(e);
    PurchaseJournal::NoteEndUrl(e.order_no, "https://pay.example/return?" + std::string(100000, 'x'));
  }
  EXPECT_LE(Engine::Prefs::GetString(PurchaseJournal::PrefKey).size(), PurchaseJournal::kMaxJournalBytes);
  auto kept = PurchaseJournal::Entries().size();
  EXPECT_LT(kept, 12u);
  EXPECT_EQ(kept + PurchaseJournal::KeptAside().size(), 12u) << "nothing pending is dropped";
  EXPECT_TRUE(PurchaseJournal::Find("PC11")) << "the newest stay in the journal";
}

// A full disk, or anything else that keeps the other file from being written: what would have
// gone there stays where it was.
TEST_F(PurchaseJournalTest, WithoutTheFileKeptAsideNothingIsLost) {
  std::filesystem::create_directories(PurchaseJournal::AsidePath());  // cannot be written as a file
  nlohmann::json arr = nlohmann::json::array();
  for (size_t i = 0; i < PurchaseJournal::kPendingKept + 2; ++i)
    arr.push_back({{"order_no", "PC" + std::to_string(i)}, {"coins", 500}, {"created", now}, {"state", "pending"}});
  Engine::Prefs::SetString(PurchaseJournal::PrefKey, arr.dump() + "#damage");
  Engine::LogCapture log;
  EXPECT_EQ(PurchaseJournal::Entries().size(), PurchaseJournal::kPendingKept + 2) << "none moved, none dropped";
  EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Error, "cannot write")) << log.Joined();
  EXPECT_NE(Engine::Prefs::GetString(std::string(PurchaseJournal::PrefKey) + ".unreadable").find("#damage"),
            std::string::npos);
  EXPECT_EQ(SavedJournal().size(), PurchaseJournal::kPendingKept + 2);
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

// However the journal came to hold an order twice, or under each of its names, the order is
// credited once.
TEST_F(CreditingTest, AnOrderTheJournalHoldsTwiceIsCreditedOnce) {
  using nlohmann::json;
  const json pending = {
      {"order_no", "PC7"}, {"app_order_id", "app-7"}, {"coins", 5000}, {"created", now}, {"state", "pending"}};
  struct Case {
    const char* what;
    json journal;
    bool creditedAlready;
  };
  const Case cases[] = {
      {"pending, then credited", json::array({pending, {{"order_no", "PC7"}, {"coins", 5000}, {"state", "credited"}}}),
       true},
      {"credited, then pending", json::array({{{"order_no", "PC7"}, {"coins", 5000}, {"state", "credited"}}, pending}),
       true},
      {"credited under its own id, pending under its number",
       json::array({{{"app_order_id", "app-7"}, {"coins", 5000}, {"state", "credited"}}, pending}), true},
      {"failed, then pending", json::array({{{"order_no", "PC7"}, {"coins", 5000}, {"state", "failed"}}, pending}),
       false},
  };
  for (const auto& c : cases) {
    Engine::Prefs::SetString(PurchaseJournal::PrefKey, c.journal.dump());
    auto all = PurchaseJournal::Entries();
    ASSERT_EQ(all.size(), 1u) << c.what;
    EXPECT_EQ(all[0].order_no, "PC7") << c.what;
    EXPECT_EQ(all[0].app_order_id, "app-7") << c.what;
    int before = game->GetCurrentCoins();
    for (const char* name : {"PC7", "app-7", "PC7"}) fd->OnChargeSucc(Pack4(), name);
    EXPECT_EQ(game->GetCurrentCoins(), before + (c.creditedAlready ? 0 : 5000)) << c.what;
  }
}

// The journal keeps the finished entries changed last: one credited just now stays, however
// old its order, so a success reported again finds it credited.
TEST_F(CreditingTest, AnOldOrderCreditedAmongManyFinishedOnesStaysCredited) {
  PurchaseEntry old = Order("app-old");
  old.order_no = "PC-OLD";
  PurchaseJournal::Begin(old);
  nlohmann::json arr = nlohmann::json::parse(Engine::Prefs::GetString(PurchaseJournal::PrefKey));
  for (size_t i = 0; i < PurchaseJournal::kFinishedKept; ++i)
    arr.push_back({{"order_no", "PC" + std::to_string(i)},
                   {"coins", 500},
                   {"created", now},
                   {"updated", now},
                   {"state", "failed"}});
  Engine::Prefs::SetString(PurchaseJournal::PrefKey, arr.dump());
  Advance(60);
  int before = game->GetCurrentCoins();
  fd->OnChargeSucc(Pack4(), "PC-OLD");
  fd->OnChargeSucc(Pack4(), "PC-OLD");
  EXPECT_EQ(game->GetCurrentCoins(), before + 5000);
  ASSERT_TRUE(PurchaseJournal::Find("PC-OLD"));
  EXPECT_EQ(PurchaseJournal::Find("PC-OLD")->state, PurchaseState::Credited);
  EXPECT_EQ(PurchaseJournal::Entries().size(), PurchaseJournal::kFinishedKept);
}

}  // namespace
