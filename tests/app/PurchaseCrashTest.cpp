// A card purchase in korvane-cubes killed with SIGKILL at a random moment, then the game started
// again: whatever the moment, no paid order is lost, none is credited twice, and the saved state
// (prefs and purchase journal) always reads. Most kills land in the few milliseconds around the
// purchase itself, the rest anywhere in the run. The payment server is a sandbox this test runs,
// so it lives on through the kill as a real one does, in either profile: full (the sandbox's
// own) and parts (only what the protocol promises), where "not lost" means credited or listed
// to the player as not confirmed, and no app_order_id may be charged twice.
// KORVANE_CRASH_RUNS sets the number of runs per profile (8 by default; bench/purchase_crash.sh
// runs 200).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/GameRun.h"
#include "engine/Prefs.h"
#include "pay/PurchaseJournal.h"
#include "sandbox/SandboxFixture.h"
#include "tools/sandbox/OrderStore.h"

using namespace KorvaneTest;

namespace {

const std::string kCard = "4242424242424242", kCvc = "737";

std::string Expiry() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return "12/" + std::to_string((local.tm_year + 1900 + 3) % 100);
}

std::string BuyScript() {
  const std::string form = "GameCanvas/CreditCardUI/No_Main/ScrollView/Content/";
  return "wait 0.5\ntap shopButton\nwait 0.5\ntap GameCanvas/ShopView/card/packs/buyBtn4\nwait 0.5\n"
         "tap credit_card\nwait 0.5\n"
         "type " + form + "InputField_Number " + kCard + "\n" +
         "type " + form + "InputField_Date " + Expiry() + "\n" +
         "type " + form + "InputField_CVC " + kCvc + "\n" +
         "type " + form + "InputField_First Ann\n" +
         "type " + form + "InputField_Last Lee\n" +
         "type " + form + "InputField_Email ann@example.com\n"
         "wait 0.2\ntap GameCanvas/CreditCardUI/No_Main/OnConfirm\n"
         "wait-log GameManager OnChargeSuceess index = 4\nwait 0.5\nquit\n";
}

int RunsWanted() {
  if (const char* n = std::getenv("KORVANE_CRASH_RUNS"); n && *n) return std::max(1, std::atoi(n));
  // The sanitizers make every run several times slower: half as many there.
  return std::getenv("ASAN_OPTIONS") ? 4 : 8;
}

struct Tally {
  int runs = 0, paid = 0, credited = 0, notConfirmed = 0, lost = 0, twice = 0, unreadable = 0, killedMidPurchase = 0;
};

using Korvane::Sandbox::SandboxProfile;

class PurchaseCrashTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    fs::create_directories(dir / "config");  // no player's settings but the test's own file
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }

  // A fresh server for a run, and the settings that point the game at it.
  void StartServer(SandboxProfile profile) {
    server.reset();
    server = std::make_unique<RunningSandbox>(RunningSandbox::Config{.testControl = false, .profile = profile});
    ASSERT_TRUE(server->started) << server->error;
    std::string error;
    ASSERT_TRUE(Korvane::Sandbox::SandboxServer::WriteSettingsFile(
        (dir / "settings.json").string(), server->server->DeploymentSettings(true, false), error))
        << error;
  }
  std::string Settings() const { return " --settings " + (dir / "settings.json").string(); }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    GameRunTest::TearDown();
  }

  // Starts the purchase and kills it: `windowMs` after the order was written down when set,
  // else `anyMs` after the start. True when the kill came before the run ended by itself.
  bool RunAndKill(std::optional<int> windowMs, int anyMs) {
    std::ofstream(dir / "buy.script") << BuyScript();
    std::string cmd = "exec " +
                      GameCommand("--scene Game --log-level info --script " + (dir / "buy.script").string() + Settings()) +
                      " 2> " + (dir / "buy.err").string();
    fs::remove(dir / "buy.err");
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    auto start = std::chrono::steady_clock::now();
    auto exited = [&] { return waitpid(pid, nullptr, WNOHANG) == pid; };
    if (windowMs) {
      // The journal's line says the order is on disk and the card is about to go out.
      while (ReadFile(dir / "buy.err").find("PurchaseJournal: order") == std::string::npos) {
        if (exited()) return false;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(*windowMs));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(anyMs));
    }
    if (exited()) return false;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return true;
  }

  // The next start: the reconciler asks after what is pending; then the run ends by itself.
  void Restart() {
    std::ofstream(dir / "again.script") << "wait-log PurchaseReconciler: the pending orders have been asked after\n"
                                           "wait 0.3\nquit\n";
    std::string cmd = GameCommand("--scene Game --script " + (dir / "again.script").string() + Settings()) +
                      " > /dev/null 2> " + (dir / "again.err").string();
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << ReadFile(dir / "again.err");
  }

  // What this run left: the server's orders against the saved coins and journal.
  void Judge(Tally& t, SandboxProfile profile) {
    ++t.runs;
    auto orders = server->server->store().All();

    bool readable = true;
    for (const auto& e : fs::directory_iterator(dir / "data"))
      if (e.path().filename().string().find("corrupt") != std::string::npos) readable = false;
    std::string text = ReadFile(dir / "data" / "prefs.json");
    Engine::PrefsStore::Values values;
    if (!text.empty() && !Engine::PrefsStore::ParseValues(text, values)) readable = false;
    int coins = 1000;
    if (auto it = values.find("CurrentCoins"); it != values.end())
      if (auto* i = std::get_if<int>(&it->second)) coins = *i;
    nlohmann::json journal = nlohmann::json::array();
    if (auto it = values.find(NetWorkPayC::PurchaseJournal::PrefKey); it != values.end()) {
      auto* s = std::get_if<std::string>(&it->second);
      journal = s ? nlohmann::json::parse(*s, nullptr, false) : nlohmann::json();
      if (!journal.is_array()) readable = false;
    }
    if (values.count(std::string(NetWorkPayC::PurchaseJournal::PrefKey) + ".unreadable")) readable = false;
    t.unreadable += !readable;

    auto entryOf = [&](const Korvane::Sandbox::Order& o) -> nlohmann::json {
      if (!journal.is_array()) return nlohmann::json();
      for (const auto& e : journal) {
        const std::string no = e.value("order_no", ""), app = e.value("app_order_id", "");
        if ((!no.empty() && no == o.order_no) || (!app.empty() && app == o.launched_for)) return e;
      }
      return nlohmann::json();
    };
    int paid = 0, credited = 0, notConfirmed = 0, lost = 0;
    std::map<std::string, int> perLaunch;
    for (const auto& o : orders) {
      if (o.status != 3) continue;
      ++paid;
      ++perLaunch[o.launched_for];
      auto e = entryOf(o);
      std::string state = e.is_object() ? e.value("state", "") : "";
      if (state == "credited") {
        ++credited;
      } else if (profile == SandboxProfile::Parts && state == "pending" && e.value("unconfirmed_since", 0LL) > 0) {
        ++notConfirmed;  // listed to the player a day on, with its number
      } else {
        ++lost;
      }
    }
    int creditedEntries = 0;
    if (journal.is_array())
      for (const auto& e : journal) creditedEntries += e.value("state", "") == "credited";
    t.paid += paid;
    t.credited += credited;
    t.notConfirmed += notConfirmed;
    t.lost += lost > 0;
    bool twice = coins > 1000 + 5000 * paid || creditedEntries > paid;
    for (const auto& [launch, n] : perLaunch) twice = twice || n > 1;
    t.twice += twice;
    if (coins != 1000 + 5000 * credited)
      ADD_FAILURE() << "run " << t.runs << ": " << credited << " credited order(s) but " << coins << " coins";
  }

  void CrashLoop(SandboxProfile profile) {
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> window(0, 120), anywhere(300, 4000);
    std::bernoulli_distribution nearThePurchase(0.7);
    Tally t;
    const int runs = RunsWanted();
    for (int i = 0; i < runs; ++i) {
      fs::remove_all(dir / "data");
      fs::create_directories(dir / "data");
      StartServer(profile);
      if (HasFatalFailure()) return;
      bool near = nearThePurchase(rng);
      if (RunAndKill(near ? std::optional<int>(window(rng)) : std::nullopt, anywhere(rng)) && near)
        ++t.killedMidPurchase;
      Restart();
      Judge(t, profile);
      // Nothing of the card is kept anywhere the game writes, nor the payment keys.
      std::vector<std::string> keys;
      const auto& secrets = server->server->secrets();
      for (const std::string& k : {secrets.appSecret, secrets.authKey, secrets.messageEncryptKey}) keys.push_back(k);
      std::string written = ReadFile(dir / "buy.err") + ReadFile(dir / "again.err");
      for (const auto& e : fs::recursive_directory_iterator(dir / "data"))
        if (e.is_regular_file()) written += ReadFile(e.path());
      for (const auto& k : keys) EXPECT_EQ(written.find(k), std::string::npos) << "a payment key, run " << i;
      EXPECT_EQ(written.find(kCard), std::string::npos) << "the card number, run " << i;
      EXPECT_EQ(written.find("4242 4242"), std::string::npos) << "the card number, run " << i;
      EXPECT_EQ(written.find("\"cvc\":\"" + kCvc), std::string::npos) << "the CVC, run " << i;
      EXPECT_EQ(written.find("cvc=" + kCvc), std::string::npos) << "the CVC, run " << i;
      if (HasFailure()) break;
    }
    std::printf("crash runs (%s): %d (%d killed around the purchase), paid %d, credited %d, not confirmed %d; "
                "lost %d, credited twice %d, unreadable %d\n",
                Korvane::Sandbox::ProfileName(profile), t.runs, t.killedMidPurchase, t.paid, t.credited,
                t.notConfirmed, t.lost, t.twice, t.unreadable);
    EXPECT_EQ(t.lost, 0);
    EXPECT_EQ(t.twice, 0);
    EXPECT_EQ(t.unreadable, 0);
    EXPECT_GT(t.killedMidPurchase, 0) << "the kills must reach the purchase itself";
  }

  std::unique_ptr<RunningSandbox> server;
};

INSTANTIATE_TEST_SUITE_P(Modes, PurchaseCrashTest, ::testing::Values(RunMode::Headless), ModeName);

TEST_P(PurchaseCrashTest, KilledAtAnyMomentNoPaidOrderIsLostOrCreditedTwice) { CrashLoop(SandboxProfile::Full); }

TEST_P(PurchaseCrashTest, AgainstThePartsProfileNoPaidOrderIsLostOrChargedTwice) { CrashLoop(SandboxProfile::Parts); }

}  // namespace
