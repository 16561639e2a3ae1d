#include "engine/Debug.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <deque>
#include <memory>

namespace Engine {

namespace {
constexpr size_t kHistoryLimit = 20000;

struct LogState {
  std::vector<LogLine> history;
  std::vector<LogCapture*> captures;
  std::shared_ptr<spdlog::logger> console;
  bool consoleOn = true;
  LogState() {
    console = std::make_shared<spdlog::logger>("korvane", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  }
};

LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Debug::Write(LogLevel level, std::string text) {
  LogState& s = State();
  if (s.consoleOn) {
    switch (level) {
      case LogLevel::Info: s.console->info(text); break;
      case LogLevel::Warning: s.console->warn(text); break;
      case LogLevel::Error: s.console->error(text); break;
    }
  }
  for (LogCapture* c : s.captures) c->lines_.push_back({level, text});
  if (s.history.size() >= kHistoryLimit) s.history.erase(s.history.begin(), s.history.begin() + kHistoryLimit / 2);
  s.history.push_back({level, std::move(text)});
}

const std::vector<LogLine>& Debug::History() { return State().history; }

bool Debug::HistoryContains(std::string_view text) {
  const auto& h = State().history;
  return std::any_of(h.begin(), h.end(), [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

void Debug::SetConsole(bool on) { State().consoleOn = on; }

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() { std::erase(State().captures, this); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(text) != std::string::npos;
  }));
}

bool LogCapture::ContainsAt(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}

std::string LogCapture::Joined() const {
  std::string out;
  for (auto& l : lines_) {
    out += l.level == LogLevel::Error ? "E: " : l.level == LogLevel::Warning ? "W: " : "I: ";
    out += l.text;
    out += '\n';
  }
  return out;
}

}  // namespace Engine
