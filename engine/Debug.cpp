/*
 * Takes finished log lines and sends them to up to four places: the console, an optional log file,
 * the live captures and the bounded history. Write is the one path to them, and it strips address
 * queries from the text for the console and file only. A single LogState, built on first use,
 * holds both loggers, the history with its running byte count and the list of captures. File
 * output lasts from a successful OpenLogFile to the next close or open.
 */
#include "engine/Debug.h"

#include <fcntl.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <memory>

namespace Engine {

namespace {
// What one kept line costs: its text and its place in the list.
size_t HistoryCost(const LogLine& line) { return sizeof(LogLine) + line.text.size(); }

struct LogState {
  std::vector<LogLine> history;
  size_t historyBytes = 0;
  std::vector<LogCapture*> captures;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  bool consoleOn = true;
  LogLevel consoleLowest = LogLevel::Info;
  LogState() {
    console = std::make_shared<spdlog::logger>("korvane", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  }
  // Info lines may still sit in the file's buffer, since flush_on covers warnings and errors only.
  ~LogState() {
    if (file) file->flush();
  }
};

// The text goes in as a whole message and not as a format string, so braces in it print as they
// stand.
void Emit(spdlog::logger& to, LogLevel level, const std::string& text) {
  switch (level) {
    case LogLevel::Info: to.info(text); break;
    case LogLevel::Warning: to.warn(text); break;
    case LogLevel::Error: to.error(text); break;
  }
}

LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

std::string Debug::WithoutAddressQueries(std::string text) {
  for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
    size_t scheme = at;
    while (scheme > 0 && std::isalpha(static_cast<unsigned char>(text[scheme - 1]))) --scheme;
    const std::string name = text.substr(scheme, at - scheme);
    if (name != "http" && name != "https") continue;
    // An address ends at white space, a quote, an angle bracket or a JSON escape.
    size_t end = text.find_first_of(" \t\r\n\"'<>\\", at + 3);
    if (end == std::string::npos) end = text.size();
    size_t query = text.find_first_of("?#", at + 3);
    if (query >= end) continue;
    text.replace(query, end - query, "?...");
    at = query;
  }
  return text;
}

void Debug::Write(LogLevel level, std::string text) {
  LogState& s = State();
  if ((s.consoleOn && level >= s.consoleLowest) || s.file) {
    const std::string shown = WithoutAddressQueries(text);
    if (s.consoleOn && level >= s.consoleLowest) Emit(*s.console, level, shown);
    if (s.file) Emit(*s.file, level, shown);
  }
  // Captures take their copies first, because the next statement moves the text into the history.
  for (LogCapture* c : s.captures) c->lines_.push_back({level, text});
  s.history.push_back({level, std::move(text)});
  s.historyBytes += HistoryCost(s.history.back());
  // A single 300000-byte line passes the bound of 262144, and as it alone is over half of that,
  // the loop drops it too and leaves the history empty.
  if (s.historyBytes > Debug::kHistoryBytes) {
    // The oldest go, down to half the bound, so that a long session does not pay for this on
    // every line.
    auto keep = s.history.begin();
    while (keep != s.history.end() && s.historyBytes > Debug::kHistoryBytes / 2) s.historyBytes -= HistoryCost(*keep++);
    s.history.erase(s.history.begin(), keep);
  }
}

const std::vector<LogLine>& Debug::History() { return State().history; }

size_t Debug::HistoryBytes() { return State().historyBytes; }

bool Debug::HistoryContains(std::string_view text) {
  const auto& h = State().history;
  return std::any_of(h.begin(), h.end(), [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

void Debug::SetConsole(bool on) { State().consoleOn = on; }

void Debug::SetConsoleLevel(LogLevel lowest) { State().consoleLowest = lowest; }

bool Debug::OpenLogFile(const std::string& path, size_t maxBytes) {
  LogState& s = State();
  // Closed first so that a failed open leaves no file output at all, and so that the old sink's
  // lines are flushed before reopening the same path moves that file aside.
  CloseLogFile();
  try {
    // Each file is made owner-only before spdlog opens it (it would make it as the umask says),
    // and one an older game left readable by others is closed to them.
    spdlog::file_event_handlers modes;
    // The mode counts only when this call creates the file. An existing one keeps its content, as
    // nothing truncates here, and after_open narrows its mode.
    modes.before_open = [](const spdlog::filename_t& file) {
      int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    };
    modes.after_open = [](const spdlog::filename_t&, std::FILE* f) { ::fchmod(::fileno(f), 0600); };
    ::chmod(spdlog::sinks::rotating_file_sink_mt::calc_filename(path, 1).c_str(), 0600);
    // A new file each run; the last run's stays beside it. The size bounds a long session.
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, maxBytes, 1, true, modes);
    s.file = std::make_shared<spdlog::logger>("korvane-file", std::move(sink));
    s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    s.file->flush_on(spdlog::level::warn);
    return true;
  } catch (const spdlog::spdlog_ex&) {
    s.file.reset();
    return false;
  }
}

void Debug::CloseLogFile() {
  LogState& s = State();
  if (s.file) s.file->flush();
  s.file.reset();
}

void Debug::Flush() {
  LogState& s = State();
  if (s.file) s.file->flush();
  s.console->flush();
}

LogCapture::LogCapture() { State().captures.push_back(this); }
// Write goes through a list of raw pointers, so the capture must leave it before its lines_ are
// destroyed.
LogCapture::~LogCapture() { std::erase(State().captures, this); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line "a a" counts once for "a".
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
