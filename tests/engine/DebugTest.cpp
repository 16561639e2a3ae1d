/*
 * Checks that log calls are formatted, reach the captures alive at that moment and land in the
 * shared history, and that the formatting helpers print the expected text. A capture has to be
 * constructed before the lines it should hold.
 */
#include <gtest/gtest.h>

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

}  // namespace
