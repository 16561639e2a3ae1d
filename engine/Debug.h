#pragma once
// Log lines through spdlog. Messages use fmt, whose {0}/{1} placeholders match the game's
// texts as written. Every line is also kept in a bounded history, which the scripted driver's
// expect-log and the tests read; LogCapture collects just the lines of one scope.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Debug {
 public:
  template <class... Args>
  static void Log(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void LogWarning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void LogError(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }
  static void Write(LogLevel level, std::string text);
  // `text` as the console and the log file get it: the query and fragment of every http(s)
  // address are left out, so no checkout page's token or order secret is written where others
  // may read it. The history and captures keep the whole line.
  static std::string WithoutAddressQueries(std::string text);

  // Lines written since start, in order; once their texts and records come to
  // `kHistoryBytes`, the oldest are dropped down to half of it. A long session writes some
  // ninety lines a level, so without a bound the list would only grow.
  static constexpr size_t kHistoryBytes = 256 * 1024;
  static const std::vector<LogLine>& History();
  // What the kept lines come to, as counted against `kHistoryBytes`.
  static size_t HistoryBytes();
  static bool HistoryContains(std::string_view text);
  // Console output on or off (tests keep it quiet; the history is always kept).
  static void SetConsole(bool on);
  // The lowest level the console shows (warnings by default: the info lines are many).
  static void SetConsoleLevel(LogLevel lowest);
  // Every line, at every level, also goes to this file (the previous run's is kept as NAME.1.log,
  // and a file that reaches `maxBytes` moves there too). Both are readable by their owner only:
  // they tell what the player bought. False when it cannot be opened; the console and history
  // go on either way.
  static constexpr size_t kLogFileBytes = 8 * 1024 * 1024;
  static bool OpenLogFile(const std::string& path, size_t maxBytes = kLogFileBytes);
  static void CloseLogFile();
  static void Flush();
};

// Collects the lines written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  size_t Count(std::string_view text) const;
  bool ContainsAt(LogLevel level, std::string_view text) const;
  std::string Joined() const;  // for failure messages

 private:
  friend class Debug;
  std::vector<LogLine> lines_;
};

// "True"/"False", as the game's log texts print booleans.
struct BoolText {
  bool value;
};
inline BoolText TF(bool b) { return {b}; }

}  // namespace Engine

template <>
struct fmt::formatter<Engine::BoolText> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(Engine::BoolText b, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(b.value ? "True" : "False", ctx);
  }
};
// Vectors print as "(x, y, z)" with two decimals.
template <>
struct fmt::formatter<Engine::Vector3> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const Engine::Vector3& v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
  }
};
template <>
struct fmt::formatter<Engine::Vector2> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const Engine::Vector2& v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "({:.2f}, {:.2f})", v.x, v.y);
  }
};
template <>
struct fmt::formatter<Engine::Color> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const Engine::Color& c, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a);
  }
};
