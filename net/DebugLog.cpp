/*
 * Sends text to the engine's log, either as it is or between a colour tag and DebugLog::End. The
 * level functions choose the engine level; the functions named after colours go through one helper
 * and log at Info. Wrap only builds the string, so its result still has to be passed to a level
 * function.
 */
#include "net/DebugLog.h"

#include "engine/Debug.h"

namespace NetWork {

namespace {
// The name is placed in the opening tag unchecked, so it must be a colour the console knows.
void Colour(std::string_view name, std::string_view text) {
  Engine::Debug::Write(Engine::LogLevel::Info,
                       "<color=" + std::string(name) + ">" + std::string(text) + std::string(DebugLog::End));
}
}  // namespace

// The prefix must be a complete opening tag, such as DebugLog::HttpWarning, since only the closing
// tag is added here.
std::string DebugLog::Wrap(std::string_view prefix, std::string_view text) {
  return std::string(prefix) + std::string(text) + std::string(End);
}

void DebugLog::Log(std::string_view text) { Engine::Debug::Write(Engine::LogLevel::Info, std::string(text)); }
void DebugLog::LogWarning(std::string_view text) { Engine::Debug::Write(Engine::LogLevel::Warning, std::string(text)); }
void DebugLog::LogError(std::string_view text) { Engine::Debug::Write(Engine::LogLevel::Error, std::string(text)); }

void DebugLog::Red(std::string_view text) { Colour("red", text); }
void DebugLog::Yellow(std::string_view text) { Colour("yellow", text); }
void DebugLog::Green(std::string_view text) { Colour("green", text); }
void DebugLog::Blue(std::string_view text) { Colour("blue", text); }
void DebugLog::Orange(std::string_view text) { Colour("orange", text); }
void DebugLog::Purple(std::string_view text) { Colour("purple", text); }
void DebugLog::Black(std::string_view text) { Colour("black", text); }
void DebugLog::Grey(std::string_view text) { Colour("grey", text); }

}  // namespace NetWork
