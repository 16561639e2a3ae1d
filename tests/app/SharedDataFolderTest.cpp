// Two korvane-cubes on one data folder: the second is turned away before it touches the saves
// or the log, so a purchase the first one made is never written over.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/BuiltInSandboxRun.h"
#include "app/PaymentSetup.h"
#include "engine/Prefs.h"
#include "pay/PurchaseJournal.h"
#include "tools/sandbox/OrderStore.h"

using namespace KorvaneTest;

namespace {

std::string BuyPack4Script() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so in 2025 it is 125, the sum is 2028 and the field reads "12/28".
  // Taking the year from the clock keeps the card unexpired whenever the test runs.
  const std::string expiry = "12/" + std::to_string((local.tm_year + 1900 + 3) % 100);
  std::string script =
      "wait 0.5\ntap shopButton\nwait 0.5\ntap GameCanvas/ShopView/card/packs/buyBtn4\nwait 0.5\n"
      "tap credit_card\nwait 0.5\n";
  const std::pair<const char*, std::string> fields[] = {
      {"Number", "4242424242424242"}, {"Date", expiry}, {"CVC", "737"}, {"First", "Ann"}, {"Last", "Lee"},
      {"Email", "ann@example.com"}};
  for (const auto& [field, text] : fields)
    script +=
        std::string("type GameCanvas/CreditCardUI/No_Main/ScrollView/Content/InputField_") + field + " " + text + "\n";
  // The script quits only once the charge for pack 4 is logged, so the first game stays up until
  // its purchase has gone through.
  return script +
         "wait 0.2\ntap GameCanvas/CreditCardUI/No_Main/OnConfirm\n"
         "wait-log GameManager OnChargeSuceess index = 4\nwait 0.5\nquit\n";
}

class SharedDataFolderTest : public BuiltInSandboxRunTest {
 protected:
  // The leading exec makes the shell replace itself with the command, so the pid returned here is
  // the game's own. The test relies on that when it looks for this number in the second game's
  // message.
  pid_t Start(const std::string& name) {
    std::string cmd = "exec " + GameCommand("--scene Game --log-level info --script " + (dir / "buy.script").string()) +
                      " 2> " + (dir / (name + ".err")).string();
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and stdio buffers the child
      // copied from the test process.
      _exit(127);
    }
    return pid;
  }
  // Blocks until the child ends and reaps it, so call it once per pid. A child killed by a signal
  // gives -1, which no real exit status (0 to 255) can equal.
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, SharedDataFolderTest, ::testing::Values(RunMode::Headless), ModeName);

TEST_P(SharedDataFolderTest, ASecondGameIsTurnedAwayWhileTheFirstBuys) {
  std::ofstream(dir / "buy.script") << BuyPack4Script();
  pid_t first = Start("first");
  // The first game's order is on disk and its card about to go out: now the second comes.
  auto start = std::chrono::steady_clock::now();
  // Polls closely because the first game goes on buying meanwhile. After 60 seconds the loop just
  // ends, and the checks below decide the result.
  while (ReadFile(dir / "first.err").find("PurchaseJournal: order") == std::string::npos &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::string logBefore = ReadFile(dir / "data" / "korvane-cubes.log");
  pid_t second = Start("second");
  const int secondStatus = Wait(second);
  const int firstStatus = Wait(first);

  const std::string secondErr = ReadFile(dir / "second.err");
  EXPECT_EQ(firstStatus, 0) << Tail(ReadFile(dir / "first.err"));
  EXPECT_EQ(secondStatus, 2) << Tail(secondErr);
  EXPECT_NE(secondErr.find("is using the data folder " + (dir / "data").string()), std::string::npos) << secondErr;
  EXPECT_NE(secondErr.find("process " + std::to_string(first)), std::string::npos) << secondErr;
  // The second game left the first's log where it was.
  EXPECT_FALSE(fs::exists(dir / "data" / "korvane-cubes.1.log"));
  // rfind from position 0 can match only at the start, so the log may have grown but must still
  // begin with the snapshot.
  EXPECT_EQ(ReadFile(dir / "data" / "korvane-cubes.log").rfind(logBefore, 0), 0u);

  // Every order the server took is in the folder, credited.
  Korvane::Sandbox::OrderStore store;
  std::string error;
  // Both games have exited by now, so the orders and prefs read below are final.
  ASSERT_TRUE(store.Open(Korvane::App::PaymentSetup::SandboxDatabase((dir / "data").string()), error)) << error;
  int paid = 0;
  for (const auto& o : store.All()) paid += o.status == Korvane::Sandbox::kPaySuccess;
  Engine::PrefsStore prefs;
  prefs.Open(dir / "data" / "prefs.json");
  auto journal = nlohmann::json::parse(prefs.GetString(NetWorkPayC::PurchaseJournal::PrefKey, "[]"), nullptr, false);
  int credited = 0;
  for (const auto& e : journal) credited += e.value("state", "") == "credited";
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(credited, paid);
  // With one paid order this expects 1000 + 5000 = 6000; -1 would mean the key is missing.
  EXPECT_EQ(prefs.GetInt("CurrentCoins", -1), 1000 + 5000 * paid);
}

}  // namespace
