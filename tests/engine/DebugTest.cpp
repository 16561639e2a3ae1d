#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Debug.h"

using namespace Engine;

namespace {

TEST(DebugTest, CaptureKeepsLinesWithTheirLevelsInOrder) {
  LogCapture log;
  Debug::Log("BoardManager: level {0} with {1} tubes", 12, 5);
  Debug::LogWarning("UIManager: {0} missing", "coinText");
  Debug::LogError("Tutorial: step {0}", -1);
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.lines()[0].text, "BoardManager: level 12 with 5 tubes");
  EXPECT_EQ(log.lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(log.lines()[1].text, "UIManager: coinText missing");
  EXPECT_EQ(log.lines()[2].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[2].text, "Tutorial: step -1");
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "coinText"));
  EXPECT_FALSE(log.ContainsAt(LogLevel::Error, "coinText"));
  // The search matches substrings: "BoardManager: " and "UIManager: " both contain it, the
  // Tutorial line does not.
  EXPECT_EQ(log.Count("Manager: "), 2u);
  EXPECT_TRUE(Debug::HistoryContains("UIManager: coinText missing"));
}

TEST(DebugTest, CapturesSeeOnlyTheirOwnScope) {
  Debug::Log("before any capture");
  LogCapture outer;
  {
    LogCapture inner;
    Debug::Log("inside both");
    EXPECT_EQ(inner.lines().size(), 1u);
  }
  Debug::Log("after the inner one");
  // Captures nest: the outer one received the inner block's line as well as the later one, so it
  // holds two.
  ASSERT_EQ(outer.lines().size(), 2u);
  EXPECT_FALSE(outer.Contains("before any capture"));
  EXPECT_EQ(outer.lines()[1].text, "after the inner one");
}

// A long session writes some ninety lines a level; the history keeps the newest of them in a
// bounded amount of memory however many levels are played.
TEST(DebugTest, TheHistoryStaysBoundedOverALongSession) {
  Debug::SetConsole(false);
  const auto cost = [] {
    size_t bytes = 0;
    for (const LogLine& l : Debug::History()) bytes += sizeof(LogLine) + l.text.size();
    return bytes;
  };
  size_t most = 0;
  for (int level = 1; level <= 300; ++level) {
    for (int line = 0; line < 90; ++line)
      Debug::Log("GameManager: Saved game data - Level: {0}, Coins: {1}, line {2}", level, level * 10, line);
    most = std::max(most, cost());
  }
  Debug::SetConsole(true);
  EXPECT_LE(most, Debug::kHistoryBytes);
  EXPECT_EQ(Debug::HistoryBytes(), cost());
  // The newest lines are there, in the order written; the first levels' are gone.
  const auto& h = Debug::History();
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(h.back().text, "GameManager: Saved game data - Level: 300, Coins: 3000, line 89");
  EXPECT_EQ(h[h.size() - 2].text, "GameManager: Saved game data - Level: 300, Coins: 3000, line 88");
  EXPECT_TRUE(Debug::HistoryContains("Level: 299, Coins: 2990, line 0"));
  EXPECT_FALSE(Debug::HistoryContains("Level: 1, Coins: 10, line 0"));
  // Still the lines of a good stretch of play, not just the last few.
  EXPECT_GE(cost(), Debug::kHistoryBytes / 2);
}

TEST(DebugTest, HelpersPrintAsTheGameTextsExpect) {
  struct Case {
    std::string got;
    const char* want;
  };
  // Vector components print with two rounded decimals, so -0.126 becomes -0.13; TF gives
  // capitalised words.
  const Case cases[] = {
      {fmt::format("{0}", TF(true)), "True"},
      {fmt::format("{0}", TF(false)), "False"},
      {fmt::format("{0}", Vector3(1, 2, 3)), "(1.00, 2.00, 3.00)"},
      {fmt::format("{0}", Vector3(-0.126f, 10.5f, 0)), "(-0.13, 10.50, 0.00)"},
      {fmt::format("{0}", Vector2(0.5f, -2)), "(0.50, -2.00)"},
      {fmt::format("Tube {0} full {1}", 3, TF(true)), "Tube 3 full True"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// The log tells what the player bought and where: no one else on the machine reads it, nor the
// file of the run before, nor one an older game left readable.
TEST(DebugTest, TheLogFilesAreTheOwnersOnly) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("korvane-log-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path log = dir / "korvane-cubes.log", before = dir / "korvane-cubes.1.log";
  std::ofstream(log) << "the last run\n";
  std::ofstream(before) << "the run before that\n";
  fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(before, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const mode_t umaskWas = ::umask(022);
  auto ownerOnly = [](const fs::path& p) {
    return (fs::status(p).permissions() & fs::perms::all) == (fs::perms::owner_read | fs::perms::owner_write);
  };
  auto text = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };

  ASSERT_TRUE(Debug::OpenLogFile(log.string(), 4096));
  Debug::Flush();
  EXPECT_TRUE(ownerOnly(log));
  EXPECT_TRUE(ownerOnly(before));
  EXPECT_EQ(text(before), "the last run\n") << "the last run's file moved aside";
  // Past its size the file moves aside during the run, and the new one is made owner-only too.
  for (int i = 0; i < 100; ++i) Debug::Log("DebugTest: line {0} of a long session", i);
  Debug::Flush();
  EXPECT_NE(text(before).find("DebugTest: line"), std::string::npos);
  EXPECT_TRUE(ownerOnly(log));
  EXPECT_TRUE(ownerOnly(before));
  Debug::CloseLogFile();
  ::umask(umaskWas);
  fs::remove_all(dir);
}

// A checkout page's address carries the token that lets its holder pay or cancel the order: the
// lines that leave the game (console, log file) keep the address but not its query.
TEST(DebugTest, AddressesLoseTheirQueriesOnTheWayOut) {
  const std::pair<std::string, std::string> cases[] = {
      {"open http://127.0.0.1:4242/checkout/paypal/PC1?t=SECRET now",
       "open http://127.0.0.1:4242/checkout/paypal/PC1?... now"},
      {R"({"url":"https://pay.example/c/PC1?token=SECRET&x=1","monitor":1})",
       R"({"url":"https://pay.example/c/PC1?...","monitor":1})"},
      {"https://pay.example/return#token=SECRET", "https://pay.example/return?..."},
      {"a http://a/?t=SECRET and b <https://b/p?u=SECRET>", "a http://a/?... and b <https://b/p?...>"},
      {R"(escaped "https://pay.example/c?t=SECRET"")", R"(escaped "https://pay.example/c?..."")"},
      {"no query: https://pay.example/c/PC1 stays", "no query: https://pay.example/c/PC1 stays"},
      {"mailto:help@example.com?subject=Contact us stays", "mailto:help@example.com?subject=Contact us stays"},
      {"what? not an address", "what? not an address"},
      {"ftp://host/file?x=1 is not ours", "ftp://host/file?x=1 is not ours"},
  };
  for (const auto& [line, shown] : cases) EXPECT_EQ(Debug::WithoutAddressQueries(line), shown) << line;

  namespace fs = std::filesystem;
  const fs::path log = fs::temp_directory_path() / ("korvane-log-queries-" + std::to_string(::getpid()) + ".log");
  ASSERT_TRUE(Debug::OpenLogFile(log.string()));
  LogCapture capture;
  Debug::Log("WebViewCanvas: loading {0}", "http://127.0.0.1:4242/checkout/paypal/PC1?t=SECRET");
  Debug::CloseLogFile();
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("loading http://127.0.0.1:4242/checkout/paypal/PC1?..."), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("SECRET"), std::string::npos) << text.str();
  EXPECT_TRUE(capture.Contains("PC1?t=SECRET")) << "the game's own record keeps the whole line";
  fs::remove(log);
  fs::remove(fs::path(log).replace_extension(".1.log"));
}

}  // namespace
